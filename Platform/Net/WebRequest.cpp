/*
 * Runs one HTTP exchange through the shared client and publishes its outcome in a State block held
 * jointly by the request, the completion callback and the cancel signal. SendWebRequest hands over
 * a copy of the request; the completion then stores the result, passes the body to the download
 * handler and raises done. The getters only read State, and aborting only sets a flag that the
 * cancel signal reports.
 */
#include "Platform/Net/WebRequest.h"

#include <atomic>
#include <mutex>

#include "Platform/Net/HttpClient.h"

namespace Engine::Net {

// Shared with the transfer's completion, so the request may be destroyed while the transfer runs.
struct WebRequest::State {
  std::atomic<bool> aborted{false};
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> received{0};
  // -1 until progress is reported, which downloadProgress treats as unknown.
  std::atomic<std::int64_t> total{-1};
  // Guards status, error and headers; the atomics above are read without it.
  mutable std::mutex mutex;
  long status = 0;
  std::string error;
  HttpHeaders headers;
  bool IsCancellationRequested() const { return aborted.load(); }
};

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_unique<WebRequest>(HttpRequest(HttpMethod::Get, std::move(url)));
}

std::unique_ptr<WebRequest> WebRequest::Head(std::string url) {
  return std::make_unique<WebRequest>(HttpRequest(HttpMethod::Head, std::move(url)));
}

WebRequest::WebRequest(HttpRequest request)
    : downloadHandler(std::make_shared<DownloadHandlerBuffer>()),
      request_(std::move(request)),
      state_(std::make_shared<State>()) {}

WebRequest::~WebRequest() { state_->aborted = true; }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) { request_.AddHeader(name, value); }

void WebRequest::SendWebRequest() {
  if (sent_) return;
  sent_ = true;
  // Works on a copy, so headers added after sending do not reach the running transfer.
  HttpRequest r = request_;
  if (timeout > 0) r.timeout = std::chrono::seconds(timeout);
  // The progress callback holds State weakly, so it does not prolong its life and a late report is
  // dropped.
  std::weak_ptr<State> weak = state_;
  r.onProgress = [weak](std::int64_t now, std::int64_t total) {
    if (auto s = weak.lock()) {
      s->received = now;
      s->total = total;
    }
  };
  auto state = state_;
  // Captured now: replacing downloadHandler later does not redirect this body.
  auto handler = downloadHandler;
  HttpClient::Shared().Send(
      std::move(r),
      [state, handler](HttpResponse response) {
        {
          std::lock_guard lock(state->mutex);
          state->status = response.status;
          state->headers = response.headers;
          // Both conditions are needed: an abort flagged after the exchange ended otherwise keeps
          // the real result. A 404 with reason "Not Found" gives "HTTP/1.1 404 Not Found", and
          // without a reason just "HTTP/1.1 404".
          if (response.error == NetError::Cancelled && state->aborted)
            state->error = "Request aborted";
          else if (!response.Answered())
            state->error = response.errorText;
          else if (response.status >= 400)
            state->error = "HTTP/1.1 " + std::to_string(response.status) +
                           (response.reason.empty() ? "" : " " + response.reason);
        }
        // Read before the body is moved away on the next line.
        state->received = static_cast<std::int64_t>(response.body.size());
        if (handler) handler->Complete(std::move(response.body));
        // Must come last: a poller that sees done expects the body, status and error to be in
        // place.
        state->done = true;
      },
      CancelSignal::FromFunction([state] { return state->IsCancellationRequested(); }));
}

void WebRequest::Abort() { state_->aborted = true; }

bool WebRequest::isDone() const { return state_->done; }

float WebRequest::downloadProgress() const {
  if (state_->done) return 1.0f;
  std::int64_t total = state_->total, now = state_->received;
  // Also avoids dividing by zero; 512 of 2048 bytes gives 0.25.
  if (total <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(now) / static_cast<double>(total));
}

std::int64_t WebRequest::downloadedBytes() const { return state_->received; }

long WebRequest::responseCode() const {
  // The status is 0 until the completion stores it.
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::string WebRequest::error() const {
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  return state_->headers.Get(name);
}

HttpHeaders WebRequest::GetResponseHeaders() const {
  std::lock_guard lock(state_->mutex);
  return state_->headers;
}

}  // namespace Engine::Net
