// The process-wide event bus: group name -> event name -> ordered handler chain.
//
// Invariants:
//  - An event entry exists only while its chain holds a handler; a group, once made, stays until ClearAll.
//  - A null handler is never stored; the same handler may be stored twice and then runs twice.
//  - Dispatch runs the chain current at its lookup: handlers added or removed meanwhile count from the
//    next dispatch. Dispatch by event name looks up "Local", runs it, then looks up "Global".
//  - A handler's failure propagates to the dispatcher and stops the rest of that dispatch.
//  - Main thread only; re-entrant (handlers may add, remove and dispatch).
#pragma once

#include <string>
#include <string_view>

#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/EventHandler.h"

namespace Lumeko::Modules::EventListener {

class CustomEventListener {
 public:
  static constexpr const char* LocalGroup = "Local";
  static constexpr const char* GlobalGroup = "Global";

  static void AddEventListener(std::string_view eventName, const EventHandler& handler, bool isGlobal = false);
  static void AddEventListener(std::string_view groupName, std::string_view eventName, const EventHandler& handler);

  // A null handler removes the whole entry.
  static void RemoveEventListener(std::string_view eventName, const EventHandler& handler = {}, bool isGlobal = false);
  static void RemoveEventListener(std::string_view groupName, std::string_view eventName, const EventHandler& handler);

  // Only "Local" and "Global" are consulted.
  static bool HasEventListener(std::string_view eventName);

  static void DispatchEvent(std::string_view eventName, const EventArg& arg = std::nullopt);
  static void DispatchEvent(std::string_view groupName, std::string_view eventName, const EventArg& arg);

  // false: empties "Local" (the group stays); true: ClearAll.
  static void Clear(bool isClearAll = false);
  static void ClearAll();
};

}  // namespace Lumeko::Modules::EventListener
