// What DynamicImage and DynamicSprite share: the atlas they took (once, of the group asked for first),
// the texture name in use, and the requests they make by that name.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasGroup.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/GetTextureData.h"

namespace Orbitex {

class DynamicAtlas;

class DynamicAtlasUser {
 public:
  // The atlas of `group` the first time; the same atlas afterwards, whatever the group.
  DynamicAtlas& Take(DynamicAtlasGroup group);
  // Places `texture` under its name, which becomes the name in use.
  void Place(DynamicAtlasGroup group, const std::shared_ptr<Engine::Assets::Texture2D>& texture,
             const OnCallBackTexRect& callback);
  // Asks for the built-in texture `name`; nothing when it is the name in use.
  void SetImage(DynamicAtlasGroup group, const std::string& name, const OnCallBackTexRect& callback);
  // One use fewer of the name in use, when there is an atlas and a name.
  void RemoveImage(bool clearRange);

  DynamicAtlasGroup group() const { return m_Group; }
  const std::string& spriteName() const { return m_SpriteName; }

 private:
  DynamicAtlasGroup m_Group = DynamicAtlasGroup::Size_1024;
  DynamicAtlas* m_Atlas = nullptr;  // the manager's, kept for the process's life
  std::string m_SpriteName;
};

}  // namespace Orbitex
