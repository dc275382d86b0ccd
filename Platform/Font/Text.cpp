// UI text: layout through the font, a cached picture, and its quad in the rectangle.
#include "Platform/Font/Text.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

// Turns a string into one textured quad: Geometry asks Picture for a texture, and Picture has the
// font lay out the glyphs and merges them into a bitmap. The bitmap is white with the glyphs in
// its alpha, so the colour is applied by the quad's vertices and changing it needs no new picture.
// One picture and the key it was made from are kept per component, written from const methods.
// Each caller of Picture must therefore pass the same wrap width, or the picture is made again on
// each change.
Text::Text() { color = Color(0.19607843f, 0.19607843f, 0.19607843f, 1); }

// The default is stored on first use, so a text whose font was set to null gets Arial again at the
// next call.
const std::shared_ptr<Font>& Text::font() const {
  if (!font_) font_ = Font::GetBuiltin("Arial.ttf");
  return font_;
}

float Text::preferredWidth() const {
  const auto& f = font();
  return f ? f->Measure(text_, fontSize, 0, lineSpacing).x : 0;
}

float Text::preferredHeight() const {
  const auto& f = font();
  if (!f) return 0;
  RectTransform* rt = rectTransform();
  // The condition groups as (wrap mode and a rectangle exist), so a text without a rectangle is
  // measured with 0, the same value used for unwrapped text.
  float wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rt ? rt->rect().width : 0;
  return f->Measure(text_, fontSize, wrap, lineSpacing).y;
}

namespace {
// Relies on the anchors being numbered row by row, three to a row: value 5 gives column 2 and so
// 1.0, the right edge.
float Align(TextAnchor a) {
  int col = static_cast<int>(a) % 3;
  return col * 0.5f;
}
// The result is flipped because y points up: row 0 gives 1, the top, and value 8 gives row 2 and
// so 0, the bottom.
float VAlign(TextAnchor a) {
  int row = static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
  return 1 - row * 0.5f;
}
}  // namespace

const std::shared_ptr<Assets::Texture2D>& Text::Picture(float wrapWidth) const {
  const auto& f = font();
  // A null picture is not a hit, so text that produced no pixels is laid out again at each call.
  if (picture_ && pictureKey_.text == text_ && pictureKey_.font == f.get() && pictureKey_.fontSize == fontSize &&
      pictureKey_.wrapWidth == std::bit_cast<std::uint32_t>(wrapWidth) &&
      pictureKey_.lineSpacing == std::bit_cast<std::uint32_t>(lineSpacing) && pictureKey_.alignment == static_cast<int>(alignment))
    return picture_;
  pictureKey_ = {text_, f.get(), fontSize, std::bit_cast<std::uint32_t>(wrapWidth), std::bit_cast<std::uint32_t>(lineSpacing),
                 static_cast<int>(alignment)};
  // Dropped before the early returns below, which would otherwise hand out the picture of the
  // previous values.
  picture_.reset();
  if (!f) return picture_;
  TextLayout layout = f->Layout(text_, fontSize, wrapWidth, lineSpacing, Align(alignment));
  if (layout.width <= 0 || layout.height <= 0) return picture_;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(layout.width) * layout.height * 4, 255);
  // Starts at 3 and steps by 4 to clear just the alpha bytes, leaving white, fully transparent
  // pixels.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
  for (const auto& g : layout.glyphs)
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        int px = g.x + x, py = g.y + y;
        // Glyph boxes may reach past the layout's edges; those pixels are dropped to keep the
        // write inside the buffer.
        if (px < 0 || py < 0 || px >= layout.width || py >= layout.height) continue;
        std::uint8_t& a = rgba[(static_cast<std::size_t>(py) * layout.width + px) * 4 + 3];
        // Neighbouring glyph boxes can overlap, so the stronger coverage wins: 200 already there
        // stays 200 under a 0 from the next box.
        a = std::max(a, g.coverage[static_cast<std::size_t>(y) * g.w + x]);
      }
  picture_ = std::make_shared<Assets::Texture2D>("Text", layout.width, layout.height, std::move(rgba));
  return picture_;
}

std::shared_ptr<Texture> Text::mainTexture() const {
  RectTransform* rt = rectTransform();
  return Picture(horizontalOverflow == HorizontalWrapMode::Wrap && rt ? rt->rect().width : 0);
}

bool Text::Geometry(DrawGeometry& out) const {
  RectTransform* rt = rectTransform();
  if (!rt || text_.empty()) return false;
  Rect r = rt->rect();
  const auto& picture = Picture(horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0);
  if (!picture) return false;
  float w = static_cast<float>(picture->width()), h = static_cast<float>(picture->height());
  // A picture wider than the rectangle makes the slack negative and spills evenly when centred:
  // 140 in a width of 100 starts 20 left of the edge.
  float x = r.x + (r.width - w) * Align(alignment);
  float y = r.y + (r.height - h) * VAlign(alignment);
  Vector2 uvMin{0, 0}, uvMax{1, 1};
  // Lines below the rectangle are cut off unless the text may run over it.
  if (verticalOverflow == VerticalWrapMode::Truncate && h > r.height && h > 0) {
    // With a rectangle 30 high and a picture 40 high, keep is 0.75: v starts at 0.25, the quad is
    // 30 high and its top sits on the rectangle's top, whatever the vertical alignment.
    float keep = std::max(0.f, r.height) / h;
    uvMin.y = 1 - keep;
    y = r.y + r.height - h * keep;
    h *= keep;
  }
  Vector3 c[4] = {rt->TransformPoint({x, y, 0}), rt->TransformPoint({x, y + h, 0}), rt->TransformPoint({x + w, y + h, 0}),
                  rt->TransformPoint({x + w, y, 0})};
  out.AddQuad(c, color, uvMin, uvMax);
  out.texture = picture;
  out.material = material();
  return true;
}

// The picture and its key are left out, so the copy makes its own on first use; the font is
// shared.
void Text::CopyTextTo(Text& c) const {
  CopyGraphicTo(c);
  c.text_ = text_;
  c.font_ = font_;
  c.fontSize = fontSize;
  c.alignment = alignment;
  c.horizontalOverflow = horizontalOverflow;
  c.verticalOverflow = verticalOverflow;
  c.lineSpacing = lineSpacing;
}

bool Text::CopyTo(GameObject& target, const CopyMap&) const {
  CopyTextTo(target.AddComponent<Text>());
  return true;
}

}  // namespace Engine::UI

namespace TMPro {
bool TextMeshProUGUI::CopyTo(Engine::GameObject& target, const Engine::CopyMap&) const {
  CopyTextTo(target.AddComponent<TextMeshProUGUI>());
  return true;
}
}  // namespace TMPro
