#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasPage.h"

#include <string>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasConfig.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"
#include "Platform/Log/Debug.h"

namespace Orbitex {

DynamicAtlasPage::DynamicAtlasPage(int index, int width, int height, const std::vector<Engine::Color32>& clearPixels)
    : m_Index(index), m_Width(width), m_Height(height) {
  m_Texture = std::make_shared<Engine::Assets::Texture2D>(width, height, DynamicAtlasConfig::kTextureFormat, false);
  m_Texture->SetName("DynamicAtlas-" + std::to_string(width) + "*" + std::to_string(height) + "-" +
                     std::to_string(index));
  m_Texture->filterMode = Engine::FilterMode::Bilinear;
  m_Texture->SetPixels32(0, 0, width, height, clearPixels);
  m_Texture->Apply(false);
  m_FreeAreasList.push_back(DynamicAtlasMgr::S().AllocateIntegerRectangle(0, 0, width, height));
}

// Exact fits (one side used up, the other at least as long as the texture's other side, compared across
// the axes) are taken at once; otherwise the fitting area furthest left, the later one in the list on a
// tie. The padded size is tried before the bare one, so a texture may fill an area to its very edge.
int DynamicAtlasPage::GetFreeAreaIndex(int w, int h, int p) const {
  if (w > m_Width || h > m_Height) {
    Engine::Debug::LogError("To Large Texture for atlas");
    return -1;
  }
  int best = -1;
  int bestX = m_Width + 1;
  for (int i = static_cast<int>(m_FreeAreasList.size()) - 1; i >= 0; --i) {
    const IntegerRectangle& a = *m_FreeAreasList[i];
    if (a.x >= bestX) continue;
    if (a.width >= w + p && a.height >= h + p) {
      if ((a.width == w + p && a.height >= w + p && a.x + w + p < m_Width) || (a.height == h + p && a.width >= h + p))
        return i;
      best = i, bestX = a.x;
    } else if (a.width >= w && a.height >= h) {
      if ((a.width == w && a.height >= w && a.x + w < m_Width) || (a.height == h && a.width >= h)) return i;
      best = i, bestX = a.x;
    }
  }
  return best;
}

void DynamicAtlasPage::AddTexture(int posX, int posY, const Engine::Assets::Texture2D& srcTex) {
  m_Texture->CopyRegion(srcTex, 0, 0, srcTex.width(), srcTex.height(), posX, posY);
}

void DynamicAtlasPage::RemoveTexture(const Engine::Rect& rect, const std::vector<Engine::Color32>& clearPixels) {
  m_Texture->SetPixels32(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                         static_cast<int>(rect.height), clearPixels);
  m_Texture->Apply(false);
}

void DynamicAtlasPage::AddFreeArea(std::unique_ptr<IntegerRectangle> area) {
  m_FreeAreasList.push_back(std::move(area));
}

void DynamicAtlasPage::RemoveFreeArea(std::size_t i) {
  if (i >= m_FreeAreasList.size()) return;
  std::unique_ptr<IntegerRectangle> area = std::move(m_FreeAreasList[i]);
  if (i + 1 != m_FreeAreasList.size()) m_FreeAreasList[i] = std::move(m_FreeAreasList.back());
  m_FreeAreasList.pop_back();
  DynamicAtlasMgr::S().ReleaseIntegerRectangle(std::move(area));
}

}  // namespace Orbitex
