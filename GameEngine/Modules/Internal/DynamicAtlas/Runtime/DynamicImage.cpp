#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicImage.h"

#include <typeinfo>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSaveFolder.h"

namespace Orbitex {

void DynamicImage::TakeAtlas() {
  if (m_Atlas) return;
  m_Group = atlasGroup;
  m_Atlas = &DynamicAtlasMgr::S().GetDynamicAtlas(m_Group);
}

void DynamicImage::OnImageAwake() {
  if (!sprite()) return;
  TakeAtlas();
  m_DefaultSprite = sprite();
  std::shared_ptr<Engine::Texture> main = mainTexture();
  auto texture = std::dynamic_pointer_cast<Engine::Assets::Texture2D>(main);
  if (main && !texture) throw std::bad_cast();  // only 2D textures can be placed
  m_SpriteName = texture ? texture->name() : std::string();
  m_Atlas->SetTexture(texture, [this](std::shared_ptr<Engine::Assets::Texture2D> tex, Engine::Rect rect) {
    OnGetImageCallBack(tex, rect);
  });
}

void DynamicImage::SetImage(const std::string& name) {
  TakeAtlas();
  if (name == m_SpriteName) return;
  m_SpriteName = name;
  m_Atlas->GetTeture(name, [this](std::shared_ptr<Engine::Assets::Texture2D> tex, Engine::Rect rect) {
    OnGetImageCallBack(tex, rect);
  });
}

void DynamicImage::RemoveImage(bool clearRange) {
  if (m_Atlas && !m_SpriteName.empty()) m_Atlas->RemoveTexture(m_SpriteName, clearRange);
}

void DynamicImage::SaveTextureToFile(const std::shared_ptr<Engine::Assets::Texture2D>& texture,
                                     const std::string& fileName) {
  DynamicSaveFolder::Save(texture, fileName);
}

// An image draws its sprite by its own rectangle; the pivot is kept for layout code that reads it.
void DynamicImage::OnGetImageCallBack(const std::shared_ptr<Engine::Assets::Texture2D>& tex, Engine::Rect rect) {
  if (!tex) return;  // a failed answer leaves the picture as it was
  std::shared_ptr<Engine::Sprite> made;
  if (m_DefaultSprite) {
    const Engine::Rect& r = m_DefaultSprite->rect();
    Engine::Vector2 pivot{0.5f, 0.5f};
    if (r.width > 0 && r.height > 0)
      pivot = {m_DefaultSprite->pivot().x / r.width, m_DefaultSprite->pivot().y / r.height};
    made = Engine::Sprite::Create(tex, rect, pivot, m_DefaultSprite->pixelsPerUnit(), 1,
                                  Engine::SpriteMeshType::FullRect, m_DefaultSprite->border());
  } else {
    made = Engine::Sprite::Create(tex, rect, {0.5f, 0.5f}, 100, 1, Engine::SpriteMeshType::FullRect);
    m_DefaultSprite = made;
  }
  if (made) SetSprite(made);
}

}  // namespace Orbitex
