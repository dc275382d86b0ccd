// The developer tools' event-bus events, named after their values.
#pragma once

namespace Lumeko::Others {

enum class CustomEventMsg { DebugInfo = 0 };

constexpr const char* EventName(CustomEventMsg msg) {
  switch (msg) {
    case CustomEventMsg::DebugInfo: return "DebugInfo";
  }
  return "";
}

}  // namespace Lumeko::Others
