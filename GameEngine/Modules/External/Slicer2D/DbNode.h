// A node of the two clipping rings: its data and its links on the subject ring (PrevCliped,
// NextCliped) and on the clip ring (PrevClip, NextClip). A crossing is one node on both rings at once.
//
// Links do not own: the clipping keeps every node of a call in one store and links them there. Scripts
// see the links read-only, since a link they set could outlive the node it points at.
#pragma once

#include <utility>

#include "GameEngine/Modules/External/Slicer2D/Vector2D.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

template <class T>
class DbNode {
 public:
  T Data{};
  DbNode* PrevCliped = nullptr;
  DbNode* NextCliped = nullptr;
  DbNode* PrevClip = nullptr;
  DbNode* NextClip = nullptr;

  DbNode() = default;
  explicit DbNode(T data) : Data(std::move(data)) {}
};

// The one kind the clipping uses, registered as "DbNode".
LUMEKO_REFLECTABLE(DbNode<Vector2D>);

}  // namespace Lumeko::Modules::External::Slice2D
