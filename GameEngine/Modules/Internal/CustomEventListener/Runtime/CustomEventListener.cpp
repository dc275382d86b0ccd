// The event bus. Chains are immutable vectors replaced on change, so a running dispatch keeps its own.
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace Lumeko::Modules::EventListener {

namespace {

using Chain = std::shared_ptr<const std::vector<EventHandler>>;
using Group = std::map<std::string, Chain, std::less<>>;

std::map<std::string, Group, std::less<>>& Groups() {
  // Allocated and never deleted, so handlers may still be added or removed while other static
  // objects are destroyed at exit.
  static auto* groups = new std::map<std::string, Group, std::less<>>();  // lives for the process
  return *groups;
}

// Returns a shared owner of the chain, or null when the group or the event is unknown. Stored
// chains are never empty, since removal erases the entry with its last handler, so a non-null
// result means there is a listener.
Chain Lookup(std::string_view group, std::string_view event) {
  auto& groups = Groups();
  auto g = groups.find(group);
  if (g == groups.end()) return nullptr;
  auto e = g->second.find(event);
  return e == g->second.end() ? nullptr : e->second;
}

}  // namespace

EventHandler EventHandler::Make(Fn fn) {
  static std::atomic<std::uint64_t> next{1};
  static const char tag = 0;  // the target every C++ handler shares; the id tells them apart
  // Each call takes a new id, so two handlers made from the same function differ. Code that wants
  // to remove its handler later must keep the one returned here.
  return EventHandler(&tag, next++, std::move(fn));
}

void CustomEventListener::AddEventListener(std::string_view eventName, const EventHandler& handler, bool isGlobal) {
  AddEventListener(isGlobal ? GlobalGroup : LocalGroup, eventName, handler);
}

void CustomEventListener::AddEventListener(std::string_view groupName, std::string_view eventName,
                                           const EventHandler& handler) {
  if (!handler) return;
  auto& groups = Groups();
  auto g = groups.find(groupName);
  if (g == groups.end()) g = groups.emplace(std::string(groupName), Group{}).first;
  auto e = g->second.find(eventName);
  if (e == g->second.end()) {
    g->second.emplace(std::string(eventName), std::make_shared<const std::vector<EventHandler>>(1, handler));
    return;
  }
  // The current vector may be in use by a running dispatch, so the handler goes into a copy that
  // then replaces it. Duplicates are kept: a handler added twice runs twice.
  auto next = std::make_shared<std::vector<EventHandler>>(*e->second);
  next->push_back(handler);
  e->second = std::move(next);
}

void CustomEventListener::RemoveEventListener(std::string_view eventName, const EventHandler& handler, bool isGlobal) {
  RemoveEventListener(isGlobal ? GlobalGroup : LocalGroup, eventName, handler);
}

void CustomEventListener::RemoveEventListener(std::string_view groupName, std::string_view eventName,
                                              const EventHandler& handler) {
  auto& groups = Groups();
  auto g = groups.find(groupName);
  if (g == groups.end()) return;
  auto e = g->second.find(eventName);
  if (e == g->second.end()) return;
  // An empty handler means the whole event: all its handlers go at once.
  if (!handler) {
    g->second.erase(e);
    return;
  }
  auto next = std::make_shared<std::vector<EventHandler>>(*e->second);
  // Removes all copies of the handler, not just one. If none matched, the sizes are equal and the
  // stored chain stays as it is.
  std::erase(*next, handler);
  if (next->empty()) {
    g->second.erase(e);
  } else if (next->size() != e->second->size()) {
    e->second = std::move(next);
  }
}

bool CustomEventListener::HasEventListener(std::string_view eventName) {
  return Lookup(LocalGroup, eventName) || Lookup(GlobalGroup, eventName);
}

// Local handlers run before global ones. The global chain is looked up only after the local
// handlers return, so a global listener added by one of them already gets this event.
void CustomEventListener::DispatchEvent(std::string_view eventName, const EventArg& arg) {
  DispatchEvent(LocalGroup, eventName, arg);
  DispatchEvent(GlobalGroup, eventName, arg);
}

void CustomEventListener::DispatchEvent(std::string_view groupName, std::string_view eventName, const EventArg& arg) {
  // The local owner keeps the chain alive if a handler removes itself or clears the bus. Handlers
  // added to this chain meanwhile wait for the next dispatch, and removed ones still run in this
  // one.
  Chain chain = Lookup(groupName, eventName);
  if (!chain) return;
  for (const auto& h : *chain) h(arg);
}

void CustomEventListener::Clear(bool isClearAll) {
  if (isClearAll) {
    ClearAll();
    return;
  }
  // By default only the local group is emptied; the global group and groups with other names keep
  // their listeners.
  auto g = Groups().find(LocalGroup);
  if (g != Groups().end()) g->second.clear();
}

void CustomEventListener::ClearAll() { Groups().clear(); }

}  // namespace Lumeko::Modules::EventListener
