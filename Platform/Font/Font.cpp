// Faces through FreeType, line breaking and glyph rasterisation.
#include "Platform/Font/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>

#include "Platform/Files/ReadFile.h"
#include "Platform/Log/Debug.h"
#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine {

namespace {

// The one list of FreeType functions in use, expanded once into fields and once into bindings, so
// a function called through the table must be added here.
#define LUMEKO_FREETYPE_FUNCTIONS(X)                                                                       \
  X(FT_Init_FreeType) X(FT_New_Memory_Face) X(FT_Done_Face) X(FT_Set_Pixel_Sizes) X(FT_Get_Char_Index) \
  X(FT_Load_Glyph) X(FT_Render_Glyph) X(FT_Get_Kerning)
struct FreeTypeApi {
  LUMEKO_FREETYPE_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
  FT_Library library = nullptr;
};

// Callers check for null and then leave the font empty or the layout blank.
const FreeTypeApi* FreeType() {
  static LazyLibrary<FreeTypeApi> lib("libfreetype.so.6", [](SharedLibrary& l, FreeTypeApi& a) {
    LUMEKO_FREETYPE_FUNCTIONS(LUMEKO_LIBRARY_BIND)
    if (l.Ok() && a.FT_Init_FreeType(&a.library) != 0) l.Fail("did not initialise");
  });
  return lib.Get();
}

std::string& BuiltinFolder() {
  static std::string folder = "/usr/share/fonts/truetype/liberation2";
  return folder;
}

// One code point from UTF-8; a broken sequence gives U+FFFD and moves one byte on.
char32_t Next(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The number of bytes that follow the lead byte; -1 for a stray continuation byte or a lead of
  // 0xF8 and up.
  int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (n < 0) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits, and each following byte adds six: E4 B8 AD goes 0x4,
  // 0x138, 0x4E2D.
  char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= n; ++k) {
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a valid character right after a cut sequence is still
      // read.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  i += static_cast<std::size_t>(n) + 1;
  return cp;
}

}  // namespace

Font::Font(std::string name, std::string bytes) : Asset(Assets::AssetKind::Object, std::move(name)), bytes_(std::move(bytes)) {
  const FreeTypeApi* ft = FreeType();
  if (!ft) return;
  FT_Face face = nullptr;
  // FreeType reads from this memory for as long as the face lives, so bytes_ must not change or go
  // before face_ is done.
  if (ft->FT_New_Memory_Face(ft->library, reinterpret_cast<const FT_Byte*>(bytes_.data()), static_cast<FT_Long>(bytes_.size()),
                             0, &face) != 0) {
    Debug::LogWarning("Font " + this->name() + ": not a font FreeType reads");
    return;
  }
  face_ = face;
}

Font::~Font() {
  // Runs before the members are destroyed, while bytes_ still backs the face.
  if (face_)
    if (const FreeTypeApi* ft = FreeType()) ft->FT_Done_Face(static_cast<FT_Face>(face_));
}

std::shared_ptr<Font> Font::FromBytes(std::string name, std::string bytes) { return std::make_shared<Font>(std::move(name), std::move(bytes)); }

void Font::SetBuiltinFolder(std::string folder) { BuiltinFolder() = std::move(folder); }

std::shared_ptr<Font> Font::GetBuiltin(const std::string& name) {
  static std::mutex m;
  static std::map<std::string, std::shared_ptr<Font>> cache;
  std::lock_guard lock(m);
  std::string file;
  if (name == "Arial.ttf" || name == "LegacyRuntime.ttf") file = "LiberationSans-Regular.ttf";
  if (file.empty()) {
    Debug::LogWarning("no built-in font \"" + name + "\"");
    return nullptr;
  }
  std::string path = BuiltinFolder() + "/" + file;
  // Keyed by path, so both accepted names share one Font, which carries the name first asked for,
  // and a changed folder gets its own entry. Failures are not stored, so the next call tries
  // again.
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  try {
    auto font = std::make_shared<Font>(name, Files::ReadWholeFile(path));
    if (!font->IsValid()) return nullptr;
    cache[path] = font;
    return font;
  } catch (const std::exception& e) {
    Debug::LogWarning("built-in font \"" + name + "\" cannot be read: " + e.what());
    return nullptr;
  }
}

// Works in two passes: the first splits the text into lines and sums their widths, the second
// walks the lines again to place and render each glyph. Lengths stay in FreeType's 26.6 fixed
// point, 64 units to the pixel, until they are stored in the result.
TextLayout Font::Layout(std::string_view text, int size, float wrapWidth, float lineSpacing, float align) const {
  TextLayout out;
  const FreeTypeApi* ft = FreeType();
  if (!face_ || !ft || size <= 0 || text.empty()) return out;
  auto face = static_cast<FT_Face>(face_);
  // The size is state of the shared face, so every layout sets it again before measuring.
  ft->FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::min(size, 1024)));
  const bool kerning = FT_HAS_KERNING(face);
  // Returns how far cp moves the pen, including kerning against the glyph before it, and hands
  // back its index to serve as the next prev. Loading replaces the face's single glyph slot.
  auto advance = [&](char32_t cp, FT_UInt prev, FT_UInt& index) -> long {
    index = ft->FT_Get_Char_Index(face, cp);
    if (ft->FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return 0;
    long a = face->glyph->advance.x;
    if (kerning && prev && index) {
      FT_Vector k{};
      ft->FT_Get_Kerning(face, prev, index, FT_KERNING_DEFAULT, &k);
      a += k.x;
    }
    return a;
  };
  // Lines of code points: "\n" breaks; past the wrap width, breaks at the last blank.
  std::vector<std::u32string> lines(1);
  std::vector<long> widths(1, 0);
  long wrap = wrapWidth > 0 ? static_cast<long>(wrapWidth * 64) : 0;
  std::size_t i = 0;
  FT_UInt prev = 0;
  while (i < text.size()) {
    char32_t cp = Next(text, i);
    if (cp == U'\n') {
      lines.emplace_back();
      widths.push_back(0);
      prev = 0;
      continue;
    }
    if (cp == U'\r') continue;
    FT_UInt index = 0;
    long a = advance(cp, prev, index);
    std::u32string& line = lines.back();
    // A space never starts a wrap; it may hang past the width and becomes the break for the next
    // word.
    if (wrap && widths.back() + a > wrap && !line.empty() && cp != U' ') {
      std::size_t blank = line.find_last_of(U' ');
      std::u32string carry;
      // The break blank is dropped and the text after it moves down. With no blank in the line,
      // nothing is split and the word runs on past the width.
      if (blank != std::u32string::npos) {
        carry = line.substr(blank + 1);
        line.erase(blank);
      }
      // Re-measure what stays and what moves down.
      auto measure = [&](const std::u32string& s) {
        long w = 0;
        FT_UInt p = 0, idx = 0;
        for (char32_t c : s) w += advance(c, p, idx), p = idx;
        return w;
      };
      if (blank != std::u32string::npos || !carry.empty()) {
        // Must come before the push_back, which can move the strings and leave line dangling.
        widths.back() = measure(line);
        lines.push_back(carry);
        widths.push_back(measure(carry));
        prev = 0;
        // cp now follows the carried text, or opens the line when the carry is empty, so its
        // kerning is worked out afresh.
        a = advance(cp, carry.empty() ? 0 : ft->FT_Get_Char_Index(face, carry.back()), index);
      }
    }
    lines.back().push_back(cp);
    widths.back() += a;
    prev = index;
  }
  long ascender = face->size->metrics.ascender, descender = face->size->metrics.descender;
  long lineHeight = static_cast<long>(face->size->metrics.height * lineSpacing);
  long blockW = *std::max_element(widths.begin(), widths.end());
  // Rounds up to whole pixels: 130 units give 193 / 64 = 3.
  out.width = static_cast<int>((blockW + 63) / 64);
  // One full ascender-to-descender extent plus a line step for each further line; descender is
  // negative below the baseline, so subtracting it adds.
  out.height = static_cast<int>((ascender - descender + lineHeight * static_cast<long>(lines.size() - 1) + 63) / 64);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    // The line's spare width shared out by align: a 640-unit line in a 1280-unit block at 0.5
    // starts at 320, 5 pixels in.
    long pen = static_cast<long>((blockW - widths[l]) * align);
    long baseline = ascender + lineHeight * static_cast<long>(l);
    FT_UInt p = 0;
    for (char32_t cp : lines[l]) {
      FT_UInt index = ft->FT_Get_Char_Index(face, cp);
      // The same kerning rule as in the first pass, so the pen ends where the measured width says.
      if (kerning && p && index) {
        FT_Vector k{};
        ft->FT_Get_Kerning(face, p, index, FT_KERNING_DEFAULT, &k);
        pen += k.x;
      }
      p = index;
      if (ft->FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
      FT_GlyphSlot g = face->glyph;
      long adv = g->advance.x;
      // A blank has no bitmap and adds no glyph, but the pen still moves on below.
      if (ft->FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) == 0 && g->bitmap.width > 0 && g->bitmap.rows > 0 &&
          g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        TextLayout::Glyph glyph;
        glyph.x = static_cast<int>(pen / 64) + g->bitmap_left;
        // bitmap_top counts up from the baseline while y runs down: baseline 20 and top 14 give y
        // 6.
        glyph.y = static_cast<int>(baseline / 64) - g->bitmap_top;
        glyph.w = static_cast<int>(g->bitmap.width);
        glyph.h = static_cast<int>(g->bitmap.rows);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.w) * glyph.h);
        // Copied row by row because the bitmap's pitch can exceed its width, while coverage is
        // packed tight.
        for (int r = 0; r < glyph.h; ++r)
          std::copy_n(g->bitmap.buffer + r * g->bitmap.pitch, glyph.w, &glyph.coverage[static_cast<std::size_t>(r) * glyph.w]);
        out.glyphs.push_back(std::move(glyph));
      }
      pen += adv;
    }
  }
  return out;
}

Vector2 Font::Measure(std::string_view text, int size, float wrapWidth, float lineSpacing) const {
  // Runs the whole layout, rendering included, so it costs as much as Layout. Alignment is left
  // out because it never changes the block's size.
  TextLayout l = Layout(text, size, wrapWidth, lineSpacing);
  return {static_cast<float>(l.width), static_cast<float>(l.height)};
}

}  // namespace Engine
