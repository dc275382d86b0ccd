// Members scripts use on fonts and texts.
#include "Platform/Font/FontBindings.h"

#include <mutex>

#include "Platform/Font/Text.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/UI/UIBindings.h"

namespace Engine {

// Makes fonts and texts reachable from scripts, and runs the body once however often or from
// whichever thread it is called. The UI bindings go first because Text names Graphic as its base,
// and Text is bound before TextMeshProUGUI for the same reason. The label adds no members of its
// own, so whatever a script uses on it comes through Text. Text and font are set through their
// setters, while the two preferred sizes have only a getter and so are computed from the current
// values on each read.
void RegisterFontBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    RegisterUIBindings();
    Bind<TextAnchor>("Engine.TextAnchor")
        .Value("UpperLeft", TextAnchor::UpperLeft)
        .Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight)
        .Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter)
        .Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft)
        .Value("LowerCenter", TextAnchor::LowerCenter)
        .Value("LowerRight", TextAnchor::LowerRight);
    Bind<Font>("Engine.Font").StaticMethod("GetBuiltin", &Font::GetBuiltin);
    Bind<UI::Text>("Engine.UI.Text")
        .Base<Graphic>()
        .Property("text", &UI::Text::text, &UI::Text::SetText)
        .Property("font", &UI::Text::font, &UI::Text::SetFont)
        .Field("fontSize", &UI::Text::fontSize)
        .Field("alignment", &UI::Text::alignment)
        .Field("lineSpacing", &UI::Text::lineSpacing)
        .Property("preferredWidth", &UI::Text::preferredWidth)
        .Property("preferredHeight", &UI::Text::preferredHeight);
    Bind<TMPro::TextMeshProUGUI>("TMPro.TextMeshProUGUI").Base<UI::Text>();
  });
}

}  // namespace Engine
