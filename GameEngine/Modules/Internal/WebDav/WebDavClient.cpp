/*
 * Builds HTTP requests in one helper and runs them on workers, finishing at the headers, at the
 * whole body or in a file on disk. Those steps throw when no complete answer came, and the
 * coroutines above them turn the throw into a failed Result or false. Uploads create the remote
 * collections first and then PUT the files, recursing through folders; deletes probe with PROPFIND
 * and follow redirects by hand before the DELETE. FTP downloads run on the worker pool and post
 * progress to the main loop. The time limit is shared by all HTTP requests, while logins for
 * downloads come from the developer settings.
 */
#include "GameEngine/Modules/Internal/WebDav/WebDavClient.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/Regex.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Async/WorkerPool.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Log/Debug.h"
#include "Platform/Net/HttpClient.h"
#include "Platform/Net/HttpStream.h"
#include "Platform/Net/Uri.h"

namespace Lumeko::Modules::WebDav {

using Engine::Async::RunOnWorker;
using Engine::Async::Task;
using Engine::Net::HttpClient;
using Engine::Net::HttpMethod;
using Engine::Net::HttpRequest;
using Engine::Net::Uri;

namespace {

// Read once when a request is built, so a new limit applies to later requests and not to those
// under way. Atomic because setter and readers may be on different threads.
std::atomic<long long> gTimeoutMs{30000};

// An exchange that ended without a response (network, time-out, TLS, a body cut short).
class ExchangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Error statuses count as replies too; callers judge the number themselves.
struct Reply {
  long status = 0;
  std::string location;  // empty when the response has none
  std::string body;      // only for exchanges completed at the body
};

HttpRequest MakeRequest(HttpMethod method, const std::string& url, const std::string& authorization) {
  HttpRequest r(method, url);
  // A 3xx comes back as an ordinary reply, which lets PutFile treat it as a failure and DeleteHop
  // decide whether the next server may see the credential.
  r.followRedirects = false;
  r.timeout = std::chrono::milliseconds(gTimeoutMs.load());
  // An empty value sends no header at all; DeleteHop relies on this after a redirect to another
  // origin.
  if (!authorization.empty()) r.AddHeader("Authorization", authorization);
  return r;
}

std::string Describe(const HttpRequest& r, const std::string& why) {
  return std::string(Engine::Net::HttpMethodName(r.method)) + " " + r.url + ": " + why;
}

// These three are plain functions, not coroutines: GCC 12 miscompiles a lambda with non-trivial
// captures made inside a coroutine (its copy keeps pointers into the frame), so the lambdas are made here.

// Completion at the headers: the body is dropped unread.
Task<Reply> AtHeaders(HttpRequest request) {
  return RunOnWorker([request = std::move(request)]() mutable {
    // Taken now because the request is moved away on the next line. The empty reason leaves a
    // prefix such as "PUT <url>: " for the error texts.
    std::string what = Describe(request, "");
    auto stream = HttpClient::OpenStream(std::move(request));
    if (!stream.HasHeaders()) throw ExchangeError(what + stream.ErrorText());
    Reply reply;
    reply.status = stream.Status();
    reply.location = stream.Headers().Get("Location").value_or("");
    return reply;
  });
}

// Completion at the body: the whole body, which must have arrived as the server framed it.
Task<Reply> AtBody(HttpRequest request) {
  return RunOnWorker([request = std::move(request)]() mutable {
    std::string what = Describe(request, "");
    auto response = HttpClient::Shared().SendAndWait(std::move(request));
    if (!response.Answered()) throw ExchangeError(what + response.errorText);
    // The status can arrive before the connection breaks, so a partial body is refused here
    // instead of being returned as if whole.
    if (!response.bodyComplete) throw ExchangeError(what + "the body ended early");
    return Reply{response.status, response.headers.Get("Location").value_or(""), std::move(response.body)};
  });
}

std::string Digits(long code) { return std::to_string(code); }

std::string FileNameForUrl(const std::filesystem::path& p) {
  // Escaping keeps characters such as "#" and "?" from ending the URL path: "a b#1.txt" becomes
  // "a%20b%231.txt".
  return Uri::EscapeDataString(p.filename().string());
}

// "scheme://authority" of an absolute URL (empty when it has none).
std::string Origin(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  auto slash = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, slash);
}

// The path pieces of a URL, empty ones dropped.
std::vector<std::string> PathPieces(const std::string& url) {
  auto origin = Origin(url);
  std::string rest = url.substr(origin.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= rest.size()) {
    auto end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) pieces.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The URL with the last "/"-separated piece removed.
std::string WithoutLastSegment(const std::string& url) {
  auto cut = url.rfind('/');
  return cut == std::string::npos ? std::string() : url.substr(0, cut);
}

// The name a local folder uploads under: its last named segment ("a/b/" gives "b").
std::filesystem::path FolderName(const std::filesystem::path& folder) {
  auto name = folder.filename();
  if (name.empty()) name = folder.parent_path().filename();
  return name;
}

void LogFailure(const std::exception& e) { Engine::Debug::LogException(e); }

// The PUT step: the file streamed as the body, complete at the headers.
Task<WebDavClient::Result> PutFile(std::filesystem::path file, std::string url, std::string authorization) {
  // The request is built inside the try as well, so a failure there also becomes a Result that the
  // directory upload can check.
  try {
    auto request = MakeRequest(HttpMethod::Put, url, authorization);
    request.SetFileBody(file);
    auto reply = co_await AtHeaders(std::move(request));
    // A 3xx stored nothing: only a 2xx counts as done.
    if (reply.status < 200 || reply.status > 299) co_return WebDavClient::Result::Failed(WebDavClient::StatusName(reply.status));
    co_return WebDavClient::Result::Succeed();
  } catch (const std::exception& e) {
    LogFailure(e);
    co_return WebDavClient::Result::Failed(e.what());
  }
}

Task<WebDavClient::Result> DeleteStep(std::string url, std::string authorization) {
  // Nothing is caught here or in DeleteHop; a failed exchange travels up to DeleteAsync, which
  // logs it.
  auto reply = co_await AtHeaders(MakeRequest(HttpMethod::Delete, url, authorization));
  if (reply.status >= 200 && reply.status <= 299) co_return WebDavClient::Result::Succeed();
  co_return WebDavClient::Result::Failed(WebDavClient::StatusName(reply.status));
}

// Asks for the resource first and deletes it only at the URL that finally answers with a 2xx. Each
// redirect is one recursive call with hops raised by one.
Task<WebDavClient::Result> DeleteHop(std::string url, std::string authorization, int hops) {
  auto probe = MakeRequest(HttpMethod::PropFind, url, authorization);
  WebDavClient::AddDpeth(probe);
  auto reply = co_await AtHeaders(std::move(probe));
  const long s = reply.status;
  // Another 3xx falls through to the last line and fails with its number.
  if (s == 301 || s == 302 || s == 303 || s == 307) {
    if (reply.location.empty()) throw ExchangeError("PROPFIND " + url + ": redirect " + Digits(s) + " without a Location");
    // The count starts at 0, so hops 0 to 9 follow a redirect and an eleventh redirect in a row
    // fails.
    if (hops >= WebDavClient::MaxRedirects)
      co_return WebDavClient::Result::Failed("too many redirects (more than " + Digits(WebDavClient::MaxRedirects) + ")");
    auto next = Uri::Resolve(url, reply.location);
    if (!next) throw ExchangeError("PROPFIND " + url + ": unusable Location \"" + reply.location + "\"");
    auto from = Uri::Parse(url);
    auto to = Uri::Parse(*next);
    // The credential was given for this server: another scheme, host or port does not get it.
    std::string nextAuth = (from && to && from->SameOrigin(*to)) ? authorization : std::string();
    // A dropped credential stays dropped: later hops receive the empty value, even if a redirect
    // leads back to the first server. A URL that cannot be parsed also drops it.
    co_return co_await DeleteHop(*next, nextAuth, hops + 1);
  }
  // Something already gone counts as deleted, so repeating a delete succeeds.
  if (s == 404) co_return WebDavClient::Result::Succeed();
  if (s >= 200 && s <= 299) co_return co_await DeleteStep(url, authorization);
  // Refused, or the server failed: nothing was checked, so nothing is reported deleted.
  co_return WebDavClient::Result::Failed(WebDavClient::StatusName(s));
}

Task<bool> MakeOneCol(std::string url, std::string authorization) {
  // Probes before creating, because MKCOL on an existing collection is refused with 405.
  auto probe = MakeRequest(HttpMethod::PropFind, url, authorization);
  WebDavClient::AddDpeth(probe);
  auto reply = co_await AtHeaders(std::move(probe));
  if (reply.status == 404) {
    auto made = co_await AtHeaders(MakeRequest(HttpMethod::MkCol, url, authorization));
    if (made.status >= 200 && made.status <= 299) co_return true;
    // A 3xx made nothing either.
    Engine::Debug::LogError("MKCOL " + url + ": " + WebDavClient::StatusName(made.status));
    co_return false;
  }
  if (reply.status >= 400) {
    Engine::Debug::LogError("PROPFIND " + url + ": " + WebDavClient::StatusName(reply.status));
    co_return false;
  }
  // Reached for probe answers below 400, redirects included; the collection is then taken as
  // present.
  co_return true;
}

Task<WebDavClient::Result> UploadDirectoryInternalAsync(std::filesystem::path folder, std::string url,
                                                        std::vector<std::string> patterns,
                                                        std::string authorization, int depth) {
  // The top folder runs with depth 10 and each level below with one less, so ten levels are
  // uploaded and a folder on the eleventh fails here. Its collection has been made by then, and
  // files already sent stay on the server.
  if (depth <= 0)
    co_return WebDavClient::Result::Failed("文件夹深度超过上限$" + std::to_string(WebDavClient::RecursiveDepth) + "层！");
  std::vector<std::filesystem::path> files, folders;
  // The listing is finished before the first upload. Entries that are neither folders nor regular
  // files are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_directory()) folders.push_back(entry.path());
    else if (entry.is_regular_file()) files.push_back(entry.path());
  }
  for (const auto& file : files) {
    bool excluded = false;
    // Patterns see the file's whole local path, parent folders included, not just its name.
    // Folders are not tested, so one whose files are all excluded is still created remotely.
    for (const auto& pattern : patterns)
      if (Native::Regex::IsMatch(pattern, file.string())) {
        excluded = true;
        break;
      }
    if (excluded) continue;
    // Names are appended directly, so url must end in "/"; both callers see to that.
    auto result = co_await PutFile(file, url + FileNameForUrl(file), authorization);
    if (!result.Success()) co_return result;
  }
  for (const auto& sub : folders) {
    std::string subUrl = url + FileNameForUrl(sub) + "/";
    // Not recursive, because the parent collection was made before this level began.
    if (!co_await WebDavClient::MakeCol(subUrl, authorization, false))
      co_return WebDavClient::Result::Failed("无法创建路径：" + url);
    auto result = co_await UploadDirectoryInternalAsync(sub, subUrl, patterns, authorization, depth - 1);
    if (!result.Success()) co_return result;
  }
  co_return WebDavClient::Result::Succeed();
}

// Completion at the body, streamed into a temporary that replaces `localPath` once the body is whole.
Task<void> StreamToFile(HttpRequest request, std::filesystem::path localPath) {
  return RunOnWorker([request = std::move(request), localPath = std::move(localPath)]() mutable {
    std::string what = Describe(request, "");
    auto stream = HttpClient::OpenStream(std::move(request));
    if (!stream.HasHeaders()) throw ExchangeError(what + stream.ErrorText());
    Engine::Debug::Log("downloadFile 111:" + Digits(stream.Status()));
    // Checked before the replacer is created, so an error page cannot take the place of the local
    // file.
    if (stream.Status() < 200 || stream.Status() > 299)
      throw ExchangeError(what + "the server answered " + Digits(stream.Status()));
    Engine::Debug::Log("downloadFile 222:");
    // The old file stays until the whole body is on disk.
    Engine::Files::FileReplacer out(localPath);
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (std::size_t n = stream.Read(buffer)) out.Write(buffer.data(), n);
    // Read returning 0 ends the loop both at a proper end and on a broken transfer; this test
    // tells them apart. Throwing skips Commit, which alone puts the new file in place.
    if (!stream.BodyComplete())
      throw ExchangeError(what + (stream.ErrorText().empty() ? std::string("the body ended early") : stream.ErrorText()));
    out.Commit();
  });
}

std::string DownloadAuthorization() {
  const auto& s = Debug::DevToolsSettings::Get();
  return WebDavClient::GetAuth(s.downloadUser, s.downloadPassword);
}

// Shared by DownloadFile and GetContentFromUrl, which both fetch by POST with the login from the
// developer settings, as their callers pass none.
HttpRequest DownloadRequest(const std::string& url) {
  auto request = MakeRequest(HttpMethod::Post, url, DownloadAuthorization());
  request.AddHeader("Depth", "1");
  request.SetBytesBody({});
  return request;
}

Engine::Net::FtpCredential FtpCredential() {
  const auto& s = Debug::DevToolsSettings::Get();
  return {s.ftpUser, s.ftpPassword};
}

}  // namespace

std::string WebDavClient::GetAuth(const std::string& userName, const std::string& password) {
  // User "a" with password "b" gives "Basic YTpi". The first colon separates the two when decoded,
  // so a user name cannot contain one.
  return "Basic " + Engine::Crypto::Base64::Encode(Engine::Crypto::AsBytes(userName + ":" + password));
}

// Depth 0 limits PROPFIND to the resource itself; without the header a server treats the request
// as covering the whole tree below.
void WebDavClient::AddDpeth(HttpRequest& request) { request.AddHeader("Depth", "0"); }

void WebDavClient::SetRequestTimeout(std::chrono::milliseconds timeout) { gTimeoutMs = timeout.count(); }
std::chrono::milliseconds WebDavClient::RequestTimeout() { return std::chrono::milliseconds(gTimeoutMs.load()); }

Task<WebDavClient::Result> WebDavClient::UploadFileAsync(std::filesystem::path path, std::string targetUrl,
                                                         std::string userName, std::string password) {
  if (!std::filesystem::is_regular_file(path)) throw Engine::Files::FileError(ENOENT, "file not found", path);
  std::string authorization = GetAuth(userName, password);
  if (!targetUrl.empty() && targetUrl.back() == '/') targetUrl += FileNameForUrl(path);
  if (!co_await MakeCol(WithoutLastSegment(targetUrl), authorization, true))
    co_return Result::Failed("无法创建路径：" + targetUrl);
  co_return co_await PutFile(path, targetUrl, authorization);
}

Task<WebDavClient::Result> WebDavClient::UploadDirectoryAsync(std::filesystem::path path, std::string targetUrl,
                                                              std::vector<std::string> excludePatterns,
                                                              std::string userName, std::string password) {
  if (!std::filesystem::is_directory(path)) throw Engine::Files::FileError(ENOENT, "folder not found", path);
  std::string authorization = GetAuth(userName, password);
  if (targetUrl.empty() || targetUrl.back() != '/') targetUrl += '/';
  targetUrl += Uri::EscapeDataString(FolderName(path).string()) + "/";
  if (!co_await MakeCol(targetUrl, authorization, true)) co_return Result::Failed("无法创建路径：" + targetUrl);
  co_return co_await UploadDirectoryInternalAsync(path, targetUrl, std::move(excludePatterns), authorization,
                                                  RecursiveDepth);
}

Task<WebDavClient::Result> WebDavClient::DeleteAsync(std::string url, std::string userName, std::string password) {
  try {
    co_return co_await DeleteHop(url, GetAuth(userName, password), 0);
  } catch (const std::exception& e) {
    LogFailure(e);
    co_return Result::Failed(e.what());
  }
}

Task<bool> WebDavClient::MakeCol(std::string url, std::string authorization, bool recursive) {
  try {
    if (!recursive) co_return co_await MakeOneCol(url, authorization);
    std::string level = Origin(url);
    for (const auto& piece : PathPieces(url)) {
      level += "/" + piece;
      if (!co_await MakeOneCol(level + "/", authorization)) co_return false;
    }
    co_return true;
  } catch (const std::exception& e) {
    LogFailure(e);
    co_return false;
  }
}

Task<WebDavClient::Result> WebDavClient::GetFileFromUrl(std::string url, std::string userName, std::string password) {
  try {
    auto request = MakeRequest(HttpMethod::PropFind, url, GetAuth(userName, password));
    request.AddHeader("Depth", "1");
    Engine::Debug::Log("GetFileFromUrl start:" + url);
    auto reply = co_await AtBody(std::move(request));
    // 207 Multi-Status is the usual answer to PROPFIND. The failure text here is the number, not
    // the name StatusName would give.
    if (reply.status != 200 && reply.status != 207) co_return Result::Failed(Digits(reply.status));
    Engine::Debug::Log("GetFileFromUrl:" + reply.body);
    co_return Result::Succeed();
  } catch (const std::exception& e) {
    LogFailure(e);
    co_return Result::Failed(e.what());
  }
}

Task<WebDavClient::Result> WebDavClient::DownloadFile(std::string url, std::filesystem::path localPath) {
  try {
    Engine::Debug::Log("GetFileFromUrl start:" + url);
    auto request = DownloadRequest(url);
    // Throws for a status outside 2xx too, so going on means the file is stored.
    co_await StreamToFile(std::move(request), localPath);
    co_return Result::Succeed();
  } catch (const std::exception& e) {
    LogFailure(e);
    co_return Result::Failed(e.what());
  }
}

Task<WebDavClient::Result> WebDavClient::GetContentFromUrl(std::string url) {
  try {
    Engine::Debug::Log("GetFileFromUrl start:" + url);
    auto reply = co_await AtBody(DownloadRequest(url));
    Engine::Debug::Log("GetFileFromUrl3 111:" + Digits(reply.status));
    // Thrown rather than returned, so the catch below logs it and the caller's message names the
    // URL.
    if (reply.status < 200 || reply.status > 299) throw ExchangeError("POST " + url + ": the server answered " + Digits(reply.status));
    Engine::Debug::Log("GetFileFromUrl:" + reply.body);
    // Built directly because Succeed carries no text.
    co_return Result(true, std::move(reply.body));
  } catch (const std::exception& e) {
    LogFailure(e);
    co_return Result::Failed(e.what());
  }
}

std::vector<std::string> WebDavClient::GetFtpListDirectory(std::string url, bool isFullPath) {
  if (url.empty() || url.back() != '/') url += '/';
  auto names = Engine::Net::FtpClient::ListDirectory(url, FtpCredential());
  if (isFullPath)
    for (auto& name : names) name = url + name;
  return names;
}

void WebDavClient::DownloadFtpFile(const std::string& ftpPath, const std::filesystem::path& localPath,
                                   FtpProgress callback) {
  // A bare file name has no parent and needs no folder. This step and the size query are outside
  // the try, so their failures reach the caller.
  if (localPath.has_parent_path()) std::filesystem::create_directories(localPath.parent_path());
  const auto credential = FtpCredential();
  const std::int64_t size = Engine::Net::FtpClient::GetFileSize(ftpPath, credential);
  // Status and percent are copied into the posted call, so the worker's later changes do not alter
  // a report still waiting. Without a callback nothing is posted.
  auto report = [callback](int status, float percent) {
    if (callback) Engine::Async::MainLoop::Instance().Post([callback, status, percent] { callback(status, percent); });
  };
  auto percentOf = [size](std::int64_t received) {
    // Size 0 or less: nothing to measure against until the end.
    if (size <= 0) return 0.0f;
    // 50 of 200 bytes gives 25. Dividing as double keeps precision for sizes a float cannot hold
    // exactly.
    return static_cast<float>(static_cast<double>(received) / static_cast<double>(size) * 100.0);
  };
  // Guards just the hand-over to the pool; transfer errors are caught inside the worker.
  try {
    // Copies everything, including the paths received by reference, because the caller may have
    // returned before the worker runs.
    Engine::Async::WorkerPool::Instance().Enqueue([=] {
      float last = 0;
      // Starts below 0 so that the first report, at 0 percent, gets through. With an unknown size
      // it is the sole progress report before the final one.
      int lastWhole = -1;
      try {
        Engine::Net::FtpClient::Download(ftpPath, localPath, credential, size, [&](std::int64_t received) {
          last = percentOf(received);
          // One report per whole percent: a fast transfer would otherwise flood the main loop.
          int whole = static_cast<int>(std::floor(last));
          if (whole != lastWhole) {
            lastWhole = whole;
            report(1, last);
          }
        });
      } catch (const std::exception& e) {
        std::string message = std::string("FTP download of ") + ftpPath + " failed: " + e.what();
        Engine::Async::MainLoop::Instance().Post([message] { Engine::Debug::LogError(message); });
        report(-1, last);
        // Leaves before the completion report, so a transfer ends with either -1 or 5, not both.
        return;
      }
      // 100 is given outright because last stays at 0 when the size is unknown.
      report(5, 100.0f);
    });
  } catch (const std::exception& e) {
    Engine::Debug::LogError(e.what());
  }
}

void WebDavClient::test() { Engine::Debug::Log("webdavclient test"); }

std::string WebDavClient::StatusName(long code) {
  // Names begin at 400, so an upload answered with a redirect fails with plain digits such as
  // "302".
  switch (code) {
    case 400: return "BadRequest";
    case 401: return "Unauthorized";
    case 402: return "PaymentRequired";
    case 403: return "Forbidden";
    case 404: return "NotFound";
    case 405: return "MethodNotAllowed";
    case 406: return "NotAcceptable";
    case 407: return "ProxyAuthenticationRequired";
    case 408: return "RequestTimeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "LengthRequired";
    case 412: return "PreconditionFailed";
    case 413: return "RequestEntityTooLarge";
    case 414: return "RequestUriTooLong";
    case 415: return "UnsupportedMediaType";
    case 416: return "RequestedRangeNotSatisfiable";
    case 417: return "ExpectationFailed";
    case 421: return "MisdirectedRequest";
    case 422: return "UnprocessableEntity";
    case 423: return "Locked";
    case 424: return "FailedDependency";
    case 426: return "UpgradeRequired";
    case 428: return "PreconditionRequired";
    case 429: return "TooManyRequests";
    case 431: return "RequestHeaderFieldsTooLarge";
    case 451: return "UnavailableForLegalReasons";
    case 500: return "InternalServerError";
    case 501: return "NotImplemented";
    case 502: return "BadGateway";
    case 503: return "ServiceUnavailable";
    case 504: return "GatewayTimeout";
    case 505: return "HttpVersionNotSupported";
    case 506: return "VariantAlsoNegotiates";
    case 507: return "InsufficientStorage";
    case 508: return "LoopDetected";
    case 510: return "NotExtended";
    case 511: return "NetworkAuthenticationRequired";
    default: return Digits(code);
  }
}

}  // namespace Lumeko::Modules::WebDav
