// Host-class lookup, typed static calls, call-in delivery and manifest meta-data.
#include <gtest/gtest.h>

#include "Platform/Android/CallIns.h"
#include "Platform/Android/HostBridge.h"
#include "Platform/Android/HostClass.h"
#include "Platform/Android/ManifestMetaData.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"
#include "tests/Support/FakeHost/FakeHost.h"

using namespace Engine::Android;
using Engine::Android::Testing::FakeHost;

namespace {

// Runs the Android bridge against a fake host that a test installs when it needs one, so the first
// checks of some tests see a process with no host at all. Calls out go through a class handle and
// are recorded by the fake. Calls in are queued on the main loop and reach their receiver only
// when the test drains it. The main loop, the debug sink and the fake host are process-wide, so
// SetUp rebinds and resets the first two, and TearDown removes the host and the sink.
class HostBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Makes the test's own thread the main one; the worker-thread test checks this from inside its
    // receiver.
    Engine::Async::MainLoop::Instance().BindToCurrentThread();
    Engine::Async::MainLoop::Instance().Reset();
    // The lambda holds `this`, so the sink must be gone before the fixture is; TearDown sees to
    // it.
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { log.push_back(e); });
  }
  void TearDown() override {
    FakeHost::Uninstall();
    Engine::Debug::SetSink(nullptr);
  }
  // Filled by the sink in arrival order. Tests read it by index, so they clear it before the part
  // they check.
  std::vector<Engine::LogEntry> log;
};

TEST_F(HostBridgeTest, LookupNeedsHostAndClass) {
  EXPECT_FALSE(HostBridge::IsHostPresent());
  EXPECT_FALSE(HostClass::Find(FakeHost::kPlatformSystem));
  auto host = FakeHost::Install();
  EXPECT_TRUE(HostBridge::IsHostPresent());
  EXPECT_TRUE(HostClass::Find(FakeHost::kPlatformSystem));
  EXPECT_FALSE(HostClass::Find("com.example.Missing"));
  // The same name was found two steps earlier, so a past success must not keep answering once the
  // class is gone.
  host->RemoveClass(FakeHost::kPlatformSystem);
  EXPECT_FALSE(HostClass::Find(FakeHost::kPlatformSystem));
}

TEST_F(HostBridgeTest, TypedCallsPassArgumentsAndConvertResults) {
  auto host = FakeHost::Install();
  // Dereferenced without a check, which holds only because the host was installed on the line
  // before.
  auto cls = *HostClass::Find(FakeHost::kGamePersistHelper);
  // Answers are set per class and method, not per argument list: getFloatForKey is called below
  // with no arguments and still gets its 1.5.
  host->SetResult(FakeHost::kGamePersistHelper, "getIntegerForKey", 42);
  host->SetResult(FakeHost::kGamePersistHelper, "getStringForKey", std::string("v"));
  host->SetResult(FakeHost::kGamePersistHelper, "getFloatForKey", 1.5f);

  EXPECT_EQ(cls.CallStatic<int>("getIntegerForKey", {std::string("k"), 7}), 42);
  EXPECT_EQ(cls.CallStatic<std::string>("getStringForKey", {std::string("k"), std::string("d")}), "v");
  EXPECT_EQ(cls.CallStatic<double>("getFloatForKey"), 1.5);  // float answer read as double
  EXPECT_EQ(cls.CallStatic<std::string>("unknown"), std::nullopt);  // host's null text
  EXPECT_FALSE(cls.CallStatic<bool>("unknown"));
  cls.CallStatic("setBool", {std::string("k"), true, 2.5, 0.5f});

  auto calls = host->Calls();
  // Three answered calls, two to "unknown" and setBool make 6, so calls without a set answer are
  // recorded too. ASSERT stops here on a shorter list, since index 5 is read below.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].className, FakeHost::kGamePersistHelper);
  EXPECT_EQ(calls[0].args, (std::vector<HostValue>{std::string("k"), 7}));
  EXPECT_EQ(calls[5].args, (std::vector<HostValue>{std::string("k"), true, 2.5, 0.5f}));

  // A failure inside the host surfaces as an exception, unlike the unknown method above, which
  // just gives no value.
  host->Throw(FakeHost::kGamePersistHelper, "boom", "host failure");
  EXPECT_THROW(cls.CallStatic("boom"), HostCallException);
}

TEST_F(HostBridgeTest, CallInsArriveOnTheMainLoopInOrder) {
  std::vector<std::string> seen;
  // `reg` has to stay in scope: the registration ends with it.
  auto reg = CallIns::Register("Receiver", [&](const std::string& m, const std::optional<std::string>& t) {
    if (m == "Throwing") throw std::runtime_error("receiver failed");
    if (m == "Unknown") return false;
    seen.push_back(m + ":" + t.value_or("<none>"));
    return true;
  });
  CallIns::Send("Receiver", "A", "1");
  CallIns::Send("Receiver", "Throwing", "x");
  CallIns::Send("Receiver", "B");
  EXPECT_TRUE(seen.empty());  // never inside Send
  // The count is 3, not 2: the delivery whose receiver threw is counted, and "B" behind it still
  // arrives.
  EXPECT_EQ(Engine::Async::MainLoop::Instance().Drain(), 3u);
  EXPECT_EQ(seen, (std::vector<std::string>{"A:1", "B:<none>"}));

  // Leaves only the entries of the next two sends, so the indexes below are fixed.
  log.clear();
  // Here the receiver exists but returns false for the method; the next line names a receiver that
  // isn't registered. Each gives one log entry, in the order sent.
  CallIns::Send("Receiver", "Unknown", "");
  CallIns::Send("Nobody", "A", "");
  Engine::Async::MainLoop::Instance().Drain();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].type, Engine::LogType::Warning);
  EXPECT_NE(log[1].message.find("Nobody"), std::string::npos);
}

TEST_F(HostBridgeTest, CallInsFromWorkerThreadsAreDeliveredOnDrain) {
  // A plain int is enough, because the receiver runs inside Drain on this thread and not on the
  // sender's.
  int count = 0;
  auto reg = CallIns::Register("Receiver", [&](const std::string&, const std::optional<std::string>&) {
    EXPECT_TRUE(Engine::Async::MainLoop::Instance().IsMainThread());
    ++count;
    return true;
  });
  std::thread t([] {
    for (int i = 0; i < 50; ++i) CallIns::Send("Receiver", "M", std::to_string(i));
  });
  // Join first: a Drain that ran earlier could miss messages the thread had yet to queue.
  t.join();
  Engine::Async::MainLoop::Instance().Drain();
  EXPECT_EQ(count, 50);
}

TEST_F(HostBridgeTest, LaterRegistrationTakesOverUntilItEnds) {
  std::string who;
  auto first = CallIns::Register("R", [&](const std::string&, const std::optional<std::string>&) {
    who = "first";
    return true;
  });
  {
    auto second = CallIns::Register("R", [&](const std::string&, const std::optional<std::string>&) {
      who = "second";
      return true;
    });
    CallIns::Send("R", "M");
    // Receivers run at the drain, so it must happen while `second` is still in scope.
    Engine::Async::MainLoop::Instance().Drain();
    EXPECT_EQ(who, "second");
  }
  // The first registration was only covered, not replaced, and gets the calls again once the inner
  // scope closes.
  CallIns::Send("R", "M");
  Engine::Async::MainLoop::Instance().Drain();
  EXPECT_EQ(who, "first");
}

TEST_F(HostBridgeTest, ManifestMetaDataReadsTypedEntries) {
  EXPECT_THROW(ManifestMetaData::Load(), HostCallException);
  auto host = FakeHost::Install();
  host->SetMetaData(std::map<std::string, HostValue>{{"b", true}, {"i", 3}, {"f", 0.25f}, {"s", std::string("x")}});
  auto md = ManifestMetaData::Load();
  EXPECT_TRUE(md->getBoolean("b", false));
  EXPECT_EQ(md->getInt("i", 0), 3);
  EXPECT_EQ(md->getFloat("f", 0), 0.25f);
  // An int entry widens to float, 3 to 3.0, whereas the string entry read as an int below falls
  // back to the default.
  EXPECT_EQ(md->getFloat("i", 0), 3.0f);
  EXPECT_EQ(md->getString("s", "d"), "x");
  EXPECT_EQ(md->getInt("s", 9), 9);  // another kind: the default
  EXPECT_EQ(md->getString("missing", "d"), "d");
  // No meta-data at all makes Load throw rather than return an empty set.
  host->SetMetaData(std::nullopt);
  EXPECT_THROW(ManifestMetaData::Load(), HostCallException);
}

}  // namespace
