/*
 * Replaces an image's own sprite with one cut from a shared atlas page. Waking places the current
 * picture, and SetImage asks for another by name; both answers arrive in OnGetImageCallBack, which
 * builds the new sprite after the model of the default one.
 */
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicImage.h"

#include <typeinfo>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSaveFolder.h"

namespace Orbitex {

// Captures a bare `this`, which relies on the atlas answering before the request returns; a
// callback kept for later could outlive the image.
OnCallBackTexRect DynamicImage::Answer() {
  return [this](std::shared_ptr<Engine::Assets::Texture2D> tex, Engine::Rect rect) { OnGetImageCallBack(tex, rect); };
}

void DynamicImage::OnImageAwake() {
  if (!sprite()) return;
  m_DefaultSprite = sprite();
  std::shared_ptr<Engine::Texture> main = mainTexture();
  auto texture = std::dynamic_pointer_cast<Engine::Assets::Texture2D>(main);
  if (main && !texture) throw std::bad_cast();  // only 2D textures can be placed
  m_User.Place(atlasGroup, texture, Answer());
}

void DynamicImage::SetImage(const std::string& name) { m_User.SetImage(atlasGroup, name, Answer()); }

void DynamicImage::RemoveImage(bool clearRange) { m_User.RemoveImage(clearRange); }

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
    // Create takes the pivot as a fraction, so a pivot of (32, 16) in a 64 x 64 rectangle becomes
    // (0.5, 0.25). An empty rectangle keeps the centre and avoids a division by zero.
    Engine::Vector2 pivot{0.5f, 0.5f};
    if (r.width > 0 && r.height > 0)
      pivot = {m_DefaultSprite->pivot().x / r.width, m_DefaultSprite->pivot().y / r.height};
    made = Engine::Sprite::Create(tex, rect, pivot, m_DefaultSprite->pixelsPerUnit(), 1,
                                  Engine::SpriteMeshType::FullRect, m_DefaultSprite->border());
  } else {
    made = Engine::Sprite::Create(tex, rect, {0.5f, 0.5f}, 100, 1, Engine::SpriteMeshType::FullRect);
    // The first picture becomes the model for later ones.
    m_DefaultSprite = made;
  }
  if (made) SetSprite(made);
}

}  // namespace Orbitex
