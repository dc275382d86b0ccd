// Logger lines, level filtering, the factory registry and the application log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "GameEngine/Framework/Packages/Log/Runtime/LogImpl.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Scripts/App/ApplicationHelper.h"
#include "Platform/Core/Application.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Lumeko::Log;

namespace {

class LogFixture : public Lumeko::Testing::EngineFixture {
 protected:
  // The level belongs to the shared default manager, and the filtering test ends with it at OFF;
  // without this reset later tests would find their loggers silent.
  void TearDown() override {
    LogManager::Default().SetLevel(Level::ALL);
    EngineFixture::TearDown();
  }
};

// Returns null loggers because the registry test needs only the identity of the factory object and
// asks it for nothing.
struct OtherFactory : ILogFactory {
  std::shared_ptr<ILog> GetTypeLogger(std::string_view) override { return nullptr; }
  std::shared_ptr<ILog> GetLogger(std::string_view) override { return nullptr; }
};

}  // namespace

TEST_F(LogFixture, LineFormatAndEngineKinds) {
  auto log = LogManager::GetTypeLogger("Lumeko.Tests.Sample");
  log->Info("hello");
  log->Warn("careful");
  // The exception is appended to the message as its type name and its what() text, giving "broken
  // Exception:std::runtime_error: disk".
  log->Error("broken", std::runtime_error("disk"));
  log->FatalFormat("{0} of {1}", 3, "four");
  auto entries = Log();
  ASSERT_EQ(entries.size(), 4u);
  // Of the dotted type name only the last part, Sample, is printed. regex_match must cover the
  // whole message, so extra text before or after it fails as well.
  std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] Sample - hello)");
  EXPECT_TRUE(std::regex_match(entries[0].message, line)) << entries[0].message;
  EXPECT_EQ(entries[0].type, Engine::LogType::Log);
  EXPECT_EQ(entries[1].type, Engine::LogType::Warning);
  EXPECT_NE(entries[2].message.find("[ERROR] Sample - broken Exception:std::runtime_error: disk"), std::string::npos);
  EXPECT_EQ(entries[2].type, Engine::LogType::Error);
  EXPECT_NE(entries[3].message.find("[FATAL] Sample - 3 of four"), std::string::npos);
  // Fatal is reported to the engine as Error, so only the [FATAL] tag in the text tells the two
  // apart.
  EXPECT_EQ(entries[3].type, Engine::LogType::Error);
}

TEST_F(LogFixture, LevelFiltering) {
  struct Case {
    Level level;
    bool debug, info, warn, error, fatal;
  };
  // A level lets through its own severity and those above it. DEBUG behaves like ALL here because
  // Debug is the lowest severity tested.
  const Case cases[] = {
      {Level::ALL, true, true, true, true, true},      {Level::DEBUG, true, true, true, true, true},
      {Level::INFO, false, true, true, true, true},    {Level::WARN, false, false, true, true, true},
      {Level::ERROR, false, false, false, true, true}, {Level::FATAL, false, false, false, false, true},
      {Level::OFF, false, false, false, false, false},
  };
  // Fetched once, before the level changes, so the loop also shows that an existing logger follows
  // the manager's current level.
  auto log = LogManager::GetLogger("filter");
  for (const auto& c : cases) {
    LogManager::Default().SetLevel(c.level);
    // Drops the lines of the previous level, so that the count below belongs to this row alone.
    ClearLog();
    log->Debug("d");
    log->Info("i");
    log->Warn("w");
    log->Error("e");
    log->Fatal("f");
    // The flags add up as 0 or 1: the WARN row gives 0 + 0 + 1 + 1 + 1 = 3 lines.
    std::size_t expected = c.debug + c.info + c.warn + c.error + c.fatal;
    EXPECT_EQ(Log().size(), expected) << static_cast<int>(c.level);
    EXPECT_EQ(log->IsDebugEnabled(), c.debug);
    EXPECT_EQ(log->IsInfoEnabled(), c.info);
    EXPECT_EQ(log->IsFatalEnabled(), c.fatal);
  }
}

TEST_F(LogFixture, CacheAndRegistry) {
  auto a = LogManager::GetTypeLogger("Lumeko.A.Same");
  EXPECT_EQ(a, LogManager::GetTypeLogger("Lumeko.A.Same"));
  EXPECT_EQ(a, LogManager::GetLogger("Lumeko.A.Same"));  // one cache for both forms
  auto b = LogManager::GetTypeLogger("Lumeko.B.Same");
  EXPECT_NE(a, b);
  // Both show the same short name yet are different objects, so the cache has to be keyed by the
  // full name.
  EXPECT_EQ(std::static_pointer_cast<LogImpl>(a)->Name(), std::static_pointer_cast<LogImpl>(b)->Name());
  // One argument fills index 0 only, so {1} has nothing to refer to.
  EXPECT_THROW(a->InfoFormat("{1}", "only one"), Engine::Text::FormatException);

  auto f = std::make_shared<OtherFactory>();
  LogManager::Registry(f);
  // Registering the same instance again is accepted; a different instance is what raises the error
  // below.
  LogManager::Registry(f);
  try {
    LogManager::Registry(std::make_shared<OtherFactory>());
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Don't register log factory many times");
  }
  // The registration is global and would otherwise stay in place for the tests that follow.
  LogManager::ResetRegistryForTests();
}

TEST_F(LogFixture, AppLogSkipsWarningsAndKeepsLinesWhole) {
  // The process id keeps runs going on at the same time apart, and removing the folder first
  // clears what an earlier run with the same id may have left.
  auto dir = std::filesystem::temp_directory_path() / ("lumeko-applog-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Comes before the helper is used, since path() is expected to point into this folder.
  Engine::Application::SetPersistentDataPath(dir.string());
  auto* helper = Lumeko::Framework::App::ApplicationHelper::Instance();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(Lumeko::Framework::App::ApplicationHelper::path(), (dir / "app.log").string());

  Engine::Debug::Log("plain entry");
  Engine::Debug::LogWarning("a warning");
  Engine::Debug::LogError("an error");
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // All threads log at once, so entries written in pieces would mix in the file.
      for (int i = 0; i < kLines; ++i) Engine::Debug::Log("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  // Must come after the joins, or lines from threads still running could be missing from the
  // count.
  helper->SetEnabled(false);
  Engine::Debug::Log("after disable");

  std::ifstream in(dir / "app.log");
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  EXPECT_NE(text.find("Log] plain entry\n\n"), std::string::npos);  // empty stack trace, then its line break
  EXPECT_EQ(text.find("a warning"), std::string::npos);
  EXPECT_NE(text.find("Error] an error\n"), std::string::npos);
  EXPECT_EQ(text.find("after disable"), std::string::npos);
  // A record counts only with its header, its text and both line breaks in one piece. An entry
  // broken up by another thread would not match, and the total would fall below 8 * 200 = 1600.
  std::regex record(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Log\] thread \d+ line \d+\n\n)");
  auto begin = std::sregex_iterator(text.begin(), text.end(), record);
  EXPECT_EQ(std::distance(begin, std::sregex_iterator()), kThreads * kLines);
  std::filesystem::remove_all(dir);
}

// A run killed in the middle of an entry leaves the file without its last line break; the next run's
// first entry starts on a line of its own.
TEST_F(LogFixture, AppLogCutByAKillGetsALineBreakBeforeTheNextRun) {
  auto dir = std::filesystem::temp_directory_path() / ("lumeko-applog-cut-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* helper = Lumeko::Framework::App::ApplicationHelper::Instance();
  int run = 0;
  // The three starting contents are an entry cut short, an empty file and a file that ends
  // properly; only the first needs a line break added.
  for (const char* before : {"[2024-01-01 00:00:00 Log] cut in the mid", "", "[2024-01-01 00:00:00 Log] whole\n\n"}) {
    SCOPED_TRACE(before);
    // Each case in a folder of its own, so the file is opened afresh as by a new run.
    const auto folder = dir / std::to_string(run++);
    std::filesystem::create_directories(folder);
    // Binary mode keeps the bytes exactly as given, which matters because the test is about line
    // breaks.
    std::ofstream(folder / "app.log", std::ios::binary) << before;
    Engine::Application::SetPersistentDataPath(folder.string());
    // Switched off and on again after the path change, so that the helper lets go of the previous
    // folder's file.
    helper->SetEnabled(false);
    helper->SetEnabled(true);
    Engine::Debug::Log("next run");
    Engine::Debug::Log("and again");
    std::ifstream in(folder / "app.log", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string expected = before;
    // The old content must survive untouched, with one line break added only if it is non-empty
    // and does not end in one; the empty file must not gain a blank first line.
    if (!expected.empty() && expected.back() != '\n') expected += '\n';
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    std::regex entries(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Log\] next run\n\n\[[^\]]* Log\] and again\n\n)");
    // Matches all that remains after the old content, so a surplus line break before the first new
    // entry fails too.
    EXPECT_TRUE(std::regex_match(text.substr(expected.size()), entries)) << text;
  }
  // Stops the helper before its folder is deleted, so that later entries are not aimed at it.
  helper->SetEnabled(false);
  std::filesystem::remove_all(dir);
}

TEST_F(LogFixture, AppLogFailureIsDroppedQuietly) {
  // The parent folder does not exist, so the log file cannot be created there.
  Engine::Application::SetPersistentDataPath("/nonexistent-lumeko-dir/sub");
  Lumeko::Framework::App::ApplicationHelper::Instance();
  Engine::Debug::LogError("cannot be written");
  Engine::Debug::Log("nor this");
  EXPECT_EQ(CountLog(Engine::LogType::Error), 1u);  // the handler logged nothing of its own
}

TEST(ExecuteCommand, RunsWithoutShell) {
  using Lumeko::Framework::App::ApplicationHelper;
  // Quotes group words into one argument and are dropped, while ;ls reaches echo as plain text; a
  // shell would have run ls as a second command.
  EXPECT_EQ(ApplicationHelper::ExecuteCommand("echo a \"b c\" ;ls"), "a b c ;ls\n");
  // The second argument is the working directory of the started program.
  EXPECT_EQ(ApplicationHelper::ExecuteCommand("pwd", "/tmp"), "/tmp\n");
  EXPECT_THROW(ApplicationHelper::ExecuteCommand("/no/such/program"), std::runtime_error);
  EXPECT_FALSE(ApplicationHelper::AddSceneToBuildSettings("x"));
}
