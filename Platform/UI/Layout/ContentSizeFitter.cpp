// Sizing a rectangle to what its layout elements report.
#include "Platform/UI/Layout/ContentSizeFitter.h"

#include <algorithm>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/UI/Layout/LayoutControllers.h"
#include "Platform/UI/Layout/LayoutRebuilder.h"
#include "Platform/UI/Layout/LayoutUtility.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

// Resizes an object's own rectangle, per axis, to the min or preferred size LayoutUtility reads
// for it. Changing a fit mode, enabling or disabling marks the rectangle for a rebuild; the layout
// calls for the two axes then end in FitAlongAxis, which writes the size delta. From construction
// to destruction the instance is also listed in LayoutControllers::Fitters.
LUMEKO_REFLECT(ContentSizeFitter) {
  r.Name("Engine.UI.ContentSizeFitter");
  ComponentConstructor(r);
}

ContentSizeFitter::ContentSizeFitter() { LayoutControllers::Fitters().push_back(this); }
// The list holds raw pointers, so an entry left behind would dangle.
ContentSizeFitter::~ContentSizeFitter() { std::erase(LayoutControllers::Fitters(), this); }

void ContentSizeFitter::SetHorizontalFit(FitMode m) {
  fit_[0] = m;
  SetDirty();
}
void ContentSizeFitter::SetVerticalFit(FitMode m) {
  fit_[1] = m;
  SetDirty();
}

void ContentSizeFitter::SetDirty() {
  if (gameObject() && gameObject()->activeInHierarchy())
    LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform()));
}

void ContentSizeFitter::OnEnable() {
  LayoutRebuilder::InstallStep();
  SetDirty();
}
void ContentSizeFitter::OnDisable() { SetDirty(); }

void ContentSizeFitter::FitAlongAxis(int axis) {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt || fit_[axis] == FitMode::Unconstrained) return;
  float size = fit_[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
  size = std::max(0.f, size);
  // With the current anchors: what the anchors span stays, the size delta makes up the rest.
  Vector2 sd = rt->sizeDelta();
  Rect r = rt->rect();
  // Adding the difference works for any anchors: wanted 120, current 100 and a delta of -30 give a
  // delta of -10.
  if (axis == 0) sd.x += size - r.width;
  else sd.y += size - r.height;
  rt->SetSizeDelta(sd);
}

bool ContentSizeFitter::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<ContentSizeFitter>();
  c.SetEnabled(enabled());
  c.fit_[0] = fit_[0];
  c.fit_[1] = fit_[1];
  return true;
}

}  // namespace Engine::UI
