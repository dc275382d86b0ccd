// The web request members scripts use. A script holds its request; dropping the last reference aborts a
// running one. Sending gives the request back, and a routine that yields it waits until it is done:
//   local req = CS.Engine.Networking.WebRequest.Get(url)
//   coroutine.yield(req:SendWebRequest())
//   if req.error == "" then print(req.downloadHandler.text) end
#include "Platform/Net/NetBindings.h"

#include <memory>
#include <mutex>
#include <string>

#include "Platform/Lua/Bytes.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ScriptRoutine.h"
#include "Platform/Net/WebRequest.h"

namespace Engine::Net {

namespace {
std::shared_ptr<WebRequest> Shared(std::unique_ptr<WebRequest> r) { return std::shared_ptr<WebRequest>(std::move(r)); }
}  // namespace

void RegisterNetBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Bind<DownloadHandlerBuffer>("Engine.Networking.DownloadHandlerBuffer")
        .Property("isDone", &DownloadHandlerBuffer::isDone)
        .Property("text", &DownloadHandlerBuffer::text)
        .Property("data", &DownloadHandlerBuffer::data);
    Bind<WebRequest>("Engine.Networking.WebRequest")
        .StaticMethod("Get", [](std::string url) { return Shared(WebRequest::Get(std::move(url))); })
        .StaticMethod("Head", [](std::string url) { return Shared(WebRequest::Head(std::move(url))); })
        // An already encoded "a=1&b=2" form, as application/x-www-form-urlencoded.
        .StaticMethod("Post", [](std::string url, std::string form) {
          HttpRequest r(HttpMethod::Post, std::move(url));
          r.SetFormBody(std::move(form));
          return std::make_shared<WebRequest>(std::move(r));
        })
        .Field("timeout", &WebRequest::timeout)
        .Field("useExpect100Continue", &WebRequest::useExpect100Continue)
        .Field("downloadHandler", &WebRequest::downloadHandler)
        .Property("url", [](const WebRequest& r) { return r.url(); })
        .Property("isDone", &WebRequest::isDone)
        .Property("downloadProgress", &WebRequest::downloadProgress)
        .Property("downloadedBytes", &WebRequest::downloadedBytes)
        .Property("responseCode", &WebRequest::responseCode)
        .Property("error", &WebRequest::error)
        .Property("isNetworkError", [](const WebRequest& r) { return r.isDone() && r.responseCode() == 0 && !r.error().empty(); })
        .Property("isHttpError", [](const WebRequest& r) { return r.isDone() && r.responseCode() >= 400; })
        .Method("SetRequestHeader", &WebRequest::SetRequestHeader)
        .Method("GetResponseHeader", [](const WebRequest& r, const std::string& n) { return r.GetResponseHeader(n).value_or(""); })
        .Method("SendWebRequest", [](std::shared_ptr<WebRequest> r) {
          r->SendWebRequest();
          return r;
        })
        .Method("Abort", &WebRequest::Abort)
        .Method("Dispose", &WebRequest::Abort);
    AddWaitType<WebRequest>([](const WebRequest& r) { return !r.isDone(); });
  });
}

}  // namespace Engine::Net
