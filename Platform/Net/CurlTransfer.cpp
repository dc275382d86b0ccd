/*
 * Turns an HttpRequest into a configured libcurl easy handle and gathers what comes back. The
 * constructor validates, sets every option and registers static callbacks that receive the
 * transfer itself as their data pointer. While the handle runs, header lines build up a block that
 * is copied into the response once it proves final, body bytes are appended, and the progress
 * callback watches for cancellation. The caller drives the handle and then calls Finish with
 * libcurl's result, or FinishWith when there is none. A transfer with setupError set must not be
 * run.
 */
#include "Platform/Net/CurlTransfer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Platform/Net/Uri.h"

namespace Engine::Net::Detail {

NetError ValidateRequest(const HttpRequest& request, std::string& errorText) {
  if (!Uri::IsHttpUrl(request.url)) {
    errorText = "invalid or unsupported URL (only absolute http and https addresses are allowed)";
    return NetError::InvalidUrl;
  }
  for (const auto& [name, value] : request.Headers().Fields()) {
    // Checking stops at the first bad field, and the message names the field without its value.
    if (!HttpRequest::IsValidHeaderName(name) || !HttpRequest::IsValidHeaderValue(value)) {
      errorText = "refused header field \"" + name + "\"";
      return NetError::InvalidRequest;
    }
  }
  return NetError::None;
}

NetError MapCurlCode(CURLcode code) {
  switch (code) {
    case CURLE_OK: return NetError::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return NetError::InvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return NetError::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT: return NetError::TimedOut;
    // This is what libcurl reports after OnProgress returns non-zero for a fired token.
    case CURLE_ABORTED_BY_CALLBACK: return NetError::Cancelled;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return NetError::TlsFailed;
    default: return NetError::Transport;
  }
}

// Each failure sets setupError and returns early, leaving later options unset. The handle stores
// `this` and pointers into members, so the object must stay in place while the handle exists.
CurlTransfer::CurlTransfer(HttpRequest request, CancelSignal cancel)
    : request_(std::move(request)), cancel_(std::move(cancel)) {
  if (!api_) {
    setupError = NetError::Transport;
    setupErrorText = std::string("HTTP is unavailable: ") + CurlLibrary::LoadError();
    return;
  }
  setupError = ValidateRequest(request_, setupErrorText);
  if (setupError != NetError::None) return;
  easy_ = api_->easy_init();
  if (!easy_) {
    setupError = NetError::Transport;
    setupErrorText = "could not create a transfer";
    return;
  }
  CURL* e = easy_;
  api_->easy_setopt(e, CURLOPT_URL, request_.url.c_str());
  api_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  api_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, request_.followRedirects ? 1L : 0L);
  api_->easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  api_->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 makes libcurl require that the certificate matches the host name.
  api_->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for timeouts, which would be unsafe with several threads.
  api_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  api_->easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
  api_->easy_setopt(e, CURLOPT_PRIVATE, this);
  api_->easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  api_->easy_setopt(e, CURLOPT_HEADERDATA, this);
  api_->easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnWrite);
  api_->easy_setopt(e, CURLOPT_WRITEDATA, this);
  api_->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
  api_->easy_setopt(e, CURLOPT_XFERINFODATA, this);
  // Progress calls are off by default; without this OnProgress would not run and a fired token
  // would go unnoticed there.
  api_->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  // A zero timeout leaves libcurl's default, which is no limit on the whole transfer.
  if (request_.timeout.count() > 0) api_->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeout.count()));
  if (request_.connectTimeout.count() > 0)
    api_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.connectTimeout.count()));

  const bool hasFile = !request_.BodyFile().empty();
  // PUT uploads even an empty body, with size 0. POST uploads only from a file; its in-memory body
  // takes the POSTFIELDS route below. DELETE with a body uploads, without one it is a bare custom
  // request.
  const bool upload = hasFile || request_.method == HttpMethod::Put ||
                      (request_.method != HttpMethod::Post && !request_.Body().empty());
  if (upload) {
    curl_off_t size = static_cast<curl_off_t>(request_.Body().size());
    if (hasFile) {
      bodyFile_.reset(std::fopen(request_.BodyFile().c_str(), "rb"));
      std::error_code ec;
      auto fileSize = bodyFile_ ? std::filesystem::file_size(request_.BodyFile(), ec) : 0;
      if (!bodyFile_ || ec) {
        setupError = NetError::InvalidRequest;
        setupErrorText = "cannot read the body file " + request_.BodyFile().string() + ": " +
                         (ec ? ec.message() : std::string(std::strerror(errno)));
        return;
      }
      size = static_cast<curl_off_t>(fileSize);
    }
    api_->easy_setopt(e, CURLOPT_UPLOAD, 1L);
    api_->easy_setopt(e, CURLOPT_READFUNCTION, &CurlTransfer::OnRead);
    api_->easy_setopt(e, CURLOPT_READDATA, this);
    // Knowing the size lets libcurl announce the length of the body up front.
    api_->easy_setopt(e, CURLOPT_INFILESIZE_LARGE, size);
    // UPLOAD alone would send PUT, so any other method has to override the verb.
    if (request_.method != HttpMethod::Put)
      api_->easy_setopt(e, CURLOPT_CUSTOMREQUEST, std::string(HttpMethodName(request_.method)).c_str());
    // No "Expect: 100-continue" round trip before the body.
    headerList_ = api_->slist_append(headerList_, "Expect:");
  } else {
    switch (request_.method) {
      case HttpMethod::Get: api_->easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
      // NOBODY also tells libcurl not to wait for a body, which renaming the verb would not.
      case HttpMethod::Head: api_->easy_setopt(e, CURLOPT_NOBODY, 1L); break;
      case HttpMethod::Post:
        api_->easy_setopt(e, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes; otherwise libcurl would measure it
        // with strlen.
        api_->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.Body().size()));
        // libcurl keeps this pointer without copying, so the bytes must stay in request_ until the
        // handle is cleaned up.
        api_->easy_setopt(e, CURLOPT_POSTFIELDS, request_.Body().data());
        break;
      case HttpMethod::Put:  // always an upload
      case HttpMethod::Delete:
      case HttpMethod::PropFind:
      case HttpMethod::MkCol:
        api_->easy_setopt(e, CURLOPT_CUSTOMREQUEST, std::string(HttpMethodName(request_.method)).c_str());
        break;
    }
  }

  bool hasContentType = false;
  for (const auto& [name, value] : request_.Headers().Fields()) {
    // strequal ignores case, so "content-type" counts too.
    if (api_->strequal(name.c_str(), "Content-Type")) hasContentType = true;
    // "Name;" is libcurl's way to send a field with an empty value ("Name:" would drop the field).
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList_ = api_->slist_append(headerList_, line.c_str());
  }
  // A Content-Type among the request's own fields wins over MediaType. With neither, the bare
  // "Content-Type:" makes a POST send no such field.
  if (request_.method == HttpMethod::Post && !upload && !hasContentType) {
    // Without this libcurl labels every POST as a form.
    std::string line = request_.MediaType().empty() ? "Content-Type:" : "Content-Type: " + request_.MediaType();
    headerList_ = api_->slist_append(headerList_, line.c_str());
  } else if (upload && !hasContentType && !request_.MediaType().empty()) {
    headerList_ = api_->slist_append(headerList_, ("Content-Type: " + request_.MediaType()).c_str());
  }
  // The handle refers to this list without copying it, so it is freed only in the destructor.
  if (headerList_) api_->easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);
}

// The handle goes first because it still refers to the list; the request and body file, being
// members, outlive both.
CurlTransfer::~CurlTransfer() {
  if (easy_) api_->easy_cleanup(easy_);
  if (headerList_) api_->slist_free_all(headerList_);
}

// Receives one header line at a time and keeps the state of the current block. For a followed 302
// and then a 200, the first block ends without being published, the second status line resets
// everything, and its blank line copies the 200 block into the response.
void CurlTransfer::HeaderLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    inBlock_ = true;
    blockHeaders_.Clear();
    blockHasLocation_ = false;
    blockReason_.clear();
    blockStatus_ = 0;
    auto sp = line.find(' ');
    if (sp != std::string_view::npos) {
      auto rest = line.substr(sp + 1);
      auto sp2 = rest.find(' ');
      auto code = rest.substr(0, sp2);
      // "HTTP/1.1 404 Not Found" gives 404 and "Not Found". Text that is not a number leaves the
      // status at 0.
      std::from_chars(code.data(), code.data() + code.size(), blockStatus_);
      if (sp2 != std::string_view::npos) blockReason_ = std::string(rest.substr(sp2 + 1));
    }
    return;
  }
  // Lines arriving after the block's blank line, such as the trailers of a chunked body, are
  // dropped.
  if (!inBlock_) return;
  if (line.empty()) {
    inBlock_ = false;
    bool followed = request_.followRedirects && blockHasLocation_ && (blockStatus_ == 301 || blockStatus_ == 302 || blockStatus_ == 303 ||
                                          blockStatus_ == 307 || blockStatus_ == 308);
    // Statuses below 200 are interim and another block follows. Once headersDone_ is set, later
    // blocks no longer change the response.
    if (blockStatus_ >= 200 && !followed && !headersDone_) {
      headersDone_ = true;
      response.status = blockStatus_;
      response.reason = blockReason_;
      response.headers = blockHeaders_;
    }
    return;
  }
  if (line.front() == ' ' || line.front() == '\t') return;  // obsolete line folding: ignored
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  std::string name(trim(line.substr(0, colon)));
  std::string value(trim(line.substr(colon + 1)));
  if (api_->strequal(name.c_str(), "Location")) blockHasLocation_ = true;
  blockHeaders_.Add(std::move(name), std::move(value));
}

std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  t->HeaderLine(std::string_view(data, size * count));
  return size * count;
}

std::size_t CurlTransfer::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  // Normally the blank line has already published the headers, and this branch is passed over.
  if (!t->headersDone_) {
    // A body without a recognised header block end (for instance a redirect that was not followed).
    t->headersDone_ = true;
    t->response.status = t->blockStatus_;
    t->response.reason = t->blockReason_;
    t->response.headers = t->blockHeaders_;
  }
  t->body.append(data, size * count);
  return size * count;
}

// Hands out the body piece by piece; 0 tells libcurl it has ended. A 20000-byte body with room for
// 16384 goes out as 16384, 3616, then 0.
std::size_t CurlTransfer::OnRead(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const std::size_t room = size * count;
  if (t->bodyFile_) {
    std::size_t n = std::fread(data, 1, room, t->bodyFile_.get());
    // fread returns 0 both at the end and on an error, so ferror has to tell them apart.
    if (n == 0 && std::ferror(t->bodyFile_.get())) return CURL_READFUNC_ABORT;
    return n;
  }
  const std::string& body = t->request_.Body();
  // The minimum keeps uploadOffset_ from passing the body's size, so the subtraction cannot wrap
  // around.
  std::size_t n = std::min(room, body.size() - t->uploadOffset_);
  std::memcpy(data, body.data() + t->uploadOffset_, n);
  t->uploadOffset_ += n;
  return n;
}

// A non-zero return makes libcurl abort. Only download figures are passed on, and a total of 0,
// libcurl's sign for an unknown length, becomes -1.
int CurlTransfer::OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto* t = static_cast<CurlTransfer*>(self);
  if (t->cancel_.IsCancelled()) return 1;
  if (t->request_.onProgress) t->request_.onProgress(dlNow, dlTotal > 0 ? dlTotal : -1);
  return 0;
}

void CurlTransfer::Finish(CURLcode code) {
  // Covers a successful exchange in which neither a final block end nor a body byte published the
  // headers.
  if (!headersDone_ && code == CURLE_OK) {
    headersDone_ = true;
    response.status = blockStatus_;
    response.reason = blockReason_;
    response.headers = blockHeaders_;
  }
  // Falls back on libcurl's own status code, but only after success; a failed exchange without
  // headers keeps 0.
  if (response.status == 0) {
    long status = 0;
    api_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) response.status = status;
  }
  char* url = nullptr;
  // The string belongs to the handle, so it is copied; after redirects it is the last URL.
  if (api_->easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) response.effectiveUrl = url;
  response.error = MapCurlCode(code);
  // A transfer that breaks off midway keeps its status, headers and partial body; this flag marks
  // the body as cut short.
  response.bodyComplete = code == CURLE_OK;
  if (code != CURLE_OK) {
    // The buffer holds the more specific message but stays empty when libcurl wrote none, so the
    // generic text for the code steps in.
    response.errorText = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(api_->easy_strerror(code));
    if (response.error == NetError::Cancelled) response.errorText = "the request was cancelled";
  }
}

// Status and headers already collected are left as they are.
void CurlTransfer::FinishWith(NetError error, std::string text) {
  response.error = error;
  response.errorText = std::move(text);
  response.bodyComplete = false;
}

}  // namespace Engine::Net::Detail
