// The hand-landmark graph's output records: landmarks (normalised to the image: x right, y down from
// its top-left, 0 to 1; z depth at the image width's scale), handedness, palm detections and hand
// rectangles. Lists of them cross as immutable snapshots (shared, const), swapped whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine::HandTracking {

struct NormalizedLandmark {
  float x = 0, y = 0, z = 0;
};
LUMEKO_REFLECTABLE(NormalizedLandmark);

// One hand: 21 landmarks, the wrist first.
struct NormalizedLandmarkList {
  std::vector<NormalizedLandmark> landmark;
};
LUMEKO_REFLECTABLE(NormalizedLandmarkList);

struct Classification {
  int index = 0;  // 0 for "Left", 1 for "Right"
  float score = 0;
  std::string label;
};
LUMEKO_REFLECTABLE(Classification);

struct ClassificationList {
  std::vector<Classification> classification;
};
LUMEKO_REFLECTABLE(ClassificationList);

// A rectangle in normalised image coordinates, turned by `rotation` radians about its centre.
struct NormalizedRect {
  float xCenter = 0, yCenter = 0, width = 0, height = 0, rotation = 0;
};
LUMEKO_REFLECTABLE(NormalizedRect);

// A palm detection: its score and its box in normalised image coordinates.
struct Detection {
  float score = 0;
  float xMin = 0, yMin = 0, width = 0, height = 0;
};
LUMEKO_REFLECTABLE(Detection);

template <class T>
using Snapshot = std::shared_ptr<const std::vector<T>>;

// One frame's six outputs, as the synchronous fetch gives them; null where the frame has none.
struct HandOutputs {
  Snapshot<Detection> palmDetections;
  Snapshot<NormalizedRect> handRectsFromPalmDetections;
  Snapshot<NormalizedLandmarkList> handLandmarks;
  Snapshot<NormalizedLandmarkList> handWorldLandmarks;  // not recorded: always null in a replay
  Snapshot<NormalizedRect> handRectsFromLandmarks;
  Snapshot<ClassificationList> handedness;
};

}  // namespace Engine::HandTracking
