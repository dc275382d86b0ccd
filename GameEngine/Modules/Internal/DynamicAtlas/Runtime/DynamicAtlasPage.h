// One page of an atlas: a square texture in CPU memory (shown when first drawn) and the list of its free
// areas, which only ever shrink.
//
// Invariants: the free areas lie inside the page and never cover a placed texture or its padding; an
// area may overlap another (they are maximal pieces, not a partition).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/IntegerRectangle.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Color32.h"

namespace Orbitex {

class DynamicAtlasPage {
 public:
  // A page of width x height, its pixels from `clearPixels` (at least width x height transparent
  // pixels, the atlas's scratch array), named "DynamicAtlas-{width}*{height}-{index}".
  DynamicAtlasPage(int index, int width, int height, const std::vector<Engine::Color32>& clearPixels);
  DynamicAtlasPage(const DynamicAtlasPage&) = delete;
  DynamicAtlasPage& operator=(const DynamicAtlasPage&) = delete;

  int index() const { return m_Index; }
  const std::shared_ptr<Engine::Assets::Texture2D>& texture() const { return m_Texture; }
  const std::vector<std::unique_ptr<IntegerRectangle>>& freeAreasList() const { return m_FreeAreasList; }

  // The free area a width x height texture goes to, or -1; see DynamicAtlas.cpp for the rule.
  int GetFreeAreaIndex(int width, int height, int padding) const;
  // Copies the whole of `srcTex` to (posX, posY).
  void AddTexture(int posX, int posY, const Engine::Assets::Texture2D& srcTex);
  // Clears `rect` to transparent black from `clearPixels` and shows the page again.
  void RemoveTexture(const Engine::Rect& rect, const std::vector<Engine::Color32>& clearPixels);
  void AddFreeArea(std::unique_ptr<IntegerRectangle> area);
  // Takes the area at `i` out of the list (the last one moves into its place) and hands it back to the
  // manager.
  void RemoveFreeArea(std::size_t i);

 private:
  std::int32_t m_Index;
  std::shared_ptr<Engine::Assets::Texture2D> m_Texture;
  std::vector<std::unique_ptr<IntegerRectangle>> m_FreeAreasList;
  std::int32_t m_Width, m_Height;
};

}  // namespace Orbitex
