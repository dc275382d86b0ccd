// Calls from the host into the runtime: a method name plus one text (or none), for a named scene object.
//
// Invariants:
//  - Send is safe from any thread; each call-in is posted to the main loop and delivered at its next
//    Drain, one at a time, in sending order, never inside Send.
//  - A call-in is delivered to the receiver registered under the object's name at delivery time; with
//    no such receiver, or a method the receiver lacks, a warning is logged and nothing else happens.
//  - A receiver's failure is logged by the main loop; the next call-in is delivered normally.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Engine::Android {

class CallIns {
 public:
  // Returns false when the receiver has no method of that name.
  using Receiver = std::function<bool(const std::string& method, const std::optional<std::string>& text)>;

  // Keeps a receiver registered for its lifetime.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    Registration& operator=(Registration&& o) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();
    explicit operator bool() const { return id_ != 0; }

   private:
    friend class CallIns;
    explicit Registration(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
  };

  // A later registration under the same name takes over until it ends.
  [[nodiscard]] static Registration Register(const std::string& objectName, Receiver receiver);
  static void Send(const std::string& objectName, const std::string& method,
                   std::optional<std::string> text = std::nullopt);
  static bool HasReceiver(const std::string& objectName);

 private:
  static void Unregister(std::uint64_t id);
  static void Deliver(const std::string& objectName, const std::string& method,
                      const std::optional<std::string>& text);
};

}  // namespace Engine::Android
