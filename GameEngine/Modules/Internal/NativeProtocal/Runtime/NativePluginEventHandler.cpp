// Host callbacks: handled in place, routed by action, or re-dispatched on the event bus.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativePluginEventHandler.h"

#include <cstdlib>
#include <map>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/LKServerDataRequest.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "Platform/Text/Format.h"

using Lumeko::Modules::EventListener::CustomEventListener;
namespace J = Lumeko::Modules::Native::HostJson;

namespace {

// The logger is fetched on first use, not during static initialisation, and the same one is reused
// afterwards.
const std::shared_ptr<Lumeko::Log::ILog>& Logger() {
  static auto log = Lumeko::Log::LogManager::GetLogger("NativePluginEventHandler");
  return log;
}

// Spaces and tabs are trimmed at both ends first, because a trailing blank would otherwise fail
// the full-length check below. " 12 " gives 12, while blank text and "12px" give nullopt.
std::optional<double> Number(std::string text) {
  auto b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  text = text.substr(b, text.find_last_not_of(" \t") - b + 1);
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it can't use, so anything short of the end means the text
  // is not purely a number.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

void NativePluginEventHandler::Init() {
  // The registration uses the game object's name, which the host must address. The lambda captures
  // this, so it must not run after the object is gone.
  callIns_ = Engine::Android::CallIns::Register(
      gameObject()->name(), [this](const std::string& m, const std::optional<std::string>& t) { return Receive(m, t); });
}

// The name is resolved before the try block, so an unknown name runs nothing. A null text reaches
// the handler as an empty string.
bool NativePluginEventHandler::Receive(const std::string& method, const std::optional<std::string>& text) {
  using Self = NativePluginEventHandler;
  using WithText = void (Self::*)(const std::string&);
  // Maps the host's method name to a handler taking one text. A new callback of that shape needs
  // an entry here, or Receive rejects it.
  static const std::map<std::string, WithText, std::less<>> withText = {
      {"VERIFY_CALLBACK", &Self::VERIFY_CALLBACK},
      {"SERVER_DATA_EXCHANGE_CALLBACK", &Self::SERVER_DATA_EXCHANGE_CALLBACK},
      {"U3D_NCI", &Self::U3D_NCI},
      {"FOLD_SCREEN_CHANGE", &Self::FOLD_SCREEN_CHANGE},
      {"PLAY_MOVIE_CALLBACK", &Self::PLAY_MOVIE_CALLBACK},
      {"REQUEST_PERMISSIONS_CALLBACK", &Self::REQUEST_PERMISSIONS_CALLBACK},
      {"BANNER_SHOW_STATE", &Self::BANNER_SHOW_STATE},
      {"WELCOME_AUDIO_PLAY_EXIT_CALLBACK", &Self::WELCOME_AUDIO_PLAY_EXIT_CALLBACK},
      {"REWARD_INCENTIVE_VIDEO_BACK", &Self::REWARD_INCENTIVE_VIDEO_BACK},
      {"PARENT_CENTER_CALLBACK", &Self::PARENT_CENTER_CALLBACK},
      {"LoginStateChange", &Self::LoginStateChange},
      {"CUSTOM_AUDIO_PLAY_EXIT_CALLBACK", &Self::CUSTOM_AUDIO_PLAY_EXIT_CALLBACK},
      {"CUSTOM_VIDEO_EXIT_CALLBACK", &Self::CUSTOM_VIDEO_EXIT_CALLBACK},
      {"WELCOME_ACTIVITY_CALLBACK", &Self::WELCOME_ACTIVITY_CALLBACK},
      {"PLAY_LOCAL_VIDEO_RESULT", &Self::PLAY_LOCAL_VIDEO_RESULT},
  };
  auto it = withText.find(method);
  // These two names are not in the table, so the iterator is end() for them. They must be branched
  // off before it is dereferenced.
  bool noArgument = method == "END_SPLASH" || method == "ON_FROM_COCOS_TO_UNITY";
  if (it == withText.end() && !noArgument) return false;
  // The callback boundary: a failure ends this callback only.
  try {
    if (method == "END_SPLASH") {
      END_SPLASH();
    } else if (method == "ON_FROM_COCOS_TO_UNITY") {
      ON_FROM_COCOS_TO_UNITY();
    } else {
      (this->*(it->second))(text.value_or(""));
    }
  } catch (const std::exception& e) {
    Logger()->Error(Engine::Text::Format("host callback {0} failed", method), e);
  } catch (...) {
    Logger()->Error(Engine::Text::Format("host callback {0} failed", method));
  }
  // True means the name was known; it is also returned after a handler failed.
  return true;
}

void NativePluginEventHandler::END_SPLASH() {
  if (Lumeko::App::Info::SupportEngineProtocol) return;
  // The flag is set before the action runs, so the end of the splash is recorded even when no
  // action is installed yet or the action throws.
  isRemoveSplash = true;
  if (closeSplashAction) closeSplashAction();
}

void NativePluginEventHandler::VERIFY_CALLBACK(const std::string& text) {
  Lumeko::Modules::Native::NativeProtocol::OnVerifyCallback(text);
}

void NativePluginEventHandler::SERVER_DATA_EXCHANGE_CALLBACK(const std::string& text) {
  Lumeko::Net::Default::LKServerDataRequest::HandleMessageCallback(text);
}

void NativePluginEventHandler::U3D_NCI(const std::string& text) {
  // Parsing comes before the debug line, so if it throws, the text is not logged and Receive's
  // catch reports the failure.
  J::Data message = J::Parse(text);
  Logger()->Debug("U3D_NCI=:\n" + text);
  if (!J::IsObject(message)) {
    Logger()->Warn("U3D_NCI: not a JSON object: " + text);
    return;
  }
  auto actionType = J::AsText(J::Member(message, "actionType"));
  if (!actionType) {
    Logger()->Warn("U3D_NCI: no actionType: " + text);
    return;
  }
  // A missing action and an empty one are treated alike from here on.
  std::string action = J::AsText(J::Member(message, "action")).value_or("");
  // "CommonAction" with "GameStart" goes out as "CommonAction_GameStatus"; with "Pay" it goes out
  // as "CommonAction" with "Pay" as a second key. The search is case-sensitive and finds "Game" at
  // any position. Listeners receive the whole original text in each case, not the parsed object.
  if (*actionType == "CommonAction" && action.find("Game") != std::string::npos) {
    CustomEventListener::DispatchEvent("CommonAction_GameStatus", text);
  } else if (action.empty()) {
    CustomEventListener::DispatchEvent(*actionType, text);
  } else {
    CustomEventListener::DispatchEvent(*actionType, action, text);
  }
}

std::optional<std::string> NativePluginEventHandler::FoldScreenArgument(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The part is stored before the end test, so the piece after the last bar is kept even when
  // empty: "800|" yields "800" and "", and text without a bar yields one part.
  for (auto bar = text.find('|'); ; bar = text.find('|', start)) {
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // Text such as "800" or "1|2|3" ends here with zeros, which are still dispatched, whereas "800|"
  // passes and becomes nullopt below because its second part is blank.
  if (parts.size() != 2) return std::string(R"({"x":0,"y":0})");
  auto x = Number(parts[0]), y = Number(parts[1]);
  if (!x || !y) return std::nullopt;
  return "{\"x\":" + Engine::Text::NumberText(*x) + ",\"y\":" + Engine::Text::NumberText(*y) + "}";
}

void NativePluginEventHandler::FOLD_SCREEN_CHANGE(const std::string& text) {
  auto arg = FoldScreenArgument(text);
  if (!arg) {
    Logger()->Warn("FOLD_SCREEN_CHANGE: not two numbers: " + text);
    return;
  }
  CustomEventListener::DispatchEvent("FOLD_SCREEN_CHANGE", *arg);
}

void NativePluginEventHandler::ON_FROM_COCOS_TO_UNITY() { CustomEventListener::DispatchEvent("ON_FROM_COCOS_TO_UNITY", ""); }

// The method name doubles as the event name through #name, so renaming a method also renames the
// event its listeners wait for.
#define LUMEKO_RELAYED_CALLBACK(name) \
  void NativePluginEventHandler::name(const std::string& text) { CustomEventListener::DispatchEvent(#name, text); }
// Each name needs its entry in Receive's table too. PLAY_MOVIE_CALLBACK only goes on the bus here;
// the handler stored in NativeAndroid runs through NativeProtocol::OnPlayMovieCallback.
LUMEKO_RELAYED_CALLBACK(PLAY_MOVIE_CALLBACK)
LUMEKO_RELAYED_CALLBACK(REQUEST_PERMISSIONS_CALLBACK)
LUMEKO_RELAYED_CALLBACK(BANNER_SHOW_STATE)
LUMEKO_RELAYED_CALLBACK(WELCOME_AUDIO_PLAY_EXIT_CALLBACK)
LUMEKO_RELAYED_CALLBACK(REWARD_INCENTIVE_VIDEO_BACK)
LUMEKO_RELAYED_CALLBACK(PARENT_CENTER_CALLBACK)
LUMEKO_RELAYED_CALLBACK(LoginStateChange)
LUMEKO_RELAYED_CALLBACK(CUSTOM_AUDIO_PLAY_EXIT_CALLBACK)
LUMEKO_RELAYED_CALLBACK(CUSTOM_VIDEO_EXIT_CALLBACK)
LUMEKO_RELAYED_CALLBACK(WELCOME_ACTIVITY_CALLBACK)
LUMEKO_RELAYED_CALLBACK(PLAY_LOCAL_VIDEO_RESULT)
#undef LUMEKO_RELAYED_CALLBACK
