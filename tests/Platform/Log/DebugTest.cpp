// The engine log: the log-message event under many threads, failing and re-entrant handlers, entry kinds.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Log/Debug.h"

namespace Engine {
namespace {

struct Seen {
  std::string message;
  std::string stackTrace;
  LogType type;
  // The thread the handler ran on, compared later with the thread that logged.
  std::thread::id thread;
};

class DebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetSink([this](const LogEntry& e) {
      std::lock_guard lock(mutex_);
      sunk_.push_back(e);
    });
  }
  void TearDown() override {
    // The handlers refer to locals of the test body, which no longer exist at this point, so
    // nothing may log before they are removed. The ids come from AddHandler; a handler registered
    // directly must be removed by its test.
    for (auto id : handlers_) Debug::RemoveLogMessageReceived(id);
    Debug::SetSink({});
  }
  void AddHandler(Debug::Handler h) { handlers_.push_back(Debug::AddLogMessageReceived(std::move(h))); }
  // Returns a copy made under the lock, so a test can go through the entries without holding it.
  std::vector<LogEntry> Sunk() {
    std::lock_guard lock(mutex_);
    return sunk_;
  }

  std::vector<std::uint64_t> handlers_;
  std::mutex mutex_;
  std::vector<LogEntry> sunk_;
};

TEST_F(DebugTest, EventFromManyThreadsLosesNothingAndRunsOnTheLoggingThread) {
  std::mutex m;
  std::vector<Seen> seen;
  AddHandler([&](const std::string& msg, const std::string& st, LogType type) {
    // Handlers run on the logging threads, so several can be in here at once.
    std::lock_guard lock(m);
    seen.push_back({msg, st, type, std::this_thread::get_id()});
  });
  constexpr int kThreads = 8, kPerThread = 400;
  std::map<std::thread::id, int> threadIndex;
  std::mutex im;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      {
        std::lock_guard lock(im);
        threadIndex[std::this_thread::get_id()] = t;
      }
      // Long enough messages that interleaved writes would show as torn text.
      const std::string pad(200, static_cast<char>('a' + t));
      for (int i = 0; i < kPerThread; ++i) {
        std::string msg = "t" + std::to_string(t) + "-" + std::to_string(i) + "-" + pad;
        if (i % 2) Debug::Log(msg); else Debug::LogWarning(msg);
      }
    });
  }
  // After the joins seen and threadIndex can be read without their locks. Joining only once all
  // threads have been created also keeps their ids distinct, as an id may be reused after its
  // thread is joined.
  for (auto& th : threads) th.join();

  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kPerThread));
  ASSERT_EQ(Sunk().size(), seen.size());
  // One counter per message. The total of 8 * 400 = 3200 alone would not notice one message lost
  // and another delivered twice.
  std::vector<std::vector<int>> count(kThreads, std::vector<int>(kPerThread));
  for (const Seen& s : seen) {
    int t = 0, i = 0;
    char pad = 0;
    // "t3-17-ddd..." gives t = 3, i = 17 and pad = 'd'. The assertion must come before t and i are
    // used as indexes.
    ASSERT_EQ(std::sscanf(s.message.c_str(), "t%d-%d-%c", &t, &i, &pad), 3) << s.message;
    ASSERT_EQ(threadIndex.at(s.thread), t) << "handler ran on another thread than the logger";
    EXPECT_EQ(s.message, "t" + std::to_string(t) + "-" + std::to_string(i) + "-" +
                             std::string(200, static_cast<char>('a' + t)));
    // Odd numbers were sent with Log and even ones with LogWarning, so the type must have
    // travelled with its own message.
    EXPECT_EQ(s.type, i % 2 ? LogType::Log : LogType::Warning);
    ++count[t][i];
  }
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(count[t][i], 1) << t << "/" << i;
}

TEST_F(DebugTest, ThrowingHandlerStopsNoOtherAndReentrantLoggingDoesNotRecurse) {
  int before = 0, after = 0, inner = 0;
  // Registered before and after the throwing handler, the two counters show that neither neighbour
  // misses a message.
  AddHandler([&](const std::string&, const std::string&, LogType) { ++before; });
  AddHandler([&](const std::string& msg, const std::string&, LogType) {
    if (msg == "outer") {
      Debug::LogError("logged from a handler");  // reaches the sink, not the handlers again
      throw std::runtime_error("handler broke");
    }
    // Counts messages other than "outer". It would rise if the nested error were handed to the
    // handlers.
    ++inner;
  });
  AddHandler([&](const std::string&, const std::string&, LogType) { ++after; });

  Debug::Log("outer");
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(inner, 0);

  auto sunk = Sunk();
  // The sink gets "outer" before the handlers run, then the nested error, then the report of the
  // exception that left the handler. That report skips the handlers too, or before would already
  // be 2.
  ASSERT_EQ(sunk.size(), 3u);
  EXPECT_EQ(sunk[0].message, "outer");
  EXPECT_EQ(sunk[1].message, "logged from a handler");
  EXPECT_EQ(sunk[2].type, LogType::Exception);
  EXPECT_NE(sunk[2].message.find("handler broke"), std::string::npos);

  Debug::Log("next");  // the broken handler stays registered and the dispatch depth is restored
  EXPECT_EQ(before, 2);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(after, 2);
}

TEST_F(DebugTest, EntryKindsCarryTheirStackTraces) {
  struct Case {
    const char* name;
    std::function<void()> log;
    LogType type;
    // Whether a stack trace must be present. Plain logs and warnings carry none.
    bool trace;
    std::string message;
  };
  const Case cases[] = {
      {"log", [] { Debug::Log("plain"); }, LogType::Log, false, "plain"},
      {"warning", [] { Debug::LogWarning("careful"); }, LogType::Warning, false, "careful"},
      {"error", [] { Debug::LogError("bad"); }, LogType::Error, true, "bad"},
      {"exception", [] { Debug::LogException(std::runtime_error("thrown")); }, LogType::Exception, true, "thrown"},
      {"exception ptr", [] { Debug::LogException(std::make_exception_ptr(std::logic_error("held"))); },
       LogType::Exception, true, "held"},
      {"write keeps a given trace", [] { Debug::Write(LogType::Error, "w", "at here"); }, LogType::Error, true, "w"},
  };
  std::vector<Seen> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    // seen needs no lock here, because the handler runs on the thread that logs, which is this
    // one. The thread field is left at its default.
    auto id = Debug::AddLogMessageReceived(
        [&](const std::string& m, const std::string& st, LogType t) { seen.push_back({m, st, t, {}}); });
    c.log();
    // Removed before the assertions: a failed ASSERT returns from the test, and the handler would
    // be left with a reference to the destroyed seen.
    Debug::RemoveLogMessageReceived(id);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, c.message);
    EXPECT_EQ(seen[0].type, c.type);
    EXPECT_EQ(!seen[0].stackTrace.empty(), c.trace);
  }
  seen.clear();
  Debug::Log("after removal");
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace Engine
