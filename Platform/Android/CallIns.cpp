// Call-in receivers by object name, and delivery through the main loop.
#include "Platform/Android/CallIns.h"

#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"

namespace Engine::Android {

namespace {

// Routes host calls to receivers registered by object name. Register adds a slot and returns a
// Registration whose end removes it; Send only posts to the main loop, where Deliver looks the
// receiver up and calls it. The slots sit in one mutex-guarded registry.
struct Slot {
  std::uint64_t id;
  std::string name;
  std::shared_ptr<CallIns::Receiver> receiver;
};

struct Registry {
  std::mutex mutex;
  std::vector<Slot> slots;  // later registrations last
  std::uint64_t nextId = 1;
};

Registry& Reg() {
  static Registry* r = new Registry();  // never destroyed: hosts may send during exit
  return *r;
}

// Searches from the newest slot back, so when the later of two namesakes ends, the earlier one
// answers again. The shared pointer keeps a receiver alive even if it is unregistered during its
// own call.
std::shared_ptr<CallIns::Receiver> Find(const std::string& name) {
  std::lock_guard lock(Reg().mutex);
  for (auto it = Reg().slots.rbegin(); it != Reg().slots.rend(); ++it) {
    if (it->name == name) return it->receiver;
  }
  return nullptr;
}

}  // namespace

CallIns::Registration& CallIns::Registration::operator=(Registration&& o) noexcept {
  if (this != &o) {
    // The held registration ends before the new id is taken over, or its slot would never be
    // removed.
    if (id_) CallIns::Unregister(id_);
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

CallIns::Registration::~Registration() {
  if (id_) CallIns::Unregister(id_);
}

CallIns::Registration CallIns::Register(const std::string& objectName, Receiver receiver) {
  std::lock_guard lock(Reg().mutex);
  // Ids start at 1 because 0 marks an empty Registration.
  std::uint64_t id = Reg().nextId++;
  Reg().slots.push_back({id, objectName, std::make_shared<Receiver>(std::move(receiver))});
  return Registration(id);
}

void CallIns::Unregister(std::uint64_t id) {
  std::lock_guard lock(Reg().mutex);
  std::erase_if(Reg().slots, [id](const Slot& s) { return s.id == id; });
}

bool CallIns::HasReceiver(const std::string& objectName) { return Find(objectName) != nullptr; }

void CallIns::Send(const std::string& objectName, const std::string& method, std::optional<std::string> text) {
  Async::MainLoop::Instance().Post(
      [objectName, method, text = std::move(text)] { Deliver(objectName, method, text); });
}

void CallIns::Deliver(const std::string& objectName, const std::string& method,
                      const std::optional<std::string>& text) {
  auto receiver = Find(objectName);
  if (!receiver) {
    Debug::LogWarning("SendMessage: object " + objectName + " not found!");
    return;
  }
  // Called without the registry lock, so a receiver may itself register or unregister.
  if (!(*receiver)(method, text)) {
    Debug::LogWarning("SendMessage: " + objectName + " has no receiver for " + method + "!");
  }
}

}  // namespace Engine::Android
