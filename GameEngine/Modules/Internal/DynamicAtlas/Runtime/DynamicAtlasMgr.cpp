/*
 * Makes atlases on demand and recycles their small records through three free lists. An Allocate
 * call takes a record from its list or makes one, and the matching Release call moves it back. A
 * page under construction calls S() for its first free area, so this object must be complete
 * before any atlas is made.
 */
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/ListExtension.h"

namespace Orbitex {

DynamicAtlasMgr::DynamicAtlasMgr() = default;

// The atlases go first, while the free lists their pages may reach are still whole.
DynamicAtlasMgr::~DynamicAtlasMgr() { m_DynamicAtlasMap.clear(); }

// If the atlas constructor throws, the slot stays null and the next request for that size tries
// again.
DynamicAtlas& DynamicAtlasMgr::GetDynamicAtlas(DynamicAtlasGroup group) {
  auto& atlas = m_DynamicAtlasMap[group];
  if (!atlas) atlas = std::make_unique<DynamicAtlas>(group);
  return *atlas;
}

std::unique_ptr<GetTextureData> DynamicAtlasMgr::AllocateGetTextureData() {
  auto data = ListExtension::Pop(m_GetTextureDataList);
  return data ? std::move(data) : std::make_unique<GetTextureData>();
}

// Release does not reset these records, so a recycled one can hold old values and the caller must
// fill in its fields.
std::unique_ptr<SaveTextureData> DynamicAtlasMgr::AllocateSaveTextureData() {
  auto data = ListExtension::Pop(m_SaveTextureDataList);
  return data ? std::move(data) : std::make_unique<SaveTextureData>();
}

std::unique_ptr<IntegerRectangle> DynamicAtlasMgr::AllocateIntegerRectangle(int x, int y, int width, int height) {
  auto r = ListExtension::Pop(m_IntegerRectangleList);
  if (!r) r = std::make_unique<IntegerRectangle>();
  *r = {x, y, width, height};
  return r;
}

void DynamicAtlasMgr::ReleaseGetTextureData(std::unique_ptr<GetTextureData> data) {
  if (!data) return;
  // A pooled request must not keep a script's callback (and its environment) alive.
  data->callback = nullptr;
  data->name.clear();
  m_GetTextureDataList.push_back(std::move(data));
}

void DynamicAtlasMgr::ReleaseSaveTextureData(std::unique_ptr<SaveTextureData> data) {
  if (data) m_SaveTextureDataList.push_back(std::move(data));
}

void DynamicAtlasMgr::ReleaseIntegerRectangle(std::unique_ptr<IntegerRectangle> rectangle) {
  if (rectangle) m_IntegerRectangleList.push_back(std::move(rectangle));
}

// Records in use are owned elsewhere, so they survive this and join the lists when released.
void DynamicAtlasMgr::ClearAllCache() {
  m_GetTextureDataList.clear();
  m_SaveTextureDataList.clear();
  m_IntegerRectangleList.clear();
}

}  // namespace Orbitex
