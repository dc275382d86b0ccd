/*
 * Hands the renderer's texture to the atlas user and, when a page comes back, shows a sprite cut
 * from that page instead. Waking and OnChangeSprite both run through Place, which must store the
 * pivot fraction and the default sprite before it sends the request, because OnGetImageCallBack
 * builds the new sprite from them. SetImage asks by name instead, and its answer takes the same
 * path.
 */
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSprite.h"

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSaveFolder.h"
#include "Platform/Core/GameObject.h"

namespace Orbitex {

OnCallBackTexRect DynamicSprite::Answer() {
  return [this](std::shared_ptr<Engine::Assets::Texture2D> tex, Engine::Rect rect) { OnGetImageCallBack(tex, rect); };
}

void DynamicSprite::Awake() {
  spriteRenderer_ = gameObject()->GetComponent<Engine::SpriteRenderer>();
  Place();
}

void DynamicSprite::OnChangeSprite() {
  // A call before Awake finds the handle still empty, so the renderer is looked up here too.
  if (!spriteRenderer_) spriteRenderer_ = gameObject()->GetComponent<Engine::SpriteRenderer>();
  Place();
}

void DynamicSprite::Place() {
  Engine::SpriteRenderer* renderer = spriteRenderer_.Get();
  sprite = renderer ? renderer->sprite() : nullptr;
  // Without a sprite, the pivot and default sprite of an earlier placement stay in force.
  if (!sprite) return;
  // A pivot of (32, 16) pixels on a 64 by 64 texture gives (0.5, 0.25); without a texture the
  // centre is used.
  const std::shared_ptr<Engine::Assets::Texture2D>& texture = sprite->texture();
  // The pivot (pixels from the sprite's corner) as a fraction of the whole texture, which is what the
  // atlas holds.
  po_ = texture ? Engine::Vector2{sprite->pivot().x / texture->width(), sprite->pivot().y / texture->height()}
                : Engine::Vector2{0.5f, 0.5f};
  m_DefaultSprite = sprite;
  m_User.Place(atlasGroup, texture, Answer());
}

void DynamicSprite::SetImage(const std::string& name) { m_User.SetImage(atlasGroup, name, Answer()); }

void DynamicSprite::RemoveImage(bool clearRange) { m_User.RemoveImage(clearRange); }

void DynamicSprite::SaveTextureToFile(const std::shared_ptr<Engine::Assets::Texture2D>& texture,
                                      const std::string& fileName) {
  DynamicSaveFolder::Save(texture, fileName);
}

void DynamicSprite::OnGetImageCallBack(const std::shared_ptr<Engine::Assets::Texture2D>& tex, Engine::Rect rect) {
  if (!tex) return;  // a failed answer leaves the renderer's sprite as it was
  std::shared_ptr<Engine::Sprite> made;
  // Reusing the default sprite's pixels per unit and border keeps the scale and slicing unchanged
  // after the swap.
  if (m_DefaultSprite) {
    made = Engine::Sprite::Create(tex, rect, po_, m_DefaultSprite->pixelsPerUnit(), 1, Engine::SpriteMeshType::Tight,
                                  m_DefaultSprite->border());
  } else {
    made = Engine::Sprite::Create(tex, rect, {0.5f, 0.5f}, 100, 1, Engine::SpriteMeshType::Tight);
    m_DefaultSprite = sprite;
  }
  if (!made) return;
  made->SetName("new_" + m_User.spriteName());
  newSprite_ = made;
  if (Engine::SpriteRenderer* renderer = spriteRenderer_.Get()) renderer->SetSprite(made);
}

}  // namespace Orbitex
