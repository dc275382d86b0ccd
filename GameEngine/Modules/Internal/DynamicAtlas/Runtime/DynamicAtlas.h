// A runtime texture atlas of one page size: textures are placed under their names into shared pages and
// counted; requests are answered through their callback before the call returns.
//
// Invariants: a name in the map has one record whose rectangle lies on page texIndex; a page only fills
// up (a removed texture's place is never given back); pages are never freed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasGroup.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasPage.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/GetTextureData.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/SaveTextureData.h"
#include "Platform/Core/Color32.h"

namespace Orbitex {

class DynamicAtlas {
 public:
  // The first page is made at once; the scratch array of edge x edge pixels lives as long as the atlas
  // (16 MiB for 2048), so clearing never allocates.
  explicit DynamicAtlas(DynamicAtlasGroup group);
  DynamicAtlas(const DynamicAtlas&) = delete;
  DynamicAtlas& operator=(const DynamicAtlas&) = delete;
  ~DynamicAtlas();

  // Places `texture` under its name, or counts one more use of the entry of that name (whatever the
  // new texture's pixels). Failures: "Texture is Null", "Texture is too big", and the callback gets
  // null and (0, 0, 0, 0).
  void SetTexture(const std::shared_ptr<Engine::Assets::Texture2D>& texture, const OnCallBackTexRect& callBack);
  // The same for the built-in resource `name`, loaded when the name is not in the atlas yet and kept
  // under `name`; "Failed To load Texture:" + name when it does not load.
  void GetTeture(const std::string& name, const OnCallBackTexRect& callback);
  // One use fewer; at zero the entry goes, and with `clearRange` its rectangle turns transparent. The
  // space is not reused.
  void RemoveTexture(const std::string& name, bool clearRange = false);
  // Drops every entry; pages, pixels and free areas stay as they are.
  void Clear();

  int width() const { return m_Width; }
  int height() const { return m_Height; }
  int padding() const { return m_Padding; }
  const std::vector<std::unique_ptr<DynamicAtlasPage>>& pageList() const { return m_PageList; }
  // The entry of `name`, or null.
  const SaveTextureData* FindTexture(const std::string& name) const;

 private:
  // Whether `texture` fits a page; otherwise "Texture is too big" and the failure is answered.
  bool Fits(const Engine::Assets::Texture2D& texture, const OnCallBackTexRect& callback) const;
  void Answer(const std::shared_ptr<Engine::Assets::Texture2D>& texture, const std::string& name,
              const OnCallBackTexRect& callBack);
  void Place(const Engine::Assets::Texture2D& texture, const std::string& name);
  void UpdateFreeAreas(DynamicAtlasPage& page, const IntegerRectangle& target);
  DynamicAtlasPage& NewPage();

  std::int32_t m_Width, m_Height;
  std::int32_t m_Padding = 4;
  std::vector<std::unique_ptr<DynamicAtlasPage>> m_PageList;
  std::vector<std::unique_ptr<GetTextureData>> m_GetTextureTaskList;
  std::vector<std::unique_ptr<IntegerRectangle>> m_WaitAddNewAreaList;
  std::unordered_map<std::string, std::unique_ptr<SaveTextureData>> m_UsingTexture;
  std::vector<Engine::Color32> m_TempColor;
};

}  // namespace Orbitex
