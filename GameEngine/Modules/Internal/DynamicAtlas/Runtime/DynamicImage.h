// A UI image that moves its picture into the runtime atlas when it wakes and then draws it from the
// shared page; scripts change the picture by built-in resource name.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasGroup.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasUser.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/UI/Graphic.h"

namespace Orbitex {

class DynamicImage : public Engine::UI::Image {
 public:
  DynamicAtlasGroup atlasGroup = DynamicAtlasGroup::Size_1024;

  // Asks the atlas for the built-in texture `name`; nothing when it is the name in use.
  void SetImage(const std::string& name);
  // One use fewer of the texture in use (see DynamicAtlas::RemoveTexture).
  void RemoveImage(bool clearRange = false);
  // Writes `texture` as PNG to `fileName` inside the streaming-assets folder (see DynamicSaveFolder.h);
  // throws Engine::Files::FileError when it cannot be written or the name leaves the folder.
  static void SaveTextureToFile(const std::shared_ptr<Engine::Assets::Texture2D>& texture, const std::string& fileName);

  DynamicAtlasGroup group() const { return m_User.group(); }
  const std::string& spriteName() const { return m_User.spriteName(); }
  const std::shared_ptr<Engine::Sprite>& defaultSprite() const { return m_DefaultSprite; }

 protected:
  void OnImageAwake() override;

 private:
  OnCallBackTexRect Answer();
  void OnGetImageCallBack(const std::shared_ptr<Engine::Assets::Texture2D>& tex, Engine::Rect rect);

  DynamicAtlasUser m_User;  // the group, atlas and texture name in use
  std::shared_ptr<Engine::Sprite> m_DefaultSprite;
};

}  // namespace Orbitex
