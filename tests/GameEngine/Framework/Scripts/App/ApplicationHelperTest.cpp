// The application log file (every engine entry but warnings, whole lines from any thread) and the
// desktop command runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Scripts/App/ApplicationHelper.h"
#include "Platform/Core/Application.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

using Lumeko::Framework::App::ApplicationHelper;

namespace {

class ApplicationHelperTest : public Lumeko::Testing::EngineFixture {
 protected:
  void TearDown() override {
    Lumeko::Log::LogManager::Default().SetLevel(Lumeko::Log::Level::ALL);
    EngineFixture::TearDown();
  }
};

}  // namespace

TEST_F(ApplicationHelperTest, AppLogSkipsWarningsAndKeepsLinesWhole) {
  Lumeko::Tests::TempDir tmp{"lumeko-applog"};
  const std::filesystem::path& dir = tmp.Path();
  Engine::Application::SetPersistentDataPath(dir.string());
  auto* helper = ApplicationHelper::Instance();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(ApplicationHelper::path(), (dir / "app.log").string());

  Engine::Debug::Log("plain entry");
  Engine::Debug::LogWarning("a warning");
  Engine::Debug::LogError("an error");
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) Engine::Debug::Log("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  helper->SetEnabled(false);
  Engine::Debug::Log("after disable");

  std::string text = Lumeko::Tests::ReadFileText(dir / "app.log");
  EXPECT_NE(text.find("Log] plain entry\n\n"), std::string::npos);  // empty stack trace, then its line break
  EXPECT_EQ(text.find("a warning"), std::string::npos);
  EXPECT_NE(text.find("Error] an error\n"), std::string::npos);
  EXPECT_EQ(text.find("after disable"), std::string::npos);
  std::regex record(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Log\] thread \d+ line \d+\n\n)");
  auto begin = std::sregex_iterator(text.begin(), text.end(), record);
  EXPECT_EQ(std::distance(begin, std::sregex_iterator()), kThreads * kLines);
}

// A run killed in the middle of an entry leaves the file without its last line break; the next run's
// first entry starts on a line of its own.
TEST_F(ApplicationHelperTest, AppLogCutByAKillGetsALineBreakBeforeTheNextRun) {
  Lumeko::Tests::TempDir tmp{"lumeko-applog-cut"};
  const auto& dir = tmp.Path();
  auto* helper = ApplicationHelper::Instance();
  int run = 0;
  for (const char* before : {"[2024-01-01 00:00:00 Log] cut in the mid", "", "[2024-01-01 00:00:00 Log] whole\n\n"}) {
    SCOPED_TRACE(before);
    // Each case in a folder of its own, so the file is opened afresh as by a new run.
    const auto folder = dir / std::to_string(run++);
    std::filesystem::create_directories(folder);
    Lumeko::Tests::WriteFile(folder / "app.log", std::string_view(before));
    Engine::Application::SetPersistentDataPath(folder.string());
    helper->SetEnabled(false);
    helper->SetEnabled(true);
    Engine::Debug::Log("next run");
    Engine::Debug::Log("and again");
    std::string text = Lumeko::Tests::ReadFileText(folder / "app.log");
    std::string expected = before;
    if (!expected.empty() && expected.back() != '\n') expected += '\n';
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    std::regex entries(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Log\] next run\n\n\[[^\]]* Log\] and again\n\n)");
    EXPECT_TRUE(std::regex_match(text.substr(expected.size()), entries)) << text;
  }
  helper->SetEnabled(false);
}

TEST_F(ApplicationHelperTest, AppLogFailureIsDroppedQuietly) {
  Engine::Application::SetPersistentDataPath("/nonexistent-lumeko-dir/sub");
  ApplicationHelper::Instance();
  Engine::Debug::LogError("cannot be written");
  Engine::Debug::Log("nor this");
  EXPECT_EQ(CountLog(Engine::LogType::Error), 1u);  // the handler logged nothing of its own
}

TEST(ExecuteCommand, RunsWithoutShell) {
  EXPECT_EQ(ApplicationHelper::ExecuteCommand("echo a \"b c\" ;ls"), "a b c ;ls\n");
  EXPECT_EQ(ApplicationHelper::ExecuteCommand("pwd", "/tmp"), "/tmp\n");
  EXPECT_THROW(ApplicationHelper::ExecuteCommand("/no/such/program"), std::runtime_error);
  EXPECT_FALSE(ApplicationHelper::AddSceneToBuildSettings("x"));
}
