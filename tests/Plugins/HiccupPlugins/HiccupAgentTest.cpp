// Crash reports: parsing of engine log lines, stack cleaning, what gets reported and what never does.
#include <gtest/gtest.h>

#include <thread>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"
#include "Plugins/HiccupPlugins/ErrorReport.h"
#include "Plugins/HiccupPlugins/HiccupAgent.h"
#include "tests/Support/FakeHost/FakeHost.h"

using Engine::Android::Testing::FakeHost;
using Lumeko::Modules::Native::NativeAndroid;

namespace {

// Drives HiccupAgent through the engine's log and its own static calls, then checks which requests
// reach a scripted host or, with no host, which lines land in the captured log. ParseCase rows
// feed a table test of line parsing; the other tests share a fixture that resets the agent before
// and after each run. Tests that watch the log set up the host first, then enable the exception
// handler, and only then write the lines under test.
struct ParseCase {
  const char* label;
  LogSeverity severity;
  std::string message;
  std::string stackTrace;
  // Expected results: reason is compared with the parsed message and stack with the parsed
  // stackTrace; the fields above them are the raw input.
  std::string name, reason, stack;
};

class HiccupAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Async::MainLoop::Instance().BindToCurrentThread();
    // The sink appends without a lock, so a test that logs from another thread has to join it
    // before logging or reading the sink itself.
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { sink.push_back(e); });
    HiccupAgent::ResetForTests();
  }
  void TearDown() override {
    HiccupAgent::ResetForTests();
    FakeHost::Uninstall();
    // Looked up again once the fake is gone, so that what NativeAndroid found in this test's host
    // does not carry over into the next test.
    NativeAndroid::LookUpHostClasses();
    // The sink lambda holds this fixture's address and must be dropped before the fixture is
    // destroyed.
    Engine::Debug::SetSink(nullptr);
  }
  // The host has to be in place before the class lookup, or the lookup would miss it. Only the
  // report and print routes get a scripted reply; requests to others, such as hiccup/setUserId,
  // are still recorded but answered with null.
  std::shared_ptr<FakeHost> InstallHost() {
    auto host = FakeHost::Install();
    NativeAndroid::LookUpHostClasses();
    host->ReplyData("hiccup/reportException", "");
    host->ReplyData("hiccup/printLog", "");
    return host;
  }
  static std::string Member(const FakeHost::Request& r, const std::string& name) {
    namespace J = Lumeko::Modules::Native::HostJson;
    // A missing field turns into "<absent>", so a comparison fails with readable text instead of
    // an exception from an empty optional.
    return J::AsText(J::Member(J::Parse(r.query), name)).value_or("<absent>");
  }
  std::vector<Engine::LogEntry> sink;
};

// In the first row the type keeps only its last dotted part, the text before " at " becomes the
// reason, and the frame after it is appended to the engine's stack without its " in <filename
// unknown>:0" tail. The Lua row cuts at "stack traceback:" and starts a new line at each "[",
// keeping the spaces before the cuts.
TEST_F(HiccupAgentTest, ParsesEngineLines) {
  const std::vector<ParseCase> cases = {
      {"unhandled with frame", LogSeverity::LogError,
       "Unhandled Exception: System.IO.FileNotFoundException: file gone at Foo.Bar () in <filename unknown>:0",
       "engine-stack", "FileNotFoundException", "file gone", "engine-stack\nFoo.Bar ()"},
      {"unhandled without frame", LogSeverity::LogError, "Unhandled Exception: Oops: just this", "s", "Oops",
       "just this", "s"},
      {"leading dot is kept", LogSeverity::LogError, "Unhandled Exception: .Hidden: r", "s", ".Hidden", "r", "s"},
      {"lua exception", LogSeverity::LogError,
       "Unhandled Exception: XLua.LuaScriptException: main.lua:3: bad stack traceback: [C]: in ? [main.lua]: in f",
       "s", "LuaScriptException", "main.lua:3: bad ", "s\n[C]: in ? \n[main.lua]: in f"},
      {"exception line", LogSeverity::LogException, "NullReferenceException: Object reference not set", "st",
       "NullReferenceException", "Object reference not set", "st"},
      {"exception line without the word", LogSeverity::LogException, "Boom: x", "st", "EngineLogException", "Boom: x",
       "st"},
      {"plain error", LogSeverity::LogError, "something failed", "st", "EngineLogError", "something failed", "st"},
      {"unhandled prefix only for errors", LogSeverity::LogWarning, "Unhandled Exception: A: b", "st",
       "EngineLogWarning", "Unhandled Exception: A: b", "st"},
      {"stack section in the message", LogSeverity::LogError,
       "failed here  \n--- Begin StackTrace ---\nframe1\nframe2\n--- End StackTrace ---", "ignored",
       "EngineLogError", "failed here", "frame1\nframe2"},
      {"marker at the start is no section", LogSeverity::LogError, "--- Begin StackTrace ---\nx", "st",
       "EngineLogError", "--- Begin StackTrace ---\nx", "st"},
  };
  for (const auto& c : cases) {
    // All rows fail on the same source lines, so the label is what tells them apart.
    SCOPED_TRACE(c.label);
    auto p = HiccupAgent::ParseLine(c.severity, "", c.message, c.stackTrace);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.message, c.reason);
    EXPECT_EQ(p.stackTrace, c.stack);
  }
  // A name given by the caller wins over the "A" that the line would yield.
  EXPECT_EQ(HiccupAgent::ParseLine(LogSeverity::LogError, "Given", "Unhandled Exception: A: b", "").name, "Given");
}

TEST_F(HiccupAgentTest, CleansStackTraces) {
  // Blank lines and the System.Collections.Generic, ShimEnumerator, HiccupAgent and "..ctor"
  // frames vanish. Colons turn into dots, as in "A.B:C" to "A.B.C", but the one in "Game.cs:12"
  // stays, and "/Project/Assets/" shortens to "/Assets/". Each kept line is trimmed and ends with
  // a newline, the last one included.
  EXPECT_EQ(HiccupAgent::CleanStackTrace("  A.B:C ()  \n\n"
                                         "System.Collections.Generic.List`1.Foo ()\n"
                                         "ShimEnumerator.MoveNext ()\n"
                                         "HiccupAgent.OnLog ()\n"
                                         "Thing..ctor ()\n"
                                         "Game.Run (x:int) (at /Project/Assets/Game.cs:12)\n"
                                         "(at /assets/x.lua:1)"),
            "A.B.C ()\nGame.Run (x.int) (at /Assets/Game.cs:12)\n(at /assets/x.lua.1)\n");
}

TEST_F(HiccupAgentTest, WatchedErrorIsReportedOnceWithParsedFields) {
  auto host = InstallHost();
  HiccupAgent::EnableExceptionHandler();
  Engine::Debug::Write(Engine::LogType::Error,
                       "Unhandled Exception: System.InvalidOperationException: bad state at Game.Tick () in "
                       "<filename unknown>:0",
                       "Engine.Frame ()");
  auto reports = host->RequestsTo("hiccup/reportException");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(Member(reports[0], "name"), "InvalidOperationException");
  EXPECT_EQ(Member(reports[0], "reason"), "bad state");
  // The engine's stack comes first, then the frame cut out of the message.
  EXPECT_EQ(Member(reports[0], "stacktrace"), "Engine.Frame ()\nGame.Tick ()\n");
  // Checks the raw text because field order matters here and type must be a bare number; rfind
  // from position 0 matches only at the start.
  EXPECT_EQ(reports[0].query.rfind("{\"type\":4,\"name\":", 0), 0u) << reports[0].query;
  auto logs = host->RequestsTo("hiccup/printLog");
  ASSERT_EQ(logs.size(), 1u);
  // One report also sends one print request. The empty line before the closing stars comes from
  // the stack's own final newline followed by another.
  EXPECT_EQ(Member(logs[0], "message"),
            "ReportException: InvalidOperationException bad state\n*********\nEngine.Frame ()\nGame.Tick ()\n\n*********");
}

TEST_F(HiccupAgentTest, ReportLevelFilterAndAutoQuit) {
  auto host = InstallHost();
  HiccupAgent::EnableExceptionHandler();
  Engine::Debug::LogWarning("a warning");
  Engine::Debug::Log("a plain line");
  // This line is an error and still gives no report, so severity alone does not decide.
  Engine::Debug::LogError("[EGL] Unable to acquire context: EGL_BAD_DISPLAY");
  EXPECT_TRUE(host->RequestsTo("hiccup/reportException").empty());

  // The same warning as above is now reported, which shows that the level was what held it back.
  HiccupAgent::ConfigAutoReportLogLevel(LogSeverity::LogWarning);
  Engine::Debug::LogWarning("a warning");
  auto reports = host->RequestsTo("hiccup/reportException");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(Member(reports[0], "name"), "EngineLogWarning");

  ErrorReport::SetErrorRegularFilter("ignore me");
  // Setting the same filter twice must leave a single entry in the list.
  ErrorReport::SetErrorRegularFilter("ignore me");
  EXPECT_EQ(std::count(ErrorReport::errors().begin(), ErrorReport::errors().end(), "ignore me"), 1);
  Engine::Debug::LogError("please ignore me");
  // Still the one warning from before: the filter matches inside a longer line.
  EXPECT_EQ(host->RequestsTo("hiccup/reportException").size(), 1u);

  HiccupAgent::ConfigAutoQuitApplication(true);
  Engine::Debug::LogError("first");
  Engine::Debug::LogError("second");  // after an auto-quit report nothing more is reported
  // The count is cumulative: the earlier warning plus "first"; "second" adds nothing.
  EXPECT_EQ(host->RequestsTo("hiccup/reportException").size(), 2u);
}

TEST_F(HiccupAgentTest, WithoutHostOneErrorGivesOneReportAttempt) {
  NativeAndroid::LookUpHostClasses();  // no host
  HiccupAgent::EnableExceptionHandler();
  // Drops whatever was logged during setup, so the count covers only the error below.
  sink.clear();
  Engine::Debug::LogError("lonely failure");
  // Each failed send logs its own error; none of those may start another report.
  auto attempts = std::count_if(sink.begin(), sink.end(), [](const Engine::LogEntry& e) {
    // With no host to record requests, attempts are counted by the error line that each failed
    // send leaves, which names the route.
    return e.message.find("应用层接口lumeko://hiccup/reportException") != std::string::npos;
  });
  EXPECT_EQ(attempts, 1);

  sink.clear();
  // The direct call does not start from a log line, but its failed send writes one, and the
  // enabled handler must not turn that into a second report.
  HiccupAgent::ReportException("Direct", "reason", "frame");
  attempts = std::count_if(sink.begin(), sink.end(), [](const Engine::LogEntry& e) {
    return e.message.find("应用层接口lumeko://hiccup/reportException") != std::string::npos;
  });
  EXPECT_EQ(attempts, 1);
}

TEST_F(HiccupAgentTest, LinesFromWorkersAreNotHandled) {
  auto host = InstallHost();
  HiccupAgent::EnableExceptionHandler();
  int seen = 0;
  HiccupAgent::RegisterLogCallback([&](const std::string&, const std::string&, Engine::LogType) { ++seen; });
  // The join ends the worker before the checks, so seen and the records are read without a race.
  std::thread([] { Engine::Debug::LogError("worker failure"); }).join();
  EXPECT_TRUE(host->Requests().empty());
  EXPECT_EQ(seen, 0);
  // Proves that the callback was registered, so the zero above is not just a dead callback.
  Engine::Debug::LogError("main failure");
  EXPECT_EQ(seen, 1);
}

TEST_F(HiccupAgentTest, PrintLogAndUserId) {
  auto host = InstallHost();
  HiccupAgent::PrintLog(LogSeverity::Log, "");
  EXPECT_TRUE(host->Requests().empty());
  // Placeholders are filled by index from arguments of mixed types: {0} becomes 1 and {1} becomes
  // two.
  HiccupAgent::PrintLog(LogSeverity::LogError, "{0} of {1}", 1, "two");
  HiccupAgent::PrintLog(LogSeverity::Log, "Begining Scene Init!");
  auto logs = host->RequestsTo("hiccup/printLog");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].query, R"({"logType":4,"message":"1 of two"})");
  EXPECT_EQ(logs[1].query, R"({"logType":0,"message":"Begining Scene Init!"})");

  HiccupAgent::SetUserId("before-init");
  EXPECT_TRUE(host->RequestsTo("hiccup/setUserId").empty());
  HiccupAgent::EnableExceptionHandler();
  HiccupAgent::SetUserId("Main:A-B");
  // One request in total shows that the id set before the handler was enabled is dropped, not
  // queued and sent later.
  ASSERT_EQ(host->RequestsTo("hiccup/setUserId").size(), 1u);
  EXPECT_EQ(host->RequestsTo("hiccup/setUserId")[0].query, R"({"userId":"Main:A-B"})");
}

}  // namespace
