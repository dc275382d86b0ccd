// Members scripts commonly use on layout groups, grids, content size fitters, the rebuilder, the layout
// utility and the rect-transform utility. The out parameters of the utility come back as extra results:
// local ok, point = RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, screen, camera).
#include "Platform/UI/Layout/LayoutBindings.h"

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/Core/CoreBindings.h"
#include "Platform/Font/FontBindings.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/UI/Layout/ContentSizeFitter.h"
#include "Platform/UI/Layout/GridLayoutGroup.h"
#include "Platform/UI/Layout/LayoutRebuilder.h"
#include "Platform/UI/Layout/LayoutUtility.h"
#include "Platform/UI/Layout/RectTransformUtility.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UIBindings.h"

namespace Engine::UI {

// Exposes the layout classes and rectangle helpers to Lua scripts. One guarded block first runs
// the UI and font registrations, then binds groups, grids, fitters, the rebuilder and the
// utilities, and adds GameObject factories that take component types. Properties go through the
// C++ setters, so scripts get the same clamping and rebuild marking as native code. Small lambdas
// adapt calls whose C++ form does not suit a script, such as reference arguments that may be nil
// or out parameters.
void RegisterLayoutBindings() {
  static std::once_flag once;
  // Later calls do nothing, and concurrent ones wait until the first has finished. If the block
  // throws, the flag stays unset and the next call runs it again from the top.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    RegisterUIBindings();
    RegisterFontBindings();
    // The six sizes are bound with a getter alone, as they are results of the CalculateLayoutInput
    // calls. The methods are virtual, so calling one of these on a grid runs the grid's override.
    Bind<LayoutGroup>("Engine.UI.LayoutGroup")
        .Base<ScriptBehaviour>()
        .Property("padding", &LayoutGroup::padding, &LayoutGroup::SetPadding)
        .Property("childAlignment", &LayoutGroup::childAlignment, &LayoutGroup::SetChildAlignment)
        .Property("minWidth", &LayoutGroup::minWidth)
        .Property("preferredWidth", &LayoutGroup::preferredWidth)
        .Property("flexibleWidth", &LayoutGroup::flexibleWidth)
        .Property("minHeight", &LayoutGroup::minHeight)
        .Property("preferredHeight", &LayoutGroup::preferredHeight)
        .Property("flexibleHeight", &LayoutGroup::flexibleHeight)
        .Method("CalculateLayoutInputHorizontal", &LayoutGroup::CalculateLayoutInputHorizontal)
        .Method("CalculateLayoutInputVertical", &LayoutGroup::CalculateLayoutInputVertical)
        .Method("SetLayoutHorizontal", &LayoutGroup::SetLayoutHorizontal)
        .Method("SetLayoutVertical", &LayoutGroup::SetLayoutVertical);
    using Grid = GridLayoutGroup;
    // These tables repeat the C++ enums by hand; a new enumerator stays unknown to scripts until
    // it is added here as well.
    Bind<Grid::Corner>("Engine.UI.GridLayoutGroup.Corner")
        .Value("UpperLeft", Grid::Corner::UpperLeft)
        .Value("UpperRight", Grid::Corner::UpperRight)
        .Value("LowerLeft", Grid::Corner::LowerLeft)
        .Value("LowerRight", Grid::Corner::LowerRight);
    Bind<Grid::Axis>("Engine.UI.GridLayoutGroup.Axis")
        .Value("Horizontal", Grid::Axis::Horizontal)
        .Value("Vertical", Grid::Axis::Vertical);
    Bind<Grid::Constraint>("Engine.UI.GridLayoutGroup.Constraint")
        .Value("Flexible", Grid::Constraint::Flexible)
        .Value("FixedColumnCount", Grid::Constraint::FixedColumnCount)
        .Value("FixedRowCount", Grid::Constraint::FixedRowCount);
    // Bad script values are corrected by the setters: a cellSize of (-5, 50) is stored as (0, 50)
    // and a constraintCount of 0 as 1, both with a warning.
    Bind<Grid>("Engine.UI.GridLayoutGroup")
        .Base<LayoutGroup>()
        .Property("startCorner", &Grid::startCorner, &Grid::SetStartCorner)
        .Property("startAxis", &Grid::startAxis, &Grid::SetStartAxis)
        .Property("cellSize", &Grid::cellSize, &Grid::SetCellSize)
        .Property("spacing", &Grid::spacing, &Grid::SetSpacing)
        .Property("constraint", &Grid::constraint, &Grid::SetConstraint)
        .Property("constraintCount", &Grid::constraintCount, &Grid::SetConstraintCount);
    using Fitter = ContentSizeFitter;
    Bind<Fitter::FitMode>("Engine.UI.ContentSizeFitter.FitMode")
        .Value("Unconstrained", Fitter::FitMode::Unconstrained)
        .Value("MinSize", Fitter::FitMode::MinSize)
        .Value("PreferredSize", Fitter::FitMode::PreferredSize);
    // The two methods apply the fit at once instead of waiting for a rebuild; an unconstrained
    // axis stays as it is.
    Bind<Fitter>("Engine.UI.ContentSizeFitter")
        .Base<ScriptBehaviour>()
        .Property("horizontalFit", &Fitter::horizontalFit, &Fitter::SetHorizontalFit)
        .Property("verticalFit", &Fitter::verticalFit, &Fitter::SetVerticalFit)
        .Method("SetLayoutHorizontal", &Fitter::SetLayoutHorizontal)
        .Method("SetLayoutVertical", &Fitter::SetLayoutVertical);
    // MarkLayoutForRebuild is the same call the fitter makes when one of its modes changes.
    Bind<LayoutRebuilder>("Engine.UI.LayoutRebuilder")
        .StaticMethod("ForceRebuildLayoutImmediate", &LayoutRebuilder::ForceRebuildLayoutImmediate)
        .StaticMethod("MarkLayoutForRebuild", &LayoutRebuilder::MarkLayoutForRebuild);
    // The C++ functions take a reference, so the lambdas take a pointer and answer 0 for a null
    // rectangle instead of dereferencing it. The axis is 0 for horizontal and 1 for vertical, as
    // in the layout passes.
    Bind<LayoutUtility>("Engine.UI.LayoutUtility")
        .StaticMethod("GetMinSize", [](RectTransform* r, int axis) { return r ? LayoutUtility::GetMinSize(*r, axis) : 0.f; })
        .StaticMethod("GetPreferredSize",
                      [](RectTransform* r, int axis) { return r ? LayoutUtility::GetPreferredSize(*r, axis) : 0.f; })
        .StaticMethod("GetFlexibleSize",
                      [](RectTransform* r, int axis) { return r ? LayoutUtility::GetFlexibleSize(*r, axis) : 0.f; })
        .StaticMethod("GetMinWidth", [](RectTransform* r) { return r ? LayoutUtility::GetMinWidth(*r) : 0.f; })
        .StaticMethod("GetPreferredWidth", [](RectTransform* r) { return r ? LayoutUtility::GetPreferredWidth(*r) : 0.f; })
        .StaticMethod("GetMinHeight", [](RectTransform* r) { return r ? LayoutUtility::GetMinHeight(*r) : 0.f; })
        .StaticMethod("GetPreferredHeight", [](RectTransform* r) { return r ? LayoutUtility::GetPreferredHeight(*r) : 0.f; });
    // CS.Engine.GameObject("Cell", typeof(CS.Engine.RectTransform), typeof(CS.Engine.UI.GridLayoutGroup)):
    // a UI object built by a script has a RectTransform from the start; other types are added in order.
    auto make = [](const std::string& name, const std::vector<Reflection::Type>& types) {
      // The whole list is searched before anything is created, because the kind of transform is
      // chosen at creation. RectTransform may therefore stand anywhere in the list:
      // (GridLayoutGroup, RectTransform) works like the reverse order. Null types are skipped here
      // and below.
      bool rect = false;
      for (const auto& t : types) rect = rect || (t && t.FullName() == "Engine.RectTransform");
      GameObject& go = rect ? GameObject::Create<RectTransform>(name) : GameObject::Create(name);
      // Both transform types are left out, since the object already got its transform above. A
      // type that cannot be added logs a warning and the loop goes on, so the script still
      // receives the object with the remaining components.
      for (const auto& t : types)
        if (t && t.FullName() != "Engine.RectTransform" && t.FullName() != "Engine.Transform" && !AddComponent(go, t))
          Debug::LogWarning("GameObject \"" + name + "\": " + t.FullName() + " cannot be added by scripts");
      return &go;
    };
    // One overload per number of types, from one to three; a longer list needs a further overload.
    // The helper is captured by value because the factories outlive this block.
    Extend<GameObject>()
        .Factory([make](const std::string& n, Reflection::Type a) { return make(n, {a}); })
        .Factory([make](const std::string& n, Reflection::Type a, Reflection::Type b) { return make(n, {a, b}); })
        .Factory([make](const std::string& n, Reflection::Type a, Reflection::Type b, Reflection::Type c) {
          return make(n, {a, b, c});
        });
    using RTU = RectTransformUtility;
    Bind<RTU>("Engine.RectTransformUtility")
        .StaticMethod("ScreenPointToLocalPointInRectangle",
                      [](RectTransform& rect, Vector2 screen, Camera* cam) {
                        // The out parameter becomes a second result. It is returned on a miss too,
                        // so a script has to check the first result before using the point.
                        Vector2 local;
                        bool hit = RTU::ScreenPointToLocalPointInRectangle(rect, screen, cam, local);
                        return std::tuple<bool, Vector2>(hit, local);
                      })
        .StaticMethod("ScreenPointToWorldPointInRectangle",
                      [](RectTransform& rect, Vector2 screen, Camera* cam) {
                        // Same shape as the local variant, but the point has three components.
                        Vector3 world;
                        bool hit = RTU::ScreenPointToWorldPointInRectangle(rect, screen, cam, world);
                        return std::tuple<bool, Vector3>(hit, world);
                      })
        .StaticMethod("RectangleContainsScreenPoint",
                      [](RectTransform& rect, Vector2 screen, Camera* cam) { return RTU::RectangleContainsScreenPoint(rect, screen, cam); })
        .StaticMethod("RectangleContainsScreenPoint",
                      [](RectTransform& rect, Vector2 screen) { return RTU::RectangleContainsScreenPoint(rect, screen, nullptr); })
        .StaticMethod("WorldToScreenPoint", [](Camera* cam, Vector3 world) { return RTU::WorldToScreenPoint(cam, world); })
        .StaticMethod("ScreenPointToRay", [](Camera* cam, Vector2 screen) { return RTU::ScreenPointToRay(cam, screen); });
  });
}

}  // namespace Engine::UI
