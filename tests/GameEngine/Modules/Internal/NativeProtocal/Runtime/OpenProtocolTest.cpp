// The protocol client: URL building, channels, the envelope, and the re-read of `data`.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeHelper.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "tests/GameEngine/Modules/Internal/NativeProtocal/Runtime/HostFixture.h"

using namespace Lumeko::Modules::Native;
namespace J = Lumeko::Modules::Native::HostJson;

namespace {

class OpenProtocolTest : public HostFixture {};

TEST_F(OpenProtocolTest, DataReReadRule) {
  struct Case {
    std::string data;
    std::string json;  // the value's JSON text
  };
  const std::vector<Case> cases = {
      {"/sdcard/a b/file.zip", R"("/sdcard/a b/file.zip")"},
      {"https://x.example/p?q=1", R"("https://x.example/p?q=1")"},
      {"true", "true"},
      {"null", "null"},
      {"2.5", "2.5"},
      {"7", "7"},
      {"0", R"("0")"},          // a lone zero stays text
      {"0.0", "0.0"},           // a number literal keeps its value
      {"\"0\"", R"("0")"},
      {"-", R"("-")"},
      {"12abc", R"("12abc")"},
      {"1.2.3", R"("1.2.3")"},  // version texts arrive as text
      {"1.5abc", R"("1.5abc")"},
      {"a\"b", R"("a\"b")"},
      {"C:\\users", R"("C:\\users")"},
      {"WIFI", R"("WIFI")"},
      {"无网络", R"("\u65e0\u7f51\u7edc")"},
      {"{\"a\":1}", R"({"a":1})"},
      {"[\"res\",\"res#lang_zh\"]", R"(["res","res#lang_zh"])"},
      {"", R"("")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(J::Write(OpenProtocol::ReadData(c.data)), c.json);
  }
}

TEST_F(OpenProtocolTest, BuildsUrlsWithArgumentJsonUnencoded) {
  host->ReplyData("util/getNetworkType", "WIFI");
  OpenProtocol::Invoke("util/getNetworkType");
  OpenProtocol::Invoke("lumeko://util/getNetworkType");
  OpenProtocol::Invoke("util/showToast", J::Object({{"toastStr", J::String("hello world")}}));
  OpenProtocol::Invoke("util/showToast", J::Object({{"t", J::String("say \"hi\" 你好")}}));
  auto r = host->Requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].url, "lumeko://util/getNetworkType");
  EXPECT_EQ(r[1].url, "lumeko://util/getNetworkType");
  EXPECT_EQ(r[2].url, R"(lumeko://util/showToast?{"toastStr":"hello world"})");
  EXPECT_EQ(r[3].url, R"(lumeko://util/showToast?{"t":"say \"hi\" \u4f60\u597d"})");
  EXPECT_EQ(r[0].channel, "openProtocol");  // before the switch: the platform class
}

TEST_F(OpenProtocolTest, EnvelopeStatusAndFailures) {
  host->Reply("ok/empty", R"({"status":1,"message":"","data":""})");
  host->Reply("ok/missing", R"({"status":1})");
  host->Reply("fail/zero", R"({"status":0,"message":"no","data":"x"})");
  host->Reply("fail/nostatus", R"({"message":"","data":"x"})");
  host->Reply("fail/blank", "   ");
  host->Reply("fail/word", "hello");
  host->Reply("ok/number", R"({"status":1,"data":5})");
  host->Reply("ok/bool", R"({"status":1,"data":true})");

  EXPECT_EQ(J::Write(OpenProtocol::Invoke("ok/empty").second), R"("")");
  EXPECT_EQ(J::Write(OpenProtocol::Invoke("ok/missing").second), R"("")");
  EXPECT_EQ(J::Write(OpenProtocol::Invoke("ok/number").second), "5");
  EXPECT_EQ(J::Write(OpenProtocol::Invoke("ok/bool").second), R"("True")");  // its text form, re-read as text
  log.clear();
  for (const char* route : {"fail/zero", "fail/nostatus"}) {
    auto [ok, data] = OpenProtocol::Invoke(route);
    EXPECT_FALSE(ok);
    EXPECT_EQ(data, nullptr);
  }
  // A failing status is not logged as an error (the request's debug lines are).
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const Engine::LogEntry& e) { return e.type == Engine::LogType::Error; }));
  for (const char* route : {"fail/blank", "fail/word", "no/reply"}) {
    EXPECT_FALSE(OpenProtocol::Invoke(route).first);
    EXPECT_TRUE(Logged(std::string("应用层接口lumeko://") + route + "返回有误！"));
  }
  EXPECT_FALSE(OpenProtocol::Invoke("").first);
  EXPECT_TRUE(Logged("url is empty"));
}

// The envelope's status by the general conversion: every shape a host may send.
TEST_F(OpenProtocolTest, StatusMapsByTheGeneralConversion) {
  enum Outcome { Ok, Fails, Throws };
  struct Case {
    const char* status;
    Outcome outcome;
  } cases[] = {
      {"1", Ok},
      {"\"1\"", Ok},          // text: parsed as an integer
      {"\" 1 \"", Ok},        // with surrounding blanks
      {"1.4", Ok},             // the nearest integer
      {"1.5", Fails},          // ties to even: 2
      {"0.5", Fails},          // ties to even: 0
      {"true", Ok},            // a boolean: 1
      {"1.9", Fails},          // 2, not truncated to 1
      {"4294967297", Throws},  // beyond 32 bits: no longer taken as 1
      {"1e19", Throws},        // beyond every integer
      {"\"1.0\"", Throws},     // a text that is no integer
      {"\"one\"", Throws},
      {"[1]", Throws},
      {"null", Fails},         // null converts to 0
      {"0", Fails},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    host->Reply("s/t", std::string(R"({"status":)") + c.status + R"(,"data":"7"})");
    if (c.outcome == Throws) {
      EXPECT_ANY_THROW(OpenProtocol::Invoke("s/t"));
      continue;
    }
    auto [ok, data] = OpenProtocol::Invoke("s/t");
    EXPECT_EQ(ok, c.outcome == Ok);
    EXPECT_EQ(J::Write(data), c.outcome == Ok ? "7" : "null");
  }
}

TEST_F(OpenProtocolTest, ChannelFollowsTheSwitchAndTheHandles) {
  host->ReplyData("a/b", "1");
  NativeAndroid::SupportEngineProtocol = true;
  EXPECT_TRUE(OpenProtocol::Invoke("a/b").first);
  EXPECT_EQ(host->Requests().back().channel, "sendMessage");

  host->RemoveClass(FakeHost::kEngineMessageManager);
  NativeAndroid::LookUpHostClasses();
  EXPECT_TRUE(OpenProtocol::Invoke("a/b").first);
  EXPECT_EQ(host->Requests().back().channel, "openProtocol");

  FakeHost::Uninstall();
  NativeAndroid::LookUpHostClasses();
  EXPECT_FALSE(OpenProtocol::Invoke("a/b").first);  // no host: no reply, no failure thrown
}

TEST_F(OpenProtocolTest, InvokeProtocolGivesRawData) {
  host->ReplyData("download/getDownloadInfoByUrl", R"({"p":"a\/b"})");
  auto [ok, data] = OpenProtocol::InvokeProtocol("download/getDownloadInfoByUrl");
  EXPECT_TRUE(ok);
  EXPECT_EQ(data, R"({"p":"a\/b"})");
  host->ReplyData("x/y", "d", 2);
  EXPECT_FALSE(OpenProtocol::InvokeProtocol("x/y").first);

  // A reply that is not JSON is no failed request: the mapping's failure reaches the caller.
  for (const char* reply : {"hello", "{\"status\":1,", "[1,2]", "\"text\""}) {
    SCOPED_TRACE(reply);
    host->Reply("x/bad", std::string(reply));
    EXPECT_THROW(OpenProtocol::InvokeProtocol("x/bad"), std::invalid_argument);
  }
  // An empty reply, or null, maps to no record: a logged failure.
  for (const char* reply : {"", "  ", "null"}) {
    SCOPED_TRACE(reply);
    log.clear();
    host->Reply("x/none", std::string(reply));
    EXPECT_FALSE(OpenProtocol::InvokeProtocol("x/none").first);
    EXPECT_TRUE(Logged("应用层接口lumeko://x/none返回有误！"));
  }
  log.clear();
  EXPECT_FALSE(OpenProtocol::InvokeProtocol("no/reply").first);
  EXPECT_TRUE(Logged("应用层接口lumeko://no/reply返回有误！"));
}

TEST_F(OpenProtocolTest, GameStatusGoesOverTheEngineMessageChannel) {
  NativeProtocol::GameStatus(GameEngine::Framework::GameStatus::Error);
  NativeProtocol::GameStatus(GameEngine::Framework::GameStatus::GameLoaded);
  auto calls = host->CallsTo("sendMessage");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].className, FakeHost::kEngineMessageManager);
  EXPECT_EQ(calls[0].args, (std::vector<Engine::Android::HostValue>{std::string("gameStatus"), std::string("404")}));
  EXPECT_EQ(std::get<std::string>(calls[1].args[1]), "1");
}

TEST_F(OpenProtocolTest, UrlPattern) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://cdn.example.com/pkg/a.zip?v=1&x=2", true},
      {"ws://live.example.org", true},
      {"http://例子.测试/路径", true},  // Unicode word characters
      {"http://localhost/a", false},
      {"HTTPS://cdn.example.com/a", false},
      {"/sdcard/Download/a.zip", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(NativeHelper::IsURL(text), expected) << text;
  EXPECT_FALSE(NativeHelper::IsMatch(".*", std::nullopt));
  EXPECT_TRUE(NativeHelper::IsMatch("b+", "abbbc"));
}

}  // namespace
