// Logger lines, level filtering and the factory registry.
#include <gtest/gtest.h>

#include <regex>

#include "GameEngine/Framework/Packages/Log/Runtime/LogImpl.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Lumeko::Log;

namespace {

// Checks what a logger writes to the engine log, which severities pass at a given level, and how
// loggers and factories are kept. The tests get loggers from LogManager, call them, and read the
// result through the fixture's Log after emptying it with ClearLog where counts matter. The
// manager's level and its registered factory are global, so they are put back after use.
class LogFixture : public Lumeko::Testing::EngineFixture {
 protected:
  // Runs after a failed test too, so a level left at OFF cannot silence the next one; the base
  // teardown follows.
  void TearDown() override {
    LogManager::Default().SetLevel(Level::ALL);
    EngineFixture::TearDown();
  }
};

// A second factory type whose null loggers are not used; only which instance is registered counts.
struct OtherFactory : ILogFactory {
  std::shared_ptr<ILog> GetTypeLogger(std::string_view) override { return nullptr; }
  std::shared_ptr<ILog> GetLogger(std::string_view) override { return nullptr; }
};

}  // namespace

TEST_F(LogFixture, LineFormatAndEngineKinds) {
  auto log = LogManager::GetTypeLogger("Lumeko.Tests.Sample");
  log->Info("hello");
  log->Warn("careful");
  log->Error("broken", std::runtime_error("disk"));
  log->FatalFormat("{0} of {1}", 3, "four");
  auto entries = Log();
  ASSERT_EQ(entries.size(), 4u);
  // The dots and brackets are escaped to match literally, and the name is the part after the last
  // dot of Lumeko.Tests.Sample.
  std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] Sample - hello)");
  EXPECT_TRUE(std::regex_match(entries[0].message, line)) << entries[0].message;
  EXPECT_EQ(entries[0].type, Engine::LogType::Log);
  EXPECT_EQ(entries[1].type, Engine::LogType::Warning);
  EXPECT_NE(entries[2].message.find("[ERROR] Sample - broken Exception:std::runtime_error: disk"), std::string::npos);
  EXPECT_EQ(entries[2].type, Engine::LogType::Error);
  EXPECT_NE(entries[3].message.find("[FATAL] Sample - 3 of four"), std::string::npos);
  // The engine kind is Error for both Error and Fatal lines.
  EXPECT_EQ(entries[3].type, Engine::LogType::Error);
}

TEST_F(LogFixture, LevelFiltering) {
  struct Case {
    Level level;
    bool debug, info, warn, error, fatal;
  };
  // Reading down the rows, the calls let through shrink from the least severe up: INFO drops
  // Debug, FATAL keeps only Fatal, OFF drops that too.
  const Case cases[] = {
      {Level::ALL, true, true, true, true, true},      {Level::DEBUG, true, true, true, true, true},
      {Level::INFO, false, true, true, true, true},    {Level::WARN, false, false, true, true, true},
      {Level::ERROR, false, false, false, true, true}, {Level::FATAL, false, false, false, false, true},
      {Level::OFF, false, false, false, false, false},
  };
  auto log = LogManager::GetLogger("filter");
  for (const auto& c : cases) {
    LogManager::Default().SetLevel(c.level);
    // Without this, the counts of earlier levels would add up.
    ClearLog();
    log->Debug("d");
    log->Info("i");
    log->Warn("w");
    log->Error("e");
    log->Fatal("f");
    // Each true flag counts as 1, so the ERROR row expects 0 + 0 + 0 + 1 + 1 = 2 lines.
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
  // Equal short names on unequal objects: two types called Same in different namespaces do not
  // share a logger.
  EXPECT_EQ(std::static_pointer_cast<LogImpl>(a)->Name(), std::static_pointer_cast<LogImpl>(b)->Name());
  // The placeholder index starts at 0, so {1} asks for a second argument that was not given.
  EXPECT_THROW(a->InfoFormat("{1}", "only one"), Engine::Text::FormatException);

  auto f = std::make_shared<OtherFactory>();
  LogManager::Registry(f);
  // Repeating the call with the same object is harmless; the throw is kept for a different
  // factory.
  LogManager::Registry(f);
  try {
    LogManager::Registry(std::make_shared<OtherFactory>());
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Don't register log factory many times");
  }
  // Undoes the registration, so that other tests can register their own factory.
  LogManager::ResetRegistryForTests();
}
