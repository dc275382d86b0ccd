/*
 * Reads an HTTP response piece by piece on the calling thread. OpenStream starts the transfer and
 * pumps it until the headers are in; Read then hands out buffered bytes and pumps again only when
 * none are left, so the transfer advances only during these calls. End settles the outcome, and
 * the accessors report it from the transfer's response, or give fixed defaults when the stream has
 * no Impl.
 */
#include "Platform/Net/HttpStream.h"

#include <algorithm>
#include <cstring>

#include "Platform/Net/CurlTransfer.h"
#include "Platform/Net/HttpClient.h"

namespace Engine::Net {

// A private multi handle driven on the calling thread, so the wait for data can also watch the cancel
// signal; one transfer per stream.
struct HttpStream::Impl {
  std::unique_ptr<Detail::CurlTransfer> transfer;
  CURLM* multi = nullptr;
  bool attached = false;
  bool finished = false;
  std::int64_t bytesRead = 0;

  // The members are destroyed after this body, so transfer still provides the library and the easy
  // handle here. multi stays null when setup failed.
  ~Impl() { Detach(); if (multi) transfer->Api()->multi_cleanup(multi); }

  // The attached flag makes a second call harmless: End detaches, and the destructor calls this
  // again.
  void Detach() {
    if (attached) {
      transfer->Api()->multi_remove_handle(multi, transfer->Easy());
      attached = false;
    }
  }

  // Callers test finished first, so an outcome once settled is not overwritten.
  void End(CURLcode code, bool cancelled) {
    Detach();
    finished = true;
    if (cancelled)
      transfer->FinishWith(NetError::Cancelled, "the request was cancelled");
    else
      transfer->Finish(code);
  }

  // Drives the transfer until `ready` holds or the exchange is over.
  template <class Pred>
  void Pump(Pred ready) {
    while (!finished && !ready()) {
      if (transfer->Cancelled()) {
        End(CURLE_OK, true);
        return;
      }
      int running = 0;
      transfer->Api()->multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = transfer->Api()->multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE) End(msg->data.result, false);
      // Tested again before waiting, since multi_perform may just have delivered what ready asks
      // for and the poll would only delay it.
      if (finished || ready()) return;
      // The 50 ms limit sets how long a cancel can go unnoticed while no data arrives.
      transfer->Api()->multi_poll(multi, nullptr, 0, 50, nullptr);
    }
  }
};

HttpStream HttpClient::OpenStream(HttpRequest request, CancelSignal cancel) {
  auto impl = std::make_unique<HttpStream::Impl>();
  impl->transfer = std::make_unique<Detail::CurlTransfer>(std::move(request), std::move(cancel));
  auto& t = *impl->transfer;
  // A failed setup still yields a stream, whose Error tells the reason. Returning before
  // multi_init leaves nothing attached for the destructor to undo.
  if (t.setupError != NetError::None) {
    t.FinishWith(t.setupError, t.setupErrorText);
    impl->finished = true;
    return HttpStream(std::move(impl));
  }
  impl->multi = t.Api()->multi_init();
  t.Api()->multi_add_handle(impl->multi, t.Easy());
  impl->attached = true;
  // Body bytes that arrive along with the headers stay in the transfer's buffer for the first
  // Read.
  impl->Pump([&t] { return t.HeadersDone(); });
  return HttpStream(std::move(impl));
}

HttpStream::HttpStream() = default;
HttpStream::HttpStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpStream::HttpStream(HttpStream&&) noexcept = default;
HttpStream& HttpStream::operator=(HttpStream&&) noexcept = default;
HttpStream::~HttpStream() = default;

namespace {
// Accessors return references, so their defaults need storage that outlives the call.
const HttpHeaders kNoHeaders;
const std::string kNoText;
const std::string kNotOpened = "the stream was not opened";
}  // namespace

bool HttpStream::HasHeaders() const { return impl_ && impl_->transfer->HeadersDone(); }
long HttpStream::Status() const { return HasHeaders() ? impl_->transfer->response.status : 0; }
const HttpHeaders& HttpStream::Headers() const { return HasHeaders() ? impl_->transfer->response.headers : kNoHeaders; }
const std::string& HttpStream::EffectiveUrl() const { return impl_ ? impl_->transfer->response.effectiveUrl : kNoText; }

std::size_t HttpStream::Read(std::span<std::uint8_t> buffer) {
  if (!impl_ || buffer.empty()) return 0;
  auto& t = *impl_->transfer;
  auto available = [&t] { return t.body.size() > t.bodyOffset; };
  // The buffer is reset only once it is used up. With 10 bytes held and a 4-byte span, reads
  // return 4, 4 and 2, and the next one pumps. Bytes buffered before the exchange ended are
  // therefore still delivered.
  if (!available()) {
    t.body.clear();
    t.bodyOffset = 0;
    impl_->Pump(available);
  }
  std::size_t n = std::min(buffer.size(), t.body.size() - t.bodyOffset);
  // Pump ended without new data, so the exchange is over; BodyComplete and Error tell a full body
  // from a failure.
  if (n == 0) return 0;
  std::memcpy(buffer.data(), t.body.data() + t.bodyOffset, n);
  t.bodyOffset += n;
  impl_->bytesRead += static_cast<std::int64_t>(n);
  return n;
}

std::int64_t HttpStream::BytesRead() const { return impl_ ? impl_->bytesRead : 0; }
bool HttpStream::Finished() const { return !impl_ || impl_->finished; }

bool HttpStream::BodyComplete() const {
  return impl_ && impl_->finished && impl_->transfer->response.bodyComplete;
}

NetError HttpStream::Error() const {
  return impl_ ? impl_->transfer->response.error : NetError::InvalidRequest;
}

const std::string& HttpStream::ErrorText() const {
  return impl_ ? impl_->transfer->response.errorText : kNotOpened;
}

void HttpStream::Abort() {
  // A finished exchange keeps its result; one still running ends as Cancelled, though bytes
  // already buffered can still be read.
  if (impl_ && !impl_->finished) impl_->End(CURLE_OK, true);
}

}  // namespace Engine::Net
