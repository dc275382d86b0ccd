/*
 * Transfers vertex data from one sprite to another, picking the attribute by number. Blend weights
 * are refitted to the target's vertex count, whereas positions and tangents are handed over as the
 * reference has them.
 */
#include "GameEngine/Framework/Scripts/ExtensionMethods/SpriteExtension.h"

#include <stdexcept>
#include <vector>

namespace Lumeko::Framework::ExtensionMethods {

void SpriteExtension::InjectVertexBlendWeights(Engine::Sprite& target, const Engine::Sprite& reference) {
  const auto& ref = reference.boneWeights();
  // An empty reference has to stop here, because the modulo below would divide by zero; the target
  // is still untouched.
  if (ref.empty())
    throw std::domain_error("InjectVertexBlendWeights: the reference sprite \"" + reference.name() +
                            "\" has no blend weights");
  std::vector<Engine::BoneWeight> weights(static_cast<std::size_t>(std::max(0, target.GetVertexCount())));
  // With 4 reference weights and 6 target vertices, the target receives weights 0, 1, 2, 3, 0, 1.
  for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = ref[i % ref.size()];
  target.SetBoneWeights(std::move(weights));
}

void SpriteExtension::InjectBoneVertexProperty(Engine::Sprite& target, const Engine::Sprite& reference, int attribute) {
  // Only numbers outside the enum's range are turned into 0: -1 copies the positions, while 1
  // stays 1 and falls through to the default case.
  if (attribute < 0 || attribute > static_cast<int>(Engine::VertexAttribute::BlendIndices)) attribute = 0;
  switch (static_cast<Engine::VertexAttribute>(attribute)) {
    case Engine::VertexAttribute::Position: target.SetPositions(reference.positions()); break;
    case Engine::VertexAttribute::Tangent: target.SetTangents(reference.tangents()); break;
    case Engine::VertexAttribute::BlendWeight: InjectVertexBlendWeights(target, reference); break;
    default: break;
  }
}

}  // namespace Lumeko::Framework::ExtensionMethods
