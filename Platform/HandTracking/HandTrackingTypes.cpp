// The graph's records and settings in the type registry, for scripts and the solution's members.
#include "Platform/HandTracking/HandTrackingTypes.h"

#include <vector>

#include "Platform/HandTracking/HandPackets.h"
#include "Platform/HandTracking/ImageMapping.h"
#include "Platform/HandTracking/RunningMode.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine::HandTracking {

using Reflection::TypeKind;

// Each field's text name is written apart from its member pointer, so the compiler catches a
// renamed member but not a mistyped or changed text, which only a lookup by name would show.
LUMEKO_REFLECT(NormalizedLandmark) {
  r.Name("Engine.HandTracking.NormalizedLandmark").Kind(TypeKind::Value).Constructor<>();
  r.Field("x", &NormalizedLandmark::x);
  r.Field("y", &NormalizedLandmark::y);
  r.Field("z", &NormalizedLandmark::z);
}
// Unlike the record it holds, the list sets no kind and so keeps the builder's default.
LUMEKO_REFLECT(NormalizedLandmarkList) {
  r.Name("Engine.HandTracking.NormalizedLandmarkList").Constructor<>();
  r.Field("landmark", &NormalizedLandmarkList::landmark);
}
LUMEKO_REFLECT(Classification) {
  r.Name("Engine.HandTracking.Classification").Kind(TypeKind::Value).Constructor<>();
  r.Field("index", &Classification::index);
  r.Field("score", &Classification::score);
  r.Field("label", &Classification::label);
}
LUMEKO_REFLECT(ClassificationList) {
  r.Name("Engine.HandTracking.ClassificationList").Constructor<>();
  r.Field("classification", &ClassificationList::classification);
}
LUMEKO_REFLECT(NormalizedRect) {
  r.Name("Engine.HandTracking.NormalizedRect").Kind(TypeKind::Value).Constructor<>();
  r.Field("xCenter", &NormalizedRect::xCenter);
  r.Field("yCenter", &NormalizedRect::yCenter);
  r.Field("width", &NormalizedRect::width);
  r.Field("height", &NormalizedRect::height);
  r.Field("rotation", &NormalizedRect::rotation);
}
LUMEKO_REFLECT(Detection) {
  r.Name("Engine.HandTracking.Detection").Kind(TypeKind::Value).Constructor<>();
  r.Field("score", &Detection::score);
  r.Field("xMin", &Detection::xMin);
  r.Field("yMin", &Detection::yMin);
  r.Field("width", &Detection::width);
  r.Field("height", &Detection::height);
}
// The enumerators carry their degrees (0, 90, 180, 270), not 0 to 3, so their values cannot serve
// as indices. No constructor is declared for the enums.
LUMEKO_REFLECT(RotationAngle) {
  r.Name("Engine.HandTracking.RotationAngle");
  r.Constant("Rotation0", RotationAngle::Rotation0).Constant("Rotation90", RotationAngle::Rotation90);
  r.Constant("Rotation180", RotationAngle::Rotation180).Constant("Rotation270", RotationAngle::Rotation270);
}
LUMEKO_REFLECT(RunningMode) {
  r.Name("Engine.HandTracking.RunningMode");
  r.Constant("Async", RunningMode::Async).Constant("NonBlockingSync", RunningMode::NonBlockingSync);
  r.Constant("Sync", RunningMode::Sync);
}

// The work hangs on the initialiser of a function-local static: the first call runs it, later
// calls skip it, and threads arriving together wait for the one running it. If it throws, the
// static stays uninitialised and the next call tries again.
void RegisterTypes() {
  using Reflection::TypeOf;
  static const bool once = Reflection::Registry::AddModule("Engine.HandTracking", [] {
    // This list is separate from the blocks above, so a new type needs both its own LUMEKO_REFLECT
    // block and an entry here to be part of the module.
    return std::vector{TypeOf<NormalizedLandmark>(), TypeOf<NormalizedLandmarkList>(), TypeOf<Classification>(),
                       TypeOf<ClassificationList>(), TypeOf<NormalizedRect>(), TypeOf<Detection>(),
                       TypeOf<RotationAngle>(), TypeOf<RunningMode>()};
  });
  (void)once;
}

}  // namespace Engine::HandTracking
