// A scriptable host for tests: records every call into it and answers protocol routes from a table.
//
//   auto host = FakeHost::Install();            // installed as the process-wide host, all classes present
//   host->ReplyData("util/getNetworkType", "WIFI");
//   ... code under test ...
//   EXPECT_EQ(host->RequestsTo("util/getNetworkType").size(), 1u);
//   host->SendCallIn("U3D_NCI", R"({"actionType":"CommonAction","action":"LoadGame"})");
//   Engine::Async::MainLoop::Instance().Drain();  // call-ins arrive at the next drain
//
// Protocol requests ("openProtocol" of the platform class, or sendMessage with the key "openProtocol")
// are answered from the route table; routes without an entry get a null reply. Other static methods
// answer from the method table, or with the null value of their kind. Safe from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Android/IHostBridge.h"

namespace Engine::Android::Testing {

class FakeHost : public IHostBridge, public std::enable_shared_from_this<FakeHost> {
 public:
  static constexpr const char* kPlatformSystem = "com.lumeko.lkmodule.system.jni.PlatformSystem";
  static constexpr const char* kEngineMessageManager = "com.dorava.lumeko.engine.EngineMessageManager";
  static constexpr const char* kGamePersistHelper = "com.dorava.lumeko.unity.GamePersistHelper";
  static constexpr const char* kHandlerObject = "NativePluginEventHandler";

  struct Call {
    std::string className;
    std::string method;
    std::vector<HostValue> args;
  };
  // One protocol request: the channel it came by ("openProtocol" or "sendMessage"), the whole URL,
  // its route (without "lumeko://") and the text after "?" (empty when there is none).
  struct Request {
    std::string channel;
    std::string url;
    std::string route;
    std::string query;
    bool hasQuery = false;
  };
  using RouteHandler = std::function<std::optional<std::string>(const Request&)>;
  using MethodHandler = std::function<HostValue(const std::vector<HostValue>& args)>;

  // A new host with the three known classes present, installed with HostBridge::SetHost.
  static std::shared_ptr<FakeHost> Install();
  // Removes the installed host (a run without one).
  static void Uninstall();

  void AddClass(const std::string& fullName);
  void RemoveClass(const std::string& fullName);

  // The reply text for a route, as the host would send it (null: no reply).
  void Reply(const std::string& route, std::optional<std::string> replyText);
  // A reply envelope {"status":status,"message":"","data":"<data>"} with `data` written as a JSON string.
  void ReplyData(const std::string& route, const std::string& data, int status = 1);
  void OnRoute(const std::string& route, RouteHandler handler);

  // Direct calls: a fixed answer, a handler, or a host failure (HostCallException) for a method.
  void SetResult(const std::string& className, const std::string& method, HostValue value);
  void OnMethod(const std::string& className, const std::string& method, MethodHandler handler);
  void Throw(const std::string& className, const std::string& method, const std::string& message);

  void SetMetaData(std::optional<std::map<std::string, HostValue>> entries);

  std::vector<Call> Calls() const;
  std::vector<Call> CallsTo(const std::string& method) const;
  std::vector<Request> Requests() const;
  std::vector<Request> RequestsTo(const std::string& route) const;
  void ClearRecords();

  // Posts a call-in to the handler object (delivered at the main loop's next Drain).
  static void SendCallIn(const std::string& method, std::optional<std::string> text = std::nullopt,
                         const std::string& objectName = kHandlerObject);

  // The text as a JSON string literal (quotes, escapes).
  static std::string Quote(const std::string& text);
  static Request ParseUrl(const std::string& channel, const std::string& url);

  // IHostBridge
  bool HasClass(const std::string& className) override;
  HostValue CallStatic(const std::string& className, const std::string& method, const std::vector<HostValue>& args,
                       ResultKind result) override;
  std::optional<std::map<std::string, HostValue>> ManifestMetaData() override;

 private:
  std::optional<std::string> AnswerRequest(const std::string& channel, const std::string& url);

  mutable std::mutex mutex_;
  std::set<std::string> classes_;
  std::map<std::string, RouteHandler> routes_;
  std::map<std::pair<std::string, std::string>, MethodHandler> methods_;
  std::optional<std::map<std::string, HostValue>> metaData_ = std::map<std::string, HostValue>{};
  std::vector<Call> calls_;
  std::vector<Request> requests_;
};

}  // namespace Engine::Android::Testing
