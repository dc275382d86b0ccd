// The UI text component (also the text package's label, TextMeshProUGUI): a string drawn with a font at
// a size in canvas units, coloured, aligned in its rectangle, wrapped at its width or running over it.
// Its picture is rasterised again only when what it shows changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Font/Font.h"
#include "Platform/UI/Graphic.h"

namespace Engine::UI {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
 public:
  Text();
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  // The font, "Arial.ttf" until one is set.
  const std::shared_ptr<Font>& font() const;
  void SetFont(std::shared_ptr<Font> f) { font_ = std::move(f); }
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;

  // The size the text wants: its width unwrapped, its height wrapped at that width.
  float preferredWidth() const;
  float preferredHeight() const;

  std::shared_ptr<Texture> mainTexture() const override;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
  void CopyTextTo(Text& copy) const;

 private:
  // The picture for the current values, made when they changed.
  const std::shared_ptr<Assets::Texture2D>& Picture(float wrapWidth) const;
  std::string text_;
  mutable std::shared_ptr<Font> font_;
  // What the picture was made from. Compared field by field: a key string formatted from them every
  // frame was 6 % of a frame of the 1,000-cell scroll list.
  struct PictureKey {
    std::string text;
    const Font* font = nullptr;
    int fontSize = 0;
    std::uint32_t wrapWidth = 0, lineSpacing = 0;  // the floats' bits, so NaN matches itself
    int alignment = 0;
  };
  mutable std::shared_ptr<Assets::Texture2D> picture_;
  mutable PictureKey pictureKey_;
};

}  // namespace Engine::UI

namespace TMPro {
// The text package's UI label: the same component under the package's name.
class TextMeshProUGUI : public Engine::UI::Text {
 protected:
  bool CopyTo(Engine::GameObject& target, const Engine::CopyMap& map) const override;
};
}  // namespace TMPro
