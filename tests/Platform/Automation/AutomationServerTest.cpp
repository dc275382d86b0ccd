// The agent's request server through a python3 stdlib client on loopback: framing, the JSON-RPC errors,
// notifications, "SendCommand" and the listening address.
#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Async/MainLoop.h"
#include "Platform/Automation/AutomationAgent.h"
#include "Platform/Automation/AutomationServer.h"
#include "Platform/Core/GameObject.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Automation::AutomationAgent;
using Engine::Automation::AutomationServer;
using ::testing::ElementsAre;

// Sends JSON-RPC frames to an agent's server from a python3 client process and compares the
// printed replies as text. The server answers a command only when the main loop runs, so Client
// keeps draining the loop on the test's thread while the process waits on another. A listener
// added in SetUp records each command, which lets the tests check both the reply and its effect.
// Quote makes each step a single shell argument.
std::string Quote(const std::string& s) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class AutomationServerTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    agent_ = &Engine::GameObject::Create("Agent").AddComponent<AutomationAgent>();
    agent_->AddCommandReceived([this](const std::string& g, const std::string& b, const std::optional<std::string>& a) {
      // A missing arg is written as "<null>" so it can be told from an empty text.
      commands_.push_back(g + "|" + b + "|" + a.value_or("<null>"));
    });
  }

  // Runs the client with `steps` against `port` while the main loop turns; its output lines.
  std::vector<std::string> Client(std::uint16_t port, const std::vector<std::string>& steps) {
    std::string cmd = "python3 " + Lumeko::Tests::SourcePath("tests/Platform/Automation/rpc_client.py").string() + " " +
                      std::to_string(port);
    for (const auto& s : steps) cmd += " " + Quote(s);
    // The client blocks until it is answered, and the answer needs this thread to drain the loop.
    // Running the command here directly would leave each waiting for the other.
    auto run = std::async(std::launch::async, [cmd] { return Lumeko::Tests::RunCommand(cmd); });
    while (run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) Engine::Async::MainLoop::Instance().Drain();
    auto result = run.get();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < result.out.size()) {
      auto end = result.out.find('\n', start);
      // Output that does not end in a newline still yields its last line; empty output yields
      // none.
      if (end == std::string::npos) end = result.out.size();
      lines.push_back(result.out.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  AutomationAgent* agent_ = nullptr;
  std::vector<std::string> commands_;
};

// The first element of params has to be an array. Its nulls are dropped, then the first two values
// are group and button and a third is the arg. So [null, "ok"] leaves a single value: the reply is
// result false, not an error, and no command is raised.
TEST_F(AutomationServerTest, SendCommandCases) {
  // Port 0 lets the system pick a free one, which ServerPort then reports.
  agent_->StartServer("127.0.0.1", 0);
  ASSERT_NE(agent_->ServerPort(), 0);
  struct Case {
    const char* params;
    const char* result;
    const char* command;  // what the listeners heard, or "" for nothing
  } cases[] = {
      {R"([["ui", "ok"]])", "true", "ui|ok|<null>"},
      {R"([["ui", "ok", "7"]])", "true", "ui|ok|7"},
      {R"([["ui", "ok", "a", "b"]])", "true", "ui|ok|a"},  // beyond the third: ignored
      {R"([[null, "ui", null, "ok"]])", "true", "ui|ok|<null>"},
      {R"([["ui", 3, {"k": [1, true]}]])", "true", R"(ui|3|{"k":[1,true]})"},  // non-texts as JSON text
      {R"([["ui", false]])", "true", "ui|false|<null>"},
      {R"([["ui"]])", "false", ""},
      {R"([[null, "ok"]])", "false", ""},
      {R"(["ui"])", "false", ""},
      {R"([])", "false", ""},
      {R"({"a": 1})", "false", ""},
  };
  for (const auto& c : cases) {
    commands_.clear();
    std::string request = std::string(R"({"jsonrpc": "2.0", "id": 4, "method": "SendCommand", "params": )") + c.params + "}";
    auto lines = Client(agent_->ServerPort(), {request});
    ASSERT_EQ(lines.size(), 1u) << c.params;
    // Compared as text, so the order of keys and the lack of spaces are part of what is checked.
    EXPECT_EQ(lines[0], std::string(R"({"id":4,"jsonrpc":"2.0","result":)") + c.result + "}") << c.params;
    if (*c.command) {
      EXPECT_THAT(commands_, ElementsAre(c.command)) << c.params;
    } else {
      EXPECT_TRUE(commands_.empty()) << c.params;
    }
  }
}

TEST_F(AutomationServerTest, ProtocolErrorsAndNotifications) {
  agent_->StartServer("127.0.0.1", 0);
  struct Case {
    const char* why;
    std::string frame;
    std::string reply;
  } cases[] = {
      {"no JSON", "{\"jsonrpc\": ", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {"invalid UTF-8", "raw:7b2261223a2280227d", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {"an empty frame", "raw:", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {"no version", R"({"id": 1, "method": "SendCommand"})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":1,"jsonrpc":"2.0"})"},
      {"a number", "5", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {"method not a text", R"({"jsonrpc": "2.0", "id": "x", "method": 3})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":"x","jsonrpc":"2.0"})"},
      {"params a text", R"({"jsonrpc": "2.0", "id": 2, "method": "SendCommand", "params": "ui"})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":2,"jsonrpc":"2.0"})"},
      {"an empty batch", "[]", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {"unknown method", R"({"jsonrpc": "2.0", "id": 9, "method": "GetHierarchy"})",
       R"({"error":{"code":-32601,"message":"Method not found"},"id":9,"jsonrpc":"2.0"})"},
      {"a notification", R"({"jsonrpc": "2.0", "method": "SendCommand", "params": [["ui", "n"]]})", "<none>"},
      {"an unknown notification", R"({"jsonrpc": "2.0", "method": "Nothing"})", "<none>"},
      {"a batch", R"([{"jsonrpc": "2.0", "id": 1, "method": "SendCommand", "params": [["b", "1"]]},
                     {"jsonrpc": "2.0", "method": "SendCommand", "params": [["b", "2"]]}, 7])",
       R"([{"id":1,"jsonrpc":"2.0","result":true},{"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"}])"},
  };
  std::vector<std::string> frames;
  for (const auto& c : cases) frames.push_back(c.frame);
  // A good request at the end shows that the connection outlived all the errors before it.
  frames.push_back(R"({"jsonrpc": "2.0", "id": 10, "method": "SendCommand", "params": [["after", "all"]]})");
  auto lines = Client(agent_->ServerPort(), frames);  // one connection: errors do not close it
  // The client prints one line for each frame, which is what lets lines[i] be matched with
  // cases[i].
  ASSERT_EQ(lines.size(), frames.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].reply) << cases[i].why;
  EXPECT_EQ(lines.back(), R"({"id":10,"jsonrpc":"2.0","result":true})");
  // Commands arrive in the order sent, and the rejected frames raised none.
  EXPECT_THAT(commands_, ElementsAre("ui|n|<null>", "b|1|<null>", "b|2|<null>", "after|all|<null>"));
}

TEST_F(AutomationServerTest, AnOversizedFrameClosesItsConnectionOnly) {
  agent_->StartServer("127.0.0.1", 0);
  // The limit is inclusive: one byte more closes the connection, exactly MaxFrameBytes does not.
  // The later clients show that the server keeps accepting connections.
  auto lines = Client(agent_->ServerPort(), {"big:" + std::to_string(AutomationServer::MaxFrameBytes + 1)});
  EXPECT_THAT(lines, ElementsAre("closed"));
  lines = Client(agent_->ServerPort(), {"big:" + std::to_string(AutomationServer::MaxFrameBytes)});
  EXPECT_THAT(lines, ElementsAre("open"));  // at the limit it waits for the body
  lines = Client(agent_->ServerPort(), {R"({"jsonrpc": "2.0", "id": 1, "method": "SendCommand", "params": [["x", "y"]]})"});
  EXPECT_THAT(lines, ElementsAre(R"({"id":1,"jsonrpc":"2.0","result":true})"));
}

TEST_F(AutomationServerTest, NoListenerAnswersFalse) {
  // The recorder from SetUp belongs to the fixture's agent, so this second agent has no listener.
  // Its request is well formed and therefore gets false, not an error.
  auto& bare = Engine::GameObject::Create("Bare").AddComponent<AutomationAgent>();
  bare.StartServer("127.0.0.1", 0);
  auto lines = Client(bare.ServerPort(), {R"({"jsonrpc": "2.0", "id": 1, "method": "SendCommand", "params": [["x", "y"]]})"});
  EXPECT_THAT(lines, ElementsAre(R"({"id":1,"jsonrpc":"2.0","result":false})"));
}

TEST_F(AutomationServerTest, ListensOnlyWhereToldAndStopsWithTheAgent) {
  EXPECT_THROW(agent_->StartServer("localhost", 0), std::invalid_argument);  // numeric only
  EXPECT_THROW(agent_->StartServer("203.0.113.7", 0), std::system_error);    // not an address of this host
  // The two failed starts leave the agent able to start normally.
  agent_->StartServer("127.0.0.1", 0);
  // Kept in a local because the agent is gone when the port is tried again.
  const auto port = agent_->ServerPort();
  // The same port on another local address refuses: the socket is bound to loopback alone.
  auto other = Lumeko::Tests::RunCommand("python3 -c \"import socket,sys; s=socket.socket(); s.settimeout(2);\n"
                                         "try: s.connect(('127.0.0.2', " + std::to_string(port) + ")); print('open')\n"
                                         "except OSError: print('refused')\"");
  // Linux answers on the whole loopback block, so a socket bound to all addresses would have
  // printed "open" here.
  EXPECT_EQ(other.out, "refused\n");
  Engine::Object::DestroyImmediate(agent_->gameObject());
  agent_ = nullptr;
  EXPECT_EQ(Client(port, {"{}"}), std::vector<std::string>{"refused"});
}

TEST_F(AutomationServerTest, ARequestInFlightWhenTheAgentGoesIsDropped) {
  agent_->StartServer("127.0.0.1", 0);
  const auto port = agent_->ServerPort();
  // The command is built by hand because Client drains the main loop, and that would answer the
  // request before the agent could be destroyed.
  std::string cmd = "python3 " + Lumeko::Tests::SourcePath("tests/Platform/Automation/rpc_client.py").string() + " " +
                    std::to_string(port) + " " + Quote(R"({"jsonrpc": "2.0", "id": 1, "method": "SendCommand", "params": [["x", "y"]]})");
  auto run = std::async(std::launch::async, [cmd] { return Lumeko::Tests::RunCommand(cmd); });
  // Wait until the request is queued on the main loop, then destroy the agent before it runs.
  while (Engine::Async::MainLoop::Instance().PendingPosts() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Engine::Object::DestroyImmediate(agent_->gameObject());
  agent_ = nullptr;
  // Runs the queued request now that its agent is gone: it must raise no command and send no
  // reply, so the client sees only the connection close.
  Engine::Async::MainLoop::Instance().Drain();
  EXPECT_EQ(run.get().out, "closed\n");
  EXPECT_TRUE(commands_.empty());
}

}  // namespace
}  // namespace Lumeko::Testing
