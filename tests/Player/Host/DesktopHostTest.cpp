// The desktop host end to end: start-up handshake, transcript lines, shared preferences on disk.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Files/FileReplacer.h"
#include "Player/Host/DesktopHost.h"
#include "Player/Host/HostSession.h"

using Lumeko::Modules::EventListener::CustomEventListener;
using Lumeko::Modules::EventListener::EventArg;
using Lumeko::Modules::EventListener::EventHandler;
using Lumeko::Modules::Native::NativeProtocol;
namespace fs = std::filesystem;

namespace {

// Starts the desktop host on a temporary folder and compares what the runtime's calls return with
// what the host leaves on disk: the transcript and the shared preferences. Most tests go through
// HostSession and drain the main loop before they look at messages the host sends back. The test
// with several threads calls DesktopHost itself. App info, listeners and the protocol flag are
// static, so the fixture resets them around the tests, and a test that starts a second session
// resets the app info in between.
class DesktopHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests call Drain from this thread, so the loop has to be bound to it before a session
    // starts.
    Engine::Async::MainLoop::Instance().BindToCurrentThread();
    Engine::Async::MainLoop::Instance().Reset();
    Lumeko::App::Info::ResetForTests();
    CustomEventListener::ClearAll();
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path, so the folder is removed before and after each; removing a missing folder is
    // no error.
    dir = fs::temp_directory_path() / ("lumeko-desktop-host-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    Lumeko::App::Info::ResetForTests();
    Lumeko::Modules::Native::NativeAndroid::SupportEngineProtocol = false;
    CustomEventListener::ClearAll();
    fs::remove_all(dir);
  }
  // Reads the file anew on each call, so the text holds whatever has been written by then. A file
  // that cannot be opened gives an empty string.
  std::string Transcript() const {
    std::ifstream in(dir / "transcript.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir;
};

TEST_F(DesktopHostTest, HandshakeSendsLoadGameThenStartGame) {
  std::vector<std::string> actions;
  // Registered before the session starts, so no handshake message can be missed. The handler
  // refers to actions, which is declared outside the block and so outlives the session.
  CustomEventListener::AddEventListener("CommonAction_GameStatus",
                                        EventHandler::Make([&](const EventArg& a) { actions.push_back(*a); }));
  {
    auto session = Player::Host::HostSession::Start({dir.string(), ""});
    EXPECT_TRUE(Lumeko::App::Info::SupportEngineProtocol);
    EXPECT_EQ(Lumeko::App::Info::DeviceRamSize, 4096);
    Engine::Async::MainLoop::Instance().Drain();
    // Compares the whole list: exactly these two messages, LoadGame first.
    EXPECT_EQ(actions, (std::vector<std::string>{R"({"actionType":"CommonAction","action":"LoadGame"})",
                                                 R"({"actionType":"CommonAction","action":"StartGame"})"}));
    EXPECT_EQ(Lumeko::Modules::Native::NativeUtility::GetNetworkType(), "WIFI");
  }
  std::string t = Transcript();
  // Lines with "host->" record calls into the host, with the arguments as a JSON array and then
  // the reply; lines with "host<-" record what the host sent back.
  EXPECT_NE(t.find(R"(host-> PlatformSystem.openProtocol ["lumeko://base/getAppConfig"] = {"status":1)"),
            std::string::npos) << t;
  EXPECT_NE(t.find(R"(host-> EngineMessageManager.sendMessage ["gameStatus","0"] = )"), std::string::npos) << t;
  EXPECT_NE(t.find(R"(host<- U3D_NCI {"actionType":"CommonAction","action":"LoadGame"})"), std::string::npos) << t;
  EXPECT_NE(t.find(R"(host-> EngineMessageManager.sendMessage ["openProtocol","lumeko://util/getNetworkType"])"),
            std::string::npos) << t;
}

TEST_F(DesktopHostTest, SharedPreferencesRoundTripAndPersist) {
  // The value is itself JSON with quotes and non-ASCII text, so it must be escaped inside the file
  // and still come back unchanged.
  const std::string list = R"([{"id":"Puzzle","name":"拼图"}])";
  {
    auto session = Player::Host::HostSession::Start({dir.string(), ""});
    NativeProtocol::SetSharedPreferences("child_package_list", list);
    NativeProtocol::SetSharedPreferences("plain", "a\"b");
    EXPECT_EQ(NativeProtocol::GetSharedPreferences("child_package_list", "d"), list);
    EXPECT_EQ(NativeProtocol::GetSharedPreferences("plain", "d"), "a\"b");
    // A key that was never set gives the caller's default.
    EXPECT_EQ(NativeProtocol::GetSharedPreferences("missing", "d"), "d");
  }
  EXPECT_TRUE(fs::exists(dir / "shared_prefs.json"));
  EXPECT_FALSE(fs::exists(dir / "shared_prefs.json.tmp"));
  // The first session has ended and the app info is cleared, so the value read next has to come
  // from the file.
  Lumeko::App::Info::ResetForTests();
  auto again = Player::Host::HostSession::Start({dir.string(), ""});
  EXPECT_EQ(NativeProtocol::GetSharedPreferences("child_package_list", "d"), list);
}

TEST_F(DesktopHostTest, ProfileAnswersAndVerifyDialog) {
  fs::create_directories(dir);
  // The stream is a temporary that closes at the end of this statement, so the profile is fully
  // written before the session reads it.
  std::ofstream(dir / "profile.json") << R"({"language":"fr","ram":1024,"networkType":"4G","verifyAnswer":"0",)"
                                         R"("persist":{"level":7}})";
  auto session = Player::Host::HostSession::Start({dir.string(), (dir / "profile.json").string()});
  // The profile's value replaces the 4096 that a session without a profile reports.
  EXPECT_EQ(Lumeko::App::Info::DeviceRamSize, 1024);
  EXPECT_EQ(NativeProtocol::GetLanguage(), "fr");
  EXPECT_EQ(Lumeko::Modules::Native::NativeUtility::GetNetworkType(), "4G");
  std::string answer;
  // The answer is checked only after the loop is drained, since the callback may run from there.
  NativeProtocol::ShowVerify(R"({"kind":"3","place":"download"})", [&](const std::string& t) { answer = t; });
  Engine::Async::MainLoop::Instance().Drain();
  EXPECT_EQ(answer, "0");
  NativeProtocol::ShowToast("你好");
  EXPECT_NE(Transcript().find("toast: 你好"), std::string::npos);
}

// Sets from several threads at once: every one succeeds, and the file holds the last value of each key.
TEST_F(DesktopHostTest, ConcurrentSetsAllSucceedAndTheFileStaysWhole) {
  fs::create_directories(dir);
  // Built without a session so that the threads below call straight into the host.
  auto host = std::make_shared<Player::Host::DesktopHost>(Player::Host::HostProfile{}, dir.string(),
                                                          std::make_shared<Player::Host::Transcript>(""));
  constexpr int kThreads = 4, kSets = 25;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSets; ++i) {
        // Each thread owns one key and writes 0 to 24 in order, so the final value is known
        // however the threads interleave: thread 2 must leave "k2":"24".
        std::string url = "lumeko://base/setSharedPreferences?{\"key\":\"k" + std::to_string(t) + "\",\"value\":\"" +
                          std::to_string(i) + "\"}";
        auto reply = host->CallStatic("com.lumeko.lkmodule.system.jni.PlatformSystem", "openProtocol", {url},
                                      Engine::Android::ResultKind::String);
        if (std::get<std::string>(reply).find("\"status\":1") == std::string::npos) ++failed;
      }
    });
  // All threads must be done before the counter and the file are read, and before the locals they
  // refer to go away.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed.load(), 0);
  std::ifstream in(dir / "shared_prefs.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (int t = 0; t < kThreads; ++t)
    EXPECT_NE(text.find("\"k" + std::to_string(t) + "\":\"" + std::to_string(kSets - 1) + "\""), std::string::npos) << text;
  // No temporary file may remain once the sets are done, whatever name it was given.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_FALSE(Engine::Files::IsTemporaryName(e.path().filename().string())) << e.path();
}

// A file that does not parse is kept aside before the first set replaces it.
TEST_F(DesktopHostTest, ADamagedFileIsKeptAsABadCopy) {
  fs::create_directories(dir);
  // Cut off in the middle of a string, so it cannot parse.
  const std::string damaged = "{\"child_package_list\":\"[{\\\"id\\\"";
  std::ofstream(dir / "shared_prefs.json") << damaged;
  {
    auto session = Player::Host::HostSession::Start({dir.string(), ""});
    // A damaged file reads as if the key were missing, so the default comes back.
    EXPECT_EQ(NativeProtocol::GetSharedPreferences("child_package_list", "d"), "d");
    NativeProtocol::SetSharedPreferences("k", "v");
  }
  std::ifstream bad(dir / "shared_prefs.json.bad");
  // The copy must match the damaged text byte for byte.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(bad)), {}), damaged);
  Lumeko::App::Info::ResetForTests();
  auto again = Player::Host::HostSession::Start({dir.string(), ""});
  // The set made after the damage must have produced a file that parses again.
  EXPECT_EQ(NativeProtocol::GetSharedPreferences("k", "d"), "v");
}

}  // namespace
