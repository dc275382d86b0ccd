// The agent's command event: who hears a raise, when, and from which thread.
#include <gmock/gmock.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Async/MainLoop.h"
#include "Platform/Automation/AutomationAgent.h"
#include "Platform/Core/GameObject.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Automation::AutomationAgent;
using ::testing::ElementsAre;

// Raises commands on an agent and checks what its listeners record. On the main thread the
// listeners run inside RaiseCommand; from another thread the raise is posted and runs when the
// main loop next turns, which the test does with Frames. The return value tells whether there was
// a listener, not whether one succeeded.
class AutomationAgentTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    agent_ = &Engine::GameObject::Create("Agent").AddComponent<AutomationAgent>();
  }
  // Records every command as "group|button|arg" ("-" for no arg).
  std::uint64_t Record(std::vector<std::string>& into) {
    // The listener keeps a reference to into, so the vector must live for as long as commands can
    // still be raised.
    return agent_->AddCommandReceived([&into](const std::string& g, const std::string& b, const std::optional<std::string>& a) {
      into.push_back(g + "|" + b + "|" + a.value_or("-"));
    });
  }
  // Not owned: the game object holds the component, and the pointer dangles once that object is
  // destroyed.
  AutomationAgent* agent_ = nullptr;
};

TEST_F(AutomationAgentTest, ARaiseOnTheMainThreadReachesEveryListenerAtOnce) {
  std::vector<std::string> first, second;
  EXPECT_FALSE(agent_->RaiseCommand("ui", "ok", std::nullopt));  // nobody listens: nothing raised
  auto id = Record(first);
  Record(second);
  EXPECT_TRUE(agent_->RaiseCommand("ui", "ok", std::nullopt));
  EXPECT_TRUE(agent_->RaiseCommand("ui", "ok", "3"));
  EXPECT_THAT(first, ElementsAre("ui|ok|-", "ui|ok|3"));
  EXPECT_EQ(second, first);

  agent_->RemoveCommandReceived(id);
  agent_->RaiseCommand("a", "b", std::nullopt);
  // Only the removed listener stays at two entries; the other one hears the third raise.
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 3u);
  // A null handler is not registered, and 0 is the id that says so.
  EXPECT_EQ(agent_->AddCommandReceived(nullptr), 0u);
}

TEST_F(AutomationAgentTest, AFailingListenerIsLoggedAndTheOthersStillHear) {
  std::vector<std::string> seen;
  // Added ahead of the recorder, so the throw has a listener after it to spoil.
  agent_->AddCommandReceived([](const std::string&, const std::string&, const std::optional<std::string>&) {
    throw std::runtime_error("listener broken");
  });
  Record(seen);
  EXPECT_TRUE(agent_->RaiseCommand("ui", "ok", std::nullopt));
  EXPECT_THAT(seen, ElementsAre("ui|ok|-"));
  EXPECT_EQ(CountLog(Engine::LogType::Exception, "listener broken"), 1u);
}

TEST_F(AutomationAgentTest, ARaiseFromAnotherThreadRunsOnTheMainLoop) {
  std::vector<std::string> seen;
  std::vector<bool> onMain;
  agent_->AddCommandReceived([&](const std::string& g, const std::string& b, const std::optional<std::string>& a) {
    seen.push_back(g + "|" + b + "|" + a.value_or("-"));
    onMain.push_back(Engine::Async::MainLoop::Instance().IsMainThread());
  });
  bool answered = false;
  // Joined at once, so the plain bool is read only after the thread has written it.
  std::thread([&] { answered = agent_->RaiseCommand("ui", "ok", "x"); }).join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(seen.empty());  // not in place on the driver's thread
  Frames(1);
  EXPECT_THAT(seen, ElementsAre("ui|ok|x"));
  EXPECT_THAT(onMain, ElementsAre(true));

  // An agent destroyed before the post runs hears nothing, and nothing touches its memory.
  std::thread([&] { agent_->RaiseCommand("ui", "late", std::nullopt); }).join();
  // The post is still queued here, since no frame has run after the raise.
  Engine::Object::DestroyImmediate(agent_->gameObject());
  Frames(2);
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace Lumeko::Testing
