/*
 * Runs buffered HTTP exchanges on one service thread. Send wraps a request in a Pending, and
 * Submit queues it under the mutex. Run takes the queue over, attaches the transfers to the multi
 * handle and ends them through End, which passes the response to the completion. Without a multi
 * handle, RunWithoutTransport fails the queued exchanges instead. SendAndWait is Send with a
 * completion that fulfils a promise.
 */
#include "Platform/Net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Log/Debug.h"
#include "Platform/Net/CurlTransfer.h"

namespace Engine::Net {
namespace {

struct Pending {
  std::unique_ptr<Detail::CurlTransfer> transfer;
  HttpClient::Completion done;
};

// Call it after Finish or FinishWith has settled the response. Exceptions stop here because one
// that escaped the service thread would terminate the process.
void Complete(Pending& p) {
  p.transfer->response.body = std::move(p.transfer->body);
  if (!p.done) return;
  try {
    p.done(std::move(p.transfer->response));
  } catch (const std::exception& e) {
    Debug::LogException(e);
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

}  // namespace

// The service loop: adds queued transfers, drives the multi handle, completes finished and cancelled
// ones. Only this thread touches the multi handle and the active list.
struct HttpClient::Impl {
  const Detail::CurlLibrary* api = Detail::CurlLibrary::Get();
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::vector<Pending> incoming;  // guarded by mutex
  bool stopping = false;          // guarded by mutex
  std::vector<Pending> active;
  std::thread thread;

  std::condition_variable wake;  // the service loop's wake-up without libcurl

  Impl() {
    if (api) multi = api->multi_init();
    // Started in the constructor body, so every member, wake included, is built and multi is
    // settled before the thread picks its loop.
    thread = std::thread([this] { multi ? Run() : RunWithoutTransport(); });
  }

  ~Impl() {
    {
      // Setting the flag under the mutex keeps RunWithoutTransport from missing the wake-up
      // between testing its condition and going to sleep.
      std::lock_guard lock(mutex);
      stopping = true;
    }
    Wake();
    thread.join();
    // The loop uses multi until it returns, so the cleanup has to follow the join.
    if (multi) api->multi_cleanup(multi);
  }

  // curl_multi_wakeup may be called from another thread while the loop polls. If no poll is
  // running, the next one returns at once, so a wake-up is not lost.
  void Wake() {
    if (multi) api->multi_wakeup(multi);
    else wake.notify_one();
  }

  void Submit(Pending p) {
    // p is moved from only when it is queued, so a refused one is still whole below. It is
    // completed after the lock is released, so done never runs with the mutex held.
    bool queued = false;
    {
      std::lock_guard lock(mutex);
      if (!stopping) {
        incoming.push_back(std::move(p));
        queued = true;
      }
    }
    if (!queued) {  // the client is going away
      p.transfer->FinishWith(NetError::Cancelled, "the HTTP client was shut down");
      Complete(p);
      return;
    }
    Wake();
  }

  // Takes the entry out of active before its completion runs, and detaches the easy handle from
  // multi while p still keeps the transfer alive. Later entries move down by one index. The code
  // is ignored when cancelled is true.
  void End(std::size_t i, CURLcode code, bool cancelled) {
    Pending p = std::move(active[i]);
    active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    api->multi_remove_handle(multi, p.transfer->Easy());
    if (cancelled)
      p.transfer->FinishWith(NetError::Cancelled, "the request was cancelled");
    else
      p.transfer->Finish(code);
    Complete(p);
  }

  // Returns active.size() when no entry has that handle; callers must test for it.
  std::size_t IndexOf(CURL* easy) const {
    for (std::size_t i = 0; i < active.size(); ++i)
      if (active[i].transfer->Easy() == easy) return i;
    return active.size();
  }

  // Without libcurl every exchange ends with the reason its transfer carries, still on this thread.
  void RunWithoutTransport() {
    for (;;) {
      std::vector<Pending> fresh;
      bool stop;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !incoming.empty(); });
        fresh.swap(incoming);
        stop = stopping;
      }
      for (auto& p : fresh) {
        auto& t = *p.transfer;
        // A transfer that was set up without error still cannot run here, so it is given a reason
        // of its own.
        if (t.setupError == NetError::None) {
          t.setupError = NetError::Transport;
          t.setupErrorText = "could not create the HTTP service";
        }
        t.FinishWith(t.setupError, t.setupErrorText);
        Complete(p);
      }
      if (stop) return;
    }
  }

  void Run() {
    for (;;) {
      std::vector<Pending> fresh;
      bool stop;
      {
        // The queue and the flag are read under one lock. Submit queues nothing once stopping is
        // set, so when stop is true, fresh holds the last work there will be.
        std::lock_guard lock(mutex);
        fresh.swap(incoming);
        stop = stopping;
      }
      for (auto& p : fresh) {
        // Tested first, so a request that could not be set up reports that reason even when it is
        // also cancelled.
        if (p.transfer->setupError != NetError::None) {
          p.transfer->FinishWith(p.transfer->setupError, p.transfer->setupErrorText);
          Complete(p);
        } else if (stop || p.transfer->Cancelled()) {
          p.transfer->FinishWith(NetError::Cancelled, "the request was cancelled");
          Complete(p);
        } else {
          api->multi_add_handle(multi, p.transfer->Easy());
          active.push_back(std::move(p));
        }
      }
      // Ends what is still attached, from the back so that erase moves nothing, and leaves no
      // handle in multi for the destructor.
      if (stop) {
        while (!active.empty()) End(active.size() - 1, CURLE_OK, true);
        return;
      }
      int running = 0;
      api->multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = api->multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        std::size_t i = IndexOf(msg->easy_handle);
        // The result is passed by value, because removing the handle in End invalidates msg.
        if (i < active.size()) End(i, msg->data.result, false);
      }
      // Walks backwards because End erases: after End(2) the old entry 3 sits at 2, but it has
      // already been checked.
      for (std::size_t i = active.size(); i-- > 0;)
        if (active[i].transfer->Cancelled()) End(i, CURLE_OK, true);
      // Cancel signals are looked at only between polls, so active transfers limit the wait to 50
      // ms. An idle loop can wait 1000 ms, as Submit wakes it.
      api->multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
    }
  }
};

HttpClient::HttpClient() = default;
// Defined here, where Impl is complete, as unique_ptr needs to delete it. A client that never sent
// anything has no Impl and no thread to join.
HttpClient::~HttpClient() = default;

void HttpClient::Send(HttpRequest request, Completion done, CancelSignal cancel) {
  Pending p{std::make_unique<Detail::CurlTransfer>(std::move(request), std::move(cancel)), std::move(done)};
  // The service thread and libcurl start with the first exchange, not with the client.
  std::call_once(started_, [this] { impl_ = std::make_unique<Impl>(); });
  // call_once returns only after impl_ is set, even when another thread is the one creating it.
  impl_->Submit(std::move(p));
}

HttpResponse HttpClient::SendAndWait(HttpRequest request, CancelSignal cancel) {
  // std::function needs a copyable callable and a promise can only be moved, so the lambda holds
  // it through a shared_ptr.
  auto promise = std::make_shared<std::promise<HttpResponse>>();
  auto future = promise->get_future();
  Send(std::move(request), [promise](HttpResponse r) { promise->set_value(std::move(r)); }, std::move(cancel));
  return future.get();
}

HttpClient& HttpClient::Shared() {
  static HttpClient client;
  return client;
}

}  // namespace Engine::Net
