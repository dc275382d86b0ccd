// The player-preferences statics scripts use.
#include "Platform/PlayerPrefs/PlayerPrefsBindings.h"

#include <mutex>
#include <string>

#include "Platform/Lua/ClassBinder.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"

namespace Engine {

// Exposes the preferences store to scripts as static methods of Engine.PlayerPrefs, each
// forwarding to the C++ store. The lambdas take std::string where the store takes string_view, and
// the trailing arguments of the getters are the defaults for a call that leaves the second
// argument out. Save drops its bool, so a script gets no result from it. The once_flag makes
// repeated or concurrent calls register a single time.
void RegisterPlayerPrefsBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using P = PlayerPrefs;
    Bind<P>("Engine.PlayerPrefs")
        .StaticMethod("HasKey", [](const std::string& k) { return P::HasKey(k); })
        .StaticMethod("DeleteKey", [](const std::string& k) { P::DeleteKey(k); })
        .StaticMethod("DeleteAll", &P::DeleteAll)
        .StaticMethod("Save", [] { P::Save(); })
        .StaticMethod("GetString", [](const std::string& k, const std::string& d) { return P::GetString(k, d); }, std::string())
        .StaticMethod("SetString", [](const std::string& k, const std::string& v) { P::SetString(k, v); })
        .StaticMethod("GetInt", [](const std::string& k, int d) { return P::GetInt(k, d); }, 0)
        .StaticMethod("SetInt", [](const std::string& k, int v) { P::SetInt(k, v); })
        .StaticMethod("GetFloat", [](const std::string& k, float d) { return P::GetFloat(k, d); }, 0.f)
        .StaticMethod("SetFloat", [](const std::string& k, float v) { P::SetFloat(k, v); });
  });
}

}  // namespace Engine
