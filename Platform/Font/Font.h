// A font: a TrueType or OpenType face read by FreeType (opened on first use through
// Platform/SharedLibrary), and the one text rasteriser of the UI: lines laid out with kerning, wrapped
// at word breaks to a width when asked, aligned, drawn as white coverage into a texture.
//
// Built-in fonts are found by name: "Arial.ttf" (and "LegacyRuntime.ttf") is Liberation Sans. A font
// that cannot be read is an empty one: it measures and draws nothing, and says why once in the log.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Assets/Asset.h"
#include "Platform/Core/Vector2.h"

namespace Engine {

// Where lines sit in their box: upper, middle or lower, then left, centre or right.
enum class TextAnchor { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

struct TextLayout {
  struct Glyph {
    int x = 0, y = 0;  // the glyph bitmap's top-left in the block, pixels (y down)
    int w = 0, h = 0;
    std::vector<std::uint8_t> coverage;
  };
  std::vector<Glyph> glyphs;
  int width = 0, height = 0;  // the block of all lines
};

class Font : public Assets::Asset {
 public:
  // The face in `bytes` (kept); an unreadable one logs and makes an empty font.
  Font(std::string name, std::string bytes);
  ~Font() override;
  static std::shared_ptr<Font> FromBytes(std::string name, std::string bytes);
  // A built-in font by file name; null (logged) when there is none of that name or it cannot be read.
  static std::shared_ptr<Font> GetBuiltin(const std::string& name);
  // Where the built-in fonts are read from (tests point it elsewhere); default the system's.
  static void SetBuiltinFolder(std::string folder);

  bool IsValid() const { return face_ != nullptr; }
  // Lays `text` (UTF-8) out at `size` pixels: lines broken at "\n", and at word breaks to stay within
  // `wrapWidth` when it is above 0; a word longer than that stays whole.
  // Lines shorter than the block are placed by `align` (0 left, 0.5 centre, 1 right).
  TextLayout Layout(std::string_view text, int size, float wrapWidth = 0, float lineSpacing = 1, float align = 0) const;
  // The size of the block Layout makes.
  Vector2 Measure(std::string_view text, int size, float wrapWidth = 0, float lineSpacing = 1) const;

 private:
  std::string bytes_;
  void* face_ = nullptr;  // FT_Face
};

}  // namespace Engine
