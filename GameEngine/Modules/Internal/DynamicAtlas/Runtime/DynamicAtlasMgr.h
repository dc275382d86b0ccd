// The process-wide atlas manager: one atlas per page size, made on first request and kept for the
// process's life, and the free lists that let atlases reuse their small records instead of making one
// per placement.
//
// Invariants: a record is either in a free list or owned by exactly one user (an atlas, a page, a
// request); the unique pointers make a second release impossible.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasGroup.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/GetTextureData.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/IntegerRectangle.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/SaveTextureData.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/Singleton.h"

namespace Orbitex {

class DynamicAtlas;

class DynamicAtlasMgr : public lk::Moudule::DynamicAtlas::Singleton<DynamicAtlasMgr> {
 public:
  DynamicAtlasMgr(const DynamicAtlasMgr&) = delete;
  DynamicAtlasMgr& operator=(const DynamicAtlasMgr&) = delete;
  ~DynamicAtlasMgr();

  DynamicAtlas& GetDynamicAtlas(DynamicAtlasGroup group);

  // The last object of the matching free list, or a new one; a new SaveTextureData has texIndex -1.
  std::unique_ptr<GetTextureData> AllocateGetTextureData();
  std::unique_ptr<SaveTextureData> AllocateSaveTextureData();
  std::unique_ptr<IntegerRectangle> AllocateIntegerRectangle(int x, int y, int width, int height);
  void ReleaseGetTextureData(std::unique_ptr<GetTextureData> data);
  void ReleaseSaveTextureData(std::unique_ptr<SaveTextureData> data);
  void ReleaseIntegerRectangle(std::unique_ptr<IntegerRectangle> rectangle);
  // Empties the three free lists; the atlases stay.
  void ClearAllCache();

  std::size_t freeGetTextureDataCount() const { return m_GetTextureDataList.size(); }
  std::size_t freeSaveTextureDataCount() const { return m_SaveTextureDataList.size(); }
  std::size_t freeIntegerRectangleCount() const { return m_IntegerRectangleList.size(); }

 private:
  friend class lk::Moudule::DynamicAtlas::Singleton<DynamicAtlasMgr>;
  DynamicAtlasMgr();

  std::map<DynamicAtlasGroup, std::unique_ptr<DynamicAtlas>> m_DynamicAtlasMap;
  std::vector<std::unique_ptr<GetTextureData>> m_GetTextureDataList;
  std::vector<std::unique_ptr<SaveTextureData>> m_SaveTextureDataList;
  std::vector<std::unique_ptr<IntegerRectangle>> m_IntegerRectangleList;
};

}  // namespace Orbitex
