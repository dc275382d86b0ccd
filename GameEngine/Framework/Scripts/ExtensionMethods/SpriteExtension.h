// Copies vertex attributes (positions, tangents, blend weights) from a reference sprite into a target.
#pragma once

#include "Platform/UI/Sprite.h"

namespace Lumeko::Framework::ExtensionMethods {

struct SpriteExtension {
  // One weight per target vertex, repeating the reference's from its start; fails when it has none.
  static void InjectVertexBlendWeights(Engine::Sprite& target, const Engine::Sprite& reference);
  static void InjectBoneWeights(Engine::Sprite& target, const Engine::Sprite& reference) {
    InjectVertexBlendWeights(target, reference);
  }
  // Position (0), tangent (2) or blend weight (12); other attributes do nothing, and a number that
  // names no attribute counts as position.
  static void InjectBoneVertexProperty(Engine::Sprite& target, const Engine::Sprite& reference, int attribute);
};

}  // namespace Lumeko::Framework::ExtensionMethods
