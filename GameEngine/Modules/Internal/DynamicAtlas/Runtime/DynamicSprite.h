// Beside a sprite renderer: moves the renderer's sprite into the runtime atlas when it wakes and shows
// it from the shared page, pivot kept.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasGroup.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Graphics/SpriteRenderer.h"

namespace Orbitex {

class DynamicAtlas;

class DynamicSprite : public Engine::ScriptBehaviour {
 public:
  std::shared_ptr<Engine::Sprite> sprite;  // the sprite the renderer started with
  DynamicAtlasGroup atlasGroup = DynamicAtlasGroup::Size_2048;

  void SetImage(const std::string& name);
  void RemoveImage(bool clearRange = false);
  // Takes the renderer's current sprite and places it, as when the component woke.
  void OnChangeSprite();
  static void SaveTextureToFile(const std::shared_ptr<Engine::Assets::Texture2D>& texture, const std::string& fileName);

  DynamicAtlasGroup group() const { return m_Group; }
  const std::string& spriteName() const { return m_SpriteName; }
  const std::shared_ptr<Engine::Sprite>& defaultSprite() const { return m_DefaultSprite; }
  const std::shared_ptr<Engine::Sprite>& newSprite() const { return newSprite_; }
  Engine::Vector2 po() const { return po_; }

 protected:
  void Awake() override;

 private:
  void TakeAtlas();
  void Place();
  void OnGetImageCallBack(const std::shared_ptr<Engine::Assets::Texture2D>& tex, Engine::Rect rect);

  DynamicAtlasGroup m_Group = DynamicAtlasGroup::Size_2048;
  DynamicAtlas* m_Atlas = nullptr;
  std::shared_ptr<Engine::Sprite> m_DefaultSprite;
  std::string m_SpriteName;
  Engine::Handle<Engine::SpriteRenderer> spriteRenderer_;
  std::shared_ptr<Engine::Sprite> newSprite_;
  Engine::Vector2 po_{};  // the pivot as a fraction of the texture
};

}  // namespace Orbitex
