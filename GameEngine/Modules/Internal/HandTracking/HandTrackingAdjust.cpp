/*
 * Holds the latest hand landmarks, the detection flag and the display's rotation in one
 * process-wide store, and turns landmarks into world points. Tracking events put lists in through
 * the setters, Init supplies the display and reads its rotation, and the point getters pass a
 * stored list through GetHandPoint and PointTransform. Init has to come before points are asked
 * for, or kNoPoint comes back. The reflection block at the end gives scripts these operations but
 * copies lists on their way into and out of the store.
 */
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingAdjust.h"

#include <atomic>
#include <cmath>
#include <string>

#include "Platform/Core/Handle.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Modules::HandTracking {

using Engine::HandTracking::ImageMapping;
using Engine::HandTracking::NormalizedLandmark;
using Engine::HandTracking::RotationAngle;
using Engine::Vector3;

namespace {
// Swapping a whole shared pointer lets a reader keep the list it loaded while a writer stores the
// next one.
struct Store {
  std::atomic<HandTrackingAdjust::LandmarkList> left, right;
  std::atomic<bool> detected{false};
  std::atomic<RotationAngle> rotation{RotationAngle::Rotation0};
  // The display is set and read on the main thread only.
  Engine::Handle<Engine::Graphic> screen;
  Engine::Handle<Engine::RectTransform> screenTran;
};
// Built on first use, which C++ guarantees happens once even when two threads arrive together.
Store& S() {
  static Store s;
  return s;
}
}  // namespace

HandTrackingAdjust::LandmarkList HandTrackingAdjust::leftHandLandmarkList() { return S().left.load(); }
HandTrackingAdjust::LandmarkList HandTrackingAdjust::rightHandLandmarkList() { return S().right.load(); }
bool HandTrackingAdjust::isDetectHand() { return S().detected.load(); }
void HandTrackingAdjust::SetDetectHand(bool detected) { S().detected.store(detected); }
RotationAngle HandTrackingAdjust::rotationAngle() { return S().rotation.load(); }
void HandTrackingAdjust::SetLeftHandPoints(LandmarkList list) { S().left.store(std::move(list)); }
void HandTrackingAdjust::SetRightHandPoints(LandmarkList list) { S().right.store(std::move(list)); }

// A null screen clears both handles; FixRotationAngle then returns early and the stored rotation
// stays.
void HandTrackingAdjust::Init(Engine::Graphic* screen) {
  S().screen = screen;
  S().screenTran = screen ? screen->rectTransform() : nullptr;
  // Runs after the transform is stored, because it reads the angle from there; a display turned
  // later needs another call.
  FixRotationAngle();
}

void HandTrackingAdjust::FixRotationAngle() {
  Engine::RectTransform* t = S().screenTran.Get();
  if (!t) return;
  float z = t->eulerAngles().z;
  // The tolerance absorbs floating-point error: 90.05 counts as 90, while 90.2 matches no branch.
  if (std::fabs(z - 90) < 0.1f) S().rotation = RotationAngle::Rotation90;
  else if (std::fabs(z - 180) < 0.1f) S().rotation = RotationAngle::Rotation180;
  else if (std::fabs(z - 270) < 0.1f) S().rotation = RotationAngle::Rotation270;
}

Vector3 HandTrackingAdjust::PointTransform(const NormalizedLandmark& landmark) {
  Engine::RectTransform* t = S().screenTran.Get();
  if (!t || !S().screen.Get()) return kNoPoint;
  Vector3 local = ImageMapping::NormalizedToPoint(t->rect(), landmark.x, landmark.y, landmark.z, S().rotation.load(), false);
  return t->TransformPoint(local);
}

Vector3 HandTrackingAdjust::GetHandPoint(const LandmarkList& list, int index) {
  // Comes before the index check, so a missing list or display gives kNoPoint even for a bad
  // index.
  if (!list || !S().screen.Get() || !S().screenTran.Get()) return kNoPoint;
  if (index < 0 || static_cast<std::size_t>(index) >= list->landmark.size())
    throw Engine::ArgumentException("Landmark index " + std::to_string(index) + " is outside the hand's " +
                                        std::to_string(list->landmark.size()) + " landmarks",
                                    "index");
  Vector3 p = PointTransform(list->landmark[static_cast<std::size_t>(index)]);
  // Depth is dropped only after the transform, where it could still shift x and y on a tilted
  // display.
  return {p.x, p.y, 0};
}

// The list is loaded once, so the index check and the read see the same snapshot even if a new one
// is stored meanwhile.
Vector3 HandTrackingAdjust::GetLeftHandPoint(int index) { return GetHandPoint(leftHandLandmarkList(), index); }
Vector3 HandTrackingAdjust::GetRightHandPoint(int index) { return GetHandPoint(rightHandLandmarkList(), index); }

// Resets the rotation explicitly, because Init and FixRotationAngle can leave an earlier one in
// place.
void HandTrackingAdjust::ResetForTests() {
  S().left.store(nullptr);
  S().right.store(nullptr);
  S().detected = false;
  S().rotation = RotationAngle::Rotation0;
  S().screen = nullptr;
  S().screenTran = nullptr;
}

LUMEKO_REFLECT(HandTrackingAdjust) {
  using Engine::Reflection::TypeKind;
  using H = HandTrackingAdjust;
  r.Name("Lumeko.Modules.HandTracking.HandTrackingAdjust").Kind(TypeKind::StaticClass);
  // Scripts get copies: the stored lists are snapshots shared with every reader.
  auto copy = [](const H::LandmarkList& l) {
    // Without a stored list scripts get null, not an empty list.
    return l ? std::make_shared<Engine::HandTracking::NormalizedLandmarkList>(*l) : nullptr;
  };
  r.StaticProperty("leftHandLandmarkList", [copy] { return copy(H::leftHandLandmarkList()); });
  r.StaticProperty("rightHandLandmarkList", [copy] { return copy(H::rightHandLandmarkList()); });
  r.StaticProperty("isDetectHand", &HandTrackingAdjust::isDetectHand, &HandTrackingAdjust::SetDetectHand);
  r.StaticMethod("Init", &HandTrackingAdjust::Init).Names("screen");
  r.StaticMethod("GetLeftHandPoint", &HandTrackingAdjust::GetLeftHandPoint).Names("index");
  r.StaticMethod("GetRightHandPoint", &HandTrackingAdjust::GetRightHandPoint).Names("index");
  // A script's list is copied into a snapshot of its own, so later changes to it reach no reader.
  r.StaticMethod("SetLeftHandPoints", [copy](std::shared_ptr<Engine::HandTracking::NormalizedLandmarkList> l) { H::SetLeftHandPoints(copy(l)); })
      .Names("list");
  r.StaticMethod("SetRightHandPoints", [copy](std::shared_ptr<Engine::HandTracking::NormalizedLandmarkList> l) { H::SetRightHandPoints(copy(l)); })
      .Names("list");
  r.StaticMethod("FixRotationAngle", &HandTrackingAdjust::FixRotationAngle);
  r.StaticMethod("PointTransform", [](Engine::HandTracking::NormalizedLandmark l) { return H::PointTransform(l); }).Names("landmark");
  // The script's list is only read during the call, so it needs no copy.
  r.StaticMethod("GetHandPoint", [](std::shared_ptr<Engine::HandTracking::NormalizedLandmarkList> l, int index) { return H::GetHandPoint(l, index); })
      .Names("list", "index");
}

}  // namespace Lumeko::Modules::HandTracking
