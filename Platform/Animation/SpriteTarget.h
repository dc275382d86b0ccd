// The one place a sprite curve puts a loaded sprite onto an object's sprite renderer.
#pragma once

#include <memory>

namespace Engine {
class GameObject;
namespace Assets {
class Sprite;
}
}  // namespace Engine

namespace Engine::Animation {

// Nothing when the object has no sprite renderer or the sprite is null.
void ShowSprite(GameObject& target, const std::shared_ptr<Assets::Sprite>& sprite);

}  // namespace Engine::Animation
