// The event bus: order of handlers and groups, identity-based removal, changes during dispatch.
#include <gtest/gtest.h>

#include <stdexcept>

#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"

using namespace Lumeko::Modules::EventListener;

namespace {

// Checks the event bus by registering handlers that append to one shared list and comparing that
// list with the expected order of calls. The bus is static, so it is emptied before and after each
// test. The second clearing matters because recorders capture the fixture and must not stay
// registered once it is gone. An event is looked up in the local group and then the global one, or
// in a single named group when a dispatch names it.
class CustomEventListenerTest : public ::testing::Test {
 protected:
  void SetUp() override { CustomEventListener::ClearAll(); }
  void TearDown() override { CustomEventListener::ClearAll(); }

  // A null argument is recorded as <null>, which keeps it apart from an empty string. Keep the
  // returned handler if it is to be removed later: removal goes by identity, and the tag plays no
  // part in it.
  EventHandler Recorder(const std::string& tag) {
    return EventHandler::Make([this, tag](const EventArg& a) { calls.push_back(tag + "=" + a.value_or("<null>")); });
  }
  std::vector<std::string> calls;
};

TEST_F(CustomEventListenerTest, LocalHandlersRunBeforeGlobalInOrderAdded) {
  auto g1 = Recorder("g1"), l1 = Recorder("l1"), l2 = Recorder("l2"), other = Recorder("other");
  // The global handler is registered first on purpose: it still runs last, so the order comes from
  // the group before the time of adding. Leaving out the flag means local, the same as false.
  CustomEventListener::AddEventListener("E", g1, true);
  CustomEventListener::AddEventListener("E", l1);
  CustomEventListener::AddEventListener("E", l2, false);
  CustomEventListener::AddEventListener("CommonCallback", "E", other);
  CustomEventListener::DispatchEvent("E", "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"l1=x", "l2=x", "g1=x"}));

  calls.clear();
  // The explicit nullopt selects the form with a group. With two strings, the call would mean an
  // event named CommonCallback with the argument E.
  CustomEventListener::DispatchEvent("CommonCallback", "E", std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"other=<null>"}));
  CustomEventListener::DispatchEvent("Missing", "E", "y");  // absent group: nothing
  CustomEventListener::DispatchEvent("Nothing");
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CustomEventListenerTest, DuplicatesRunTwiceAndOneRemovalDropsBoth) {
  auto h = Recorder("h");
  CustomEventListener::AddEventListener("E", h);
  CustomEventListener::AddEventListener("E", h);
  CustomEventListener::DispatchEvent("E");
  EXPECT_EQ(calls.size(), 2u);
  // One removal drops every entry equal to h, and an event left without handlers no longer counts
  // as having a listener.
  CustomEventListener::RemoveEventListener("E", h);
  EXPECT_FALSE(CustomEventListener::HasEventListener("E"));
}

TEST_F(CustomEventListenerTest, RemovalComparesTargetAndFunction) {
  auto kept = Recorder("kept");
  auto removed = Recorder("removed");
  int target = 0;
  int lambdaCalls = 0;
  // Two callables of the same identity (as the Lua binding gives for one function) are equal.
  EventHandler luaLike(&target, 7, [&](const EventArg&) { ++lambdaCalls; });
  // It shares the target address and the number 7 with luaLike but has a different callable.
  // Removing it must drop luaLike, which is why lambdaCalls stays 0 below.
  EventHandler sameIdentity(&target, 7, [](const EventArg&) {});
  CustomEventListener::AddEventListener("E", kept);
  CustomEventListener::AddEventListener("E", removed);
  CustomEventListener::AddEventListener("E", luaLike);
  CustomEventListener::RemoveEventListener("E", removed);
  CustomEventListener::RemoveEventListener("E", sameIdentity);
  // A handler that matches nothing leaves the list as it was, so kept still runs.
  CustomEventListener::RemoveEventListener("E", Recorder("never added"));
  CustomEventListener::DispatchEvent("E");
  EXPECT_EQ(calls, (std::vector<std::string>{"kept=<null>"}));
  EXPECT_EQ(lambdaCalls, 0);

  CustomEventListener::AddEventListener("E", EventHandler{});  // null: not stored
  CustomEventListener::RemoveEventListener("E");              // null: the whole entry goes
  EXPECT_FALSE(CustomEventListener::HasEventListener("E"));
}

TEST_F(CustomEventListenerTest, HasEventListenerConsultsLocalAndGlobalOnly) {
  auto h = Recorder("h");
  CustomEventListener::AddEventListener("CommonCallback", "NetState", h);
  // The handler exists in a named group, but the query does not look there. Registering the same
  // handler as global is what turns the answer to true.
  EXPECT_FALSE(CustomEventListener::HasEventListener("NetState"));
  CustomEventListener::AddEventListener("NetState", h, true);
  EXPECT_TRUE(CustomEventListener::HasEventListener("NetState"));
}

TEST_F(CustomEventListenerTest, ChangesDuringDispatchCountFromTheNextDispatch) {
  // Declared before it is assigned, because the lambda needs the finished handler in order to
  // remove itself. It is captured by reference, so it must outlive the dispatches.
  EventHandler self;
  auto late = Recorder("late");
  self = EventHandler::Make([&](const EventArg&) {
    calls.push_back("self");
    CustomEventListener::RemoveEventListener("E", self);
    CustomEventListener::AddEventListener("E", late);
  });
  auto after = Recorder("after");
  CustomEventListener::AddEventListener("E", self);
  CustomEventListener::AddEventListener("E", after);
  CustomEventListener::DispatchEvent("E", "1");
  // The running dispatch keeps the list it started with: self removes itself without causing after
  // to be skipped, and late, though already added, does not run yet. The second dispatch then sees
  // after followed by late.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "after=1"}));
  calls.clear();
  CustomEventListener::DispatchEvent("E", "2");
  EXPECT_EQ(calls, (std::vector<std::string>{"after=2", "late=2"}));
}

TEST_F(CustomEventListenerTest, LocalHandlerChangingGlobalAppliesToTheSameDispatch) {
  auto global = Recorder("global");
  // The global group is read only once the local handlers are done, so a handler added there by a
  // local one still runs in the same dispatch. The rule that changes wait for the next dispatch
  // holds within one group.
  auto adder = EventHandler::Make([&](const EventArg&) { CustomEventListener::AddEventListener("E", global, true); });
  CustomEventListener::AddEventListener("E", adder);
  CustomEventListener::DispatchEvent("E", "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"global=x"}));
}

TEST_F(CustomEventListenerTest, NestedDispatchRunsToCompletionFirst) {
  auto inner = Recorder("inner");
  auto outer = EventHandler::Make([&](const EventArg&) {
    calls.push_back("outer-start");
    // Dispatch is synchronous: the inner handlers finish before this call returns, so nothing is
    // queued until the outer event ends.
    CustomEventListener::DispatchEvent("Inner", "i");
    calls.push_back("outer-end");
  });
  CustomEventListener::AddEventListener("Inner", inner);
  CustomEventListener::AddEventListener("Outer", outer);
  CustomEventListener::DispatchEvent("Outer");
  EXPECT_EQ(calls, (std::vector<std::string>{"outer-start", "inner=i", "outer-end"}));
}

TEST_F(CustomEventListenerTest, FailureStopsLaterHandlersAndGlobalGroup) {
  auto thrower = EventHandler::Make([](const EventArg&) { throw std::runtime_error("handler failed"); });
  CustomEventListener::AddEventListener("E", thrower);
  CustomEventListener::AddEventListener("E", Recorder("local-after"));
  CustomEventListener::AddEventListener("E", Recorder("global"), true);
  // The exception reaches the caller of DispatchEvent and ends the whole dispatch, so neither the
  // next local handler nor the global group runs.
  EXPECT_THROW(CustomEventListener::DispatchEvent("E"), std::runtime_error);
  EXPECT_TRUE(calls.empty());
  CustomEventListener::RemoveEventListener("E", thrower);  // the bus stays consistent
  // With the thrower gone, both remaining handlers run, which shows that the aborted dispatch lost
  // no registrations.
  CustomEventListener::DispatchEvent("E");
  EXPECT_EQ(calls, (std::vector<std::string>{"local-after=<null>", "global=<null>"}));
}

TEST_F(CustomEventListenerTest, ClearKeepsGlobalClearAllDropsEverything) {
  CustomEventListener::AddEventListener("E", Recorder("local"));
  CustomEventListener::AddEventListener("E", Recorder("global"), true);
  CustomEventListener::AddEventListener("G", "E", Recorder("named"));
  // Without an argument, Clear drops just the local group; handlers in the global and the named
  // group stay.
  CustomEventListener::Clear();
  CustomEventListener::DispatchEvent("E");
  CustomEventListener::DispatchEvent("G", "E", "n");
  EXPECT_EQ(calls, (std::vector<std::string>{"global=<null>", "named=n"}));
  calls.clear();
  // Passing true drops the global and named groups as well, so both dispatches below find nothing
  // to call.
  CustomEventListener::Clear(true);
  CustomEventListener::DispatchEvent("E");
  CustomEventListener::DispatchEvent("G", "E", "n");
  EXPECT_TRUE(calls.empty());
  CustomEventListener::AddEventListener("G", "E", Recorder("again"));  // the group is made anew
  CustomEventListener::DispatchEvent("G", "E", "n");
  EXPECT_EQ(calls, (std::vector<std::string>{"again=n"}));
}

}  // namespace
