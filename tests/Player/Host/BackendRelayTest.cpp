// The desktop host relays back-end requests to a real server and answers with a later call-in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Request.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Player/Host/HostSession.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/Nginx/NginxServer.h"

namespace fs = std::filesystem;
using Lumeko::Net::Request;

namespace {

// Sends requests through Request::LKServerGetAsync while a host session is running and checks the
// code each one comes back with. A request is a coroutine begun on the test's thread; PumpUntil
// then runs engine frames until the coroutine has stored its response. The session has to stay
// alive for that whole wait, and TearDown ends it before it resets the static state around it. A
// separate plain test calls the envelope builder directly, with neither engine nor server.
class BackendRelayTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Lumeko::App::Info::ResetForTests();
    Lumeko::App::Util::Bootstrapper::AddBootstrapper("Request", std::make_shared<Lumeko::Net::Bootstrapper>());
  }
  void TearDown() override {
    session.reset();
    Lumeko::App::Info::ResetForTests();
    Lumeko::Modules::Native::NativeAndroid::SupportEngineProtocol = false;
    Lumeko::Modules::EventListener::CustomEventListener::ClearAll();
    EngineFixture::TearDown();
  }
  // The condition is tested before the first frame, so one that already holds runs none. After ten
  // seconds it gives up with false, so a lost reply fails the test instead of hanging it.
  bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Members are built in the order written, and dir reads tmp, so tmp must stay above it.
  Lumeko::Tests::TempDir tmp{"lumeko-relay"};
  const fs::path dir = tmp.Path();
  std::unique_ptr<Player::Host::HostSession> session;
};

}  // namespace

TEST_F(BackendRelayTest, RoundTripAndFailures) {
  Lumeko::Tests::NginxServer server;
  server.WriteFile("list.json", R"({"resultCode":0,"resultMessage":"ok","data":{"modules":["a"]}})");
  server.WriteFile("text.txt", "not json");
  session = Player::Host::HostSession::Start({dir.string(), ""});

  struct Case {
    std::string path;
    int code;
  };
  // A JSON body with resultCode 0 gives 0, an HTTP error gives its status, and a body that arrives
  // but is not JSON gives -1.
  const Case cases[] = {{"/list.json", 0}, {"/missing.json", 404}, {"/text.txt", -1}};
  for (const auto& c : cases) {
    Lumeko::Net::ServerResponsePtr response;
    // The address is taken by value so the coroutine's frame owns it; the string built for the
    // call is gone once that statement ends.
    auto run = [](std::string url, Lumeko::Net::ServerResponsePtr* out) -> Engine::Async::Task<> {
      *out = co_await Request::LKServerGetAsync(url, {});
    };
    auto task = run(server.BaseUrl() + c.path, &response);
    ASSERT_TRUE(PumpUntil([&] { return response != nullptr; })) << c.path;
    EXPECT_EQ(response->Code(), c.code) << c.path;
    // The exception is null exactly when the code is 0.
    EXPECT_EQ(response->Exception() == nullptr, c.code == 0) << c.path;
  }
  std::string transcript = Lumeko::Tests::ReadFileText(dir / "transcript.txt");
  EXPECT_NE(transcript.find("host<- SERVER_DATA_EXCHANGE_CALLBACK"), std::string::npos);
}

TEST(BackendRelayEnvelope, FailuresCarryTheirCode) {
  using Player::Host::BackendRelay;
  // A 200 body passes through unchanged, even with other member names. A 404 with no body gets its
  // status as the code, and status 0 with an error text becomes -1.
  EXPECT_EQ(BackendRelay::EnvelopeOf(200, R"({"status":1,"message":"","data":"x"})", ""),
            R"({"status":1,"message":"","data":"x"})");
  EXPECT_EQ(BackendRelay::EnvelopeOf(404, "", ""), R"({"resultCode":404,"resultMessage":"HTTP 404"})");
  EXPECT_EQ(BackendRelay::EnvelopeOf(0, "", "refused"), R"({"resultCode":-1,"resultMessage":"refused"})");
}
