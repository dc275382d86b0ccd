// The store of the latest tracked hands, and their landmarks as world points on the camera display.
//
// Written by the graph's events (on the graph's own thread in the asynchronous mode) and read by
// scripts on the main thread, with no lock: each field is written whole (a list is an immutable
// snapshot swapped atomically, the flag an atomic), so a reader may see the left list of one event
// and the right list of another, never a torn list. Nothing clears the lists: after a hand is lost its
// last list stays readable (isDetectHand tells).
#pragma once

#include <memory>

#include "Platform/Core/Vector3.h"
#include "Platform/HandTracking/HandPackets.h"
#include "Platform/HandTracking/ImageMapping.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/UI/Graphic.h"

namespace Lumeko::Modules::HandTracking {

class HandTrackingAdjust {
 public:
  using LandmarkList = std::shared_ptr<const Engine::HandTracking::NormalizedLandmarkList>;
  // The point read for a hand never seen, or before Init: far outside any screen.
  static constexpr Engine::Vector3 kNoPoint{5000, 5000, 0};

  static LandmarkList leftHandLandmarkList();
  static LandmarkList rightHandLandmarkList();
  static bool isDetectHand();
  static void SetDetectHand(bool detected);
  static Engine::HandTracking::RotationAngle rotationAngle();

  // Keeps the display and its rectangle transform, then FixRotationAngle.
  static void Init(Engine::Graphic* screen);
  // The display's rotation about z: within 0.1 degrees of 90, 180 or 270 it becomes that; otherwise
  // the previous value stays (0 at first).
  static void FixRotationAngle();

  // World points (z 0) of landmark `index` of each hand; kNoPoint without that hand's list or a
  // display. An index outside the list is an ArgumentException (a script error).
  static Engine::Vector3 GetLeftHandPoint(int index);
  static Engine::Vector3 GetRightHandPoint(int index);
  static Engine::Vector3 GetHandPoint(const LandmarkList& list, int index);
  // The landmark in the display's local rectangle (the stored rotation, no mirroring), then through
  // the display's transform to world space. kNoPoint without a display.
  static Engine::Vector3 PointTransform(const Engine::HandTracking::NormalizedLandmark& landmark);

  static void SetLeftHandPoints(LandmarkList list);
  static void SetRightHandPoints(LandmarkList list);

  static void ResetForTests();
};
LUMEKO_REFLECTABLE(HandTrackingAdjust);

}  // namespace Lumeko::Modules::HandTracking
