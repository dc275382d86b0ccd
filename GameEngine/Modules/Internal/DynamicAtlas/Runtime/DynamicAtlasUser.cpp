/*
 * Ties a component to one atlas and one texture name. Place and SetImage both go through Take and
 * store the name that RemoveImage later gives up.
 */
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasUser.h"

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"

namespace Orbitex {

DynamicAtlas& DynamicAtlasUser::Take(DynamicAtlasGroup group) {
  if (!m_Atlas) {
    m_Group = group;
    m_Atlas = &DynamicAtlasMgr::S().GetDynamicAtlas(group);
  }
  return *m_Atlas;
}

void DynamicAtlasUser::Place(DynamicAtlasGroup group, const std::shared_ptr<Engine::Assets::Texture2D>& texture,
                             const OnCallBackTexRect& callback) {
  DynamicAtlas& atlas = Take(group);
  // Stored before the request, because the atlas answers within the call and a callback may read
  // the name. A null texture leaves it empty.
  m_SpriteName = texture ? texture->name() : std::string();
  atlas.SetTexture(texture, callback);
}

void DynamicAtlasUser::SetImage(DynamicAtlasGroup group, const std::string& name, const OnCallBackTexRect& callback) {
  DynamicAtlas& atlas = Take(group);
  // The callback is not called in this case.
  if (name == m_SpriteName) return;
  m_SpriteName = name;
  atlas.GetTeture(name, callback);
}

void DynamicAtlasUser::RemoveImage(bool clearRange) {
  if (m_Atlas && !m_SpriteName.empty()) m_Atlas->RemoveTexture(m_SpriteName, clearRange);
}

}  // namespace Orbitex
