// Beside a sprite renderer: moves the renderer's sprite into the runtime atlas when it wakes and shows
// it from the shared page, pivot kept.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasGroup.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasUser.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Graphics/SpriteRenderer.h"

namespace Orbitex {

class DynamicSprite : public Engine::ScriptBehaviour {
 public:
  std::shared_ptr<Engine::Sprite> sprite;  // the sprite the renderer started with
  DynamicAtlasGroup atlasGroup = DynamicAtlasGroup::Size_2048;

  void SetImage(const std::string& name);
  void RemoveImage(bool clearRange = false);
  // Takes the renderer's current sprite and places it, as when the component woke.
  void OnChangeSprite();
  static void SaveTextureToFile(const std::shared_ptr<Engine::Assets::Texture2D>& texture, const std::string& fileName);

  DynamicAtlasGroup group() const { return m_User.group(); }
  const std::string& spriteName() const { return m_User.spriteName(); }
  const std::shared_ptr<Engine::Sprite>& defaultSprite() const { return m_DefaultSprite; }
  const std::shared_ptr<Engine::Sprite>& newSprite() const { return newSprite_; }
  Engine::Vector2 po() const { return po_; }

 protected:
  void Awake() override;

 private:
  void Place();
  OnCallBackTexRect Answer();
  void OnGetImageCallBack(const std::shared_ptr<Engine::Assets::Texture2D>& tex, Engine::Rect rect);

  DynamicAtlasUser m_User;  // the group, atlas and texture name in use
  std::shared_ptr<Engine::Sprite> m_DefaultSprite;
  Engine::Handle<Engine::SpriteRenderer> spriteRenderer_;
  std::shared_ptr<Engine::Sprite> newSprite_;
  Engine::Vector2 po_{};  // the pivot as a fraction of the texture
};

}  // namespace Orbitex
