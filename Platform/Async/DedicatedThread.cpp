// Dedicated threads: naming, failure logging and the finished flag.
#include "Platform/Async/DedicatedThread.h"

#include <pthread.h>

#include <exception>

#include "Platform/Log/Debug.h"

namespace Engine::Async {

// Runs a function on its own named thread, logs whatever escapes it, and sets a shared flag once
// it has ended, by return or by throw. The thread captures copies of the name and the flag pointer
// and never touches the object, so the object can be moved while the function runs. Assignment and
// destruction both go through Join.
DedicatedThread::DedicatedThread(std::string name, std::function<void()> fn)
    : name_(std::move(name)), finished_(std::make_shared<std::atomic<bool>>(false)) {
  thread_ = std::thread([name = name_, finished = finished_, fn = std::move(fn)] {
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
    try {
      if (fn) fn();
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
    finished->store(true, std::memory_order_release);
  });
}

DedicatedThread& DedicatedThread::operator=(DedicatedThread&& other) noexcept {
  if (this != &other) {
    // Assigning over a joinable std::thread calls std::terminate, so the old thread must be joined
    // or detached first.
    Join();
    name_ = std::move(other.name_);
    finished_ = std::move(other.finished_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void DedicatedThread::Join() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // released from its own function: it ends when that returns
  } else {
    thread_.join();
  }
}

}  // namespace Engine::Async
