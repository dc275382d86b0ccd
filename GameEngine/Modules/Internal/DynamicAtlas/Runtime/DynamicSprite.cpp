#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSprite.h"

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSaveFolder.h"
#include "Platform/Core/GameObject.h"

namespace Orbitex {

void DynamicSprite::TakeAtlas() {
  if (m_Atlas) return;
  m_Group = atlasGroup;
  m_Atlas = &DynamicAtlasMgr::S().GetDynamicAtlas(m_Group);
}

void DynamicSprite::Awake() {
  spriteRenderer_ = gameObject()->GetComponent<Engine::SpriteRenderer>();
  Place();
}

void DynamicSprite::OnChangeSprite() {
  if (!spriteRenderer_) spriteRenderer_ = gameObject()->GetComponent<Engine::SpriteRenderer>();
  Place();
}

void DynamicSprite::Place() {
  Engine::SpriteRenderer* renderer = spriteRenderer_.Get();
  sprite = renderer ? renderer->sprite() : nullptr;
  if (!sprite) return;
  TakeAtlas();
  const std::shared_ptr<Engine::Assets::Texture2D>& texture = sprite->texture();
  // The pivot (pixels from the sprite's corner) as a fraction of the whole texture, which is what the
  // atlas holds.
  po_ = texture ? Engine::Vector2{sprite->pivot().x / texture->width(), sprite->pivot().y / texture->height()}
                : Engine::Vector2{0.5f, 0.5f};
  m_DefaultSprite = sprite;
  m_SpriteName = texture ? texture->name() : std::string();
  m_Atlas->SetTexture(texture, [this](std::shared_ptr<Engine::Assets::Texture2D> tex, Engine::Rect rect) {
    OnGetImageCallBack(tex, rect);
  });
}

void DynamicSprite::SetImage(const std::string& name) {
  TakeAtlas();
  if (name == m_SpriteName) return;
  m_SpriteName = name;
  m_Atlas->GetTeture(name, [this](std::shared_ptr<Engine::Assets::Texture2D> tex, Engine::Rect rect) {
    OnGetImageCallBack(tex, rect);
  });
}

void DynamicSprite::RemoveImage(bool clearRange) {
  if (m_Atlas && !m_SpriteName.empty()) m_Atlas->RemoveTexture(m_SpriteName, clearRange);
}

void DynamicSprite::SaveTextureToFile(const std::shared_ptr<Engine::Assets::Texture2D>& texture,
                                      const std::string& fileName) {
  DynamicSaveFolder::Save(texture, fileName);
}

void DynamicSprite::OnGetImageCallBack(const std::shared_ptr<Engine::Assets::Texture2D>& tex, Engine::Rect rect) {
  if (!tex) return;  // a failed answer leaves the renderer's sprite as it was
  std::shared_ptr<Engine::Sprite> made;
  if (m_DefaultSprite) {
    made = Engine::Sprite::Create(tex, rect, po_, m_DefaultSprite->pixelsPerUnit(), 1, Engine::SpriteMeshType::Tight,
                                  m_DefaultSprite->border());
  } else {
    made = Engine::Sprite::Create(tex, rect, {0.5f, 0.5f}, 100, 1, Engine::SpriteMeshType::Tight);
    m_DefaultSprite = sprite;
  }
  if (!made) return;
  made->SetName("new_" + m_SpriteName);
  newSprite_ = made;
  if (Engine::SpriteRenderer* renderer = spriteRenderer_.Get()) renderer->SetSprite(made);
}

}  // namespace Orbitex
