// Host callbacks through the host-callback object: handled in place, routed by action, relayed unchanged.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativePluginEventHandler.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "tests/GameEngine/Modules/Internal/NativeProtocal/Runtime/HostFixture.h"

using Lumeko::Modules::EventListener::CustomEventListener;
using Lumeko::Modules::EventListener::EventArg;
using Lumeko::Modules::EventListener::EventHandler;

namespace {

// Plays the host calling into the engine: a callback is sent by name, the main loop is drained,
// and the events that reach listeners are compared with the expected ones. Listen records each
// event as group/event=text in seen, so both the order of delivery and the exact text are checked.
// Some callbacks are relayed as events, U3D_NCI is routed by its JSON, and others are consumed by
// the handler without an event. The handler's splash state is static and is reset for each test.
class NativePluginEventHandlerTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on the
    // handler being there.
    ASSERT_NE(NativePluginEventHandler::Instance(), nullptr);
    NativePluginEventHandler::isRemoveSplash = false;
    NativePluginEventHandler::closeSplashAction = nullptr;
  }
  // Drains at once, so the effects can be checked as soon as this returns.
  void Send(const std::string& method, std::optional<std::string> text) {
    FakeHost::SendCallIn(method, std::move(text));
    Engine::Async::MainLoop::Instance().Drain();
  }
  void Listen(const std::string& group, const std::string& event) {
    // The listener captures this fixture; HostFixture's TearDown clears the listeners before the
    // fixture is destroyed. A missing argument is recorded as <null>, distinct from an empty text.
    CustomEventListener::AddEventListener(group, event, EventHandler::Make([this, group, event](const EventArg& a) {
      seen.push_back(group + "/" + event + "=" + a.value_or("<null>"));
    }));
  }
  std::vector<std::string> seen;
};

TEST_F(NativePluginEventHandlerTest, InstanceLivesUnderBootWithItsName) {
  auto* handler = NativePluginEventHandler::Instance();
  EXPECT_EQ(handler->gameObject()->name(), "NativePluginEventHandler");
  EXPECT_EQ(handler->transform()->parent()->gameObject()->name(), "Boot");
  // Call-ins find their receiver by name, so the object's name and the registered name have to
  // agree.
  EXPECT_TRUE(Engine::Android::CallIns::HasReceiver("NativePluginEventHandler"));
}

TEST_F(NativePluginEventHandlerTest, U3dNciRouting) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const std::string load = R"({"actionType":"CommonAction","action":"LoadGame"})";
  const std::string other = R"({"actionType":"CommonAction","action":"Pause"})";
  const std::string net = R"({"actionType":"CommonCallback","action":"NetState","params":"4G"})";
  const std::string empty = R"({"actionType":"CommonCallback","action":""})";
  const std::string missing = R"({"actionType":"CommonCallback"})";
  // LoadGame is special: it goes to CommonAction_GameStatus, first Local and then Global. Other
  // actions use actionType as the group and action as the event, so Pause arrives as
  // CommonAction/Pause. A CommonCallback whose action is empty or absent goes to CommonCallback in
  // both groups. Listeners get the whole JSON text, not just params. Without an actionType, or
  // without an object, no event is raised.
  const std::vector<Case> cases = {
      {load, {"Local/CommonAction_GameStatus=" + load, "Global/CommonAction_GameStatus=" + load}},
      {other, {"CommonAction/Pause=" + other}},
      {net, {"CommonCallback/NetState=" + net}},
      {empty, {"Local/CommonCallback=" + empty, "Global/CommonCallback=" + empty}},
      {missing, {"Local/CommonCallback=" + missing, "Global/CommonCallback=" + missing}},
      {R"({"action":"LoadGame"})", {}},
      {"[1,2]", {}},
      {"not json at all", {}},
  };
  for (const char* g : {"Local", "Global"}) {
    Listen(g, "CommonAction_GameStatus");
    Listen(g, "CommonCallback");
  }
  Listen("CommonAction", "Pause");
  Listen("CommonCallback", "NetState");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    seen.clear();
    log.clear();
    Send("U3D_NCI", c.text);
    EXPECT_EQ(seen, c.expected);
    // Text that can't be routed must leave a trace in the log, as a warning or an error; the log
    // was cleared for this row.
    if (c.expected.empty()) {
      EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const Engine::LogEntry& e) {
        return e.type == Engine::LogType::Warning || e.type == Engine::LogType::Error;
      }));
    }
  }
}

TEST_F(NativePluginEventHandlerTest, RelayedCallbacksPassTheirTextUnchanged) {
  for (const char* name : {"PLAY_MOVIE_CALLBACK", "BANNER_SHOW_STATE", "LoginStateChange", "PLAY_LOCAL_VIDEO_RESULT",
                           "WELCOME_ACTIVITY_CALLBACK", "REQUEST_PERMISSIONS_CALLBACK"}) {
    Listen("Local", name);
  }
  Listen("Local", "ON_FROM_COCOS_TO_UNITY");
  Send("BANNER_SHOW_STATE", "1");
  // Shows that the relay does not parse the text.
  Send("PLAY_MOVIE_CALLBACK", "w|h not json");
  // A callback sent without text reaches listeners as "", not as a missing argument.
  Send("LoginStateChange", std::nullopt);
  Send("ON_FROM_COCOS_TO_UNITY", std::nullopt);
  EXPECT_EQ(seen, (std::vector<std::string>{"Local/BANNER_SHOW_STATE=1", "Local/PLAY_MOVIE_CALLBACK=w|h not json",
                                            "Local/LoginStateChange=", "Local/ON_FROM_COCOS_TO_UNITY="}));
}

TEST_F(NativePluginEventHandlerTest, FoldScreenArgument) {
  // Exactly two parts are needed: one or three give a zero point, not the first values found. Two
  // parts that aren't numbers give no value, and then no event is raised, which is why seen holds
  // one entry below.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"1080|2400", R"({"x":1080,"y":2400})"},
      {"1080.5|2400", R"({"x":1080.5,"y":2400})"},
      {"1080", R"({"x":0,"y":0})"},
      {"1|2|3", R"({"x":0,"y":0})"},
      {"a|b", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(NativePluginEventHandler::FoldScreenArgument(text), expected) << text;
  Listen("Global", "FOLD_SCREEN_CHANGE");
  Send("FOLD_SCREEN_CHANGE", "1080|2400");
  Send("FOLD_SCREEN_CHANGE", "a|b");
  EXPECT_EQ(seen, (std::vector<std::string>{R"(Global/FOLD_SCREEN_CHANGE={"x":1080,"y":2400})"}));
}

TEST_F(NativePluginEventHandlerTest, HandledInPlace) {
  int closed = 0;
  NativePluginEventHandler::closeSplashAction = [&] { ++closed; };
  // While this flag is set, END_SPLASH neither runs the close action nor marks the splash as
  // removed. It belongs to App::Info; NativeAndroid has a separate flag of the same name.
  Lumeko::App::Info::SupportEngineProtocol = true;
  Send("END_SPLASH", std::nullopt);
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(NativePluginEventHandler::isRemoveSplash);
  Lumeko::App::Info::SupportEngineProtocol = false;
  Send("END_SPLASH", std::nullopt);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(NativePluginEventHandler::isRemoveSplash);

  std::string answer;
  Lumeko::Modules::Native::NativeAndroid::VERIFY_CALLBACK = [&](const std::string& t) { answer = t; };
  // Registered just to prove that the event does not also arrive here.
  Listen("Local", "VERIFY_CALLBACK");
  Send("VERIFY_CALLBACK", "passed");
  EXPECT_EQ(answer, "passed");
  EXPECT_TRUE(seen.empty());  // handled, not re-dispatched
}

TEST_F(NativePluginEventHandlerTest, FailureEndsOnlyThatCallback) {
  CustomEventListener::AddEventListener("BANNER_SHOW_STATE",
                                        EventHandler::Make([](const EventArg&) { throw std::runtime_error("broken"); }));
  Listen("Global", "BANNER_SHOW_STATE");
  Listen("Local", "LoginStateChange");
  // Both callbacks are queued before one drain, unlike with Send, so the second is delivered by
  // the same drain in which the first one throws.
  FakeHost::SendCallIn("BANNER_SHOW_STATE", "1");
  FakeHost::SendCallIn("LoginStateChange", "in");
  Engine::Async::MainLoop::Instance().Drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"Local/LoginStateChange=in"}));
  // The log must name the callback that failed as well as the exception's text.
  EXPECT_TRUE(Logged("BANNER_SHOW_STATE"));
  EXPECT_TRUE(Logged("broken"));
}

}  // namespace
