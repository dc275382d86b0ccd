// Fonts and UI text on the real Liberation Sans through FreeType: built-in names, fonts that cannot be
// read, line breaks and wrapping, alignment of lines in the block and of the block in the rectangle,
// preferred sizes, truncation, broken UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Font/Font.h"
#include "Platform/Font/Text.h"
#include "Platform/Graphics/DrawGeometry.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

// Loads Liberation Sans through Font and compares Layout and Measure with each other and with what
// UI::Text makes of the same strings. Expected sizes come from the font itself, so the checks hold
// relations between layouts and no fixed glyph widths. SetUp loads the shared font_, LineCount
// turns block heights back into a number of lines, and MakeText builds a text component in a
// rectangle of a given size. Text is read through its preferred size and the corners that Geometry
// writes. The built-in font folder is static state, so a test that changes it has to set it back.
class FontTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    // The engine fixture comes up first. A failed ASSERT in SetUp makes GoogleTest skip the test
    // body, so the tests can use font_ without a null check.
    EngineFixture::SetUp();
    font_ = Font::GetBuiltin("Arial.ttf");
    ASSERT_NE(font_, nullptr) << "fonts-liberation2 is installed by tools/deps";
  }
  // Counts lines from heights, since a layout is read here only by its block size. The second line
  // adds one line step to the height, so with 23 for one line and 46 for two, a block 69 high
  // gives 1 + (69 - 23) / 23 = 3.
  int LineCount(const std::string& text, int size, float wrap = 0) const {
    int one = font_->Layout("Ag", size).height;
    int two = font_->Layout("Ag\nAg", size).height;
    // The cast to double comes before the division, so that a height a pixel off is rounded to the
    // nearest line instead of being cut down by integer division.
    return 1 + static_cast<int>(std::lround(static_cast<double>(font_->Layout(text, size, wrap).height - one) / (two - one)));
  }
  // The component belongs to its game object, so the reference dies with that object. The cast
  // holds because the object is created with a RectTransform. Font size 20 is the size the tests
  // pass to font_ for their expected values.
  UI::Text& MakeText(const std::string& s, float w, float h) {
    GameObject& go = GameObject::Create<RectTransform>("Text");
    static_cast<RectTransform*>(go.transform())->SetSizeDelta({w, h});
    auto& t = go.AddComponent<UI::Text>();
    t.SetText(s);
    t.fontSize = 20;
    return t;
  }
  std::shared_ptr<Font> font_;
};

TEST_F(FontTest, BuiltinNamesAndFontsThatCannotBeRead) {
  EXPECT_TRUE(font_->IsValid());
  // Compares pointers: both names must give one shared Font object, not two equal ones.
  EXPECT_EQ(Font::GetBuiltin("LegacyRuntime.ttf"), font_) << "the same face";
  EXPECT_EQ(Font::GetBuiltin("Comic.ttf"), nullptr);
  EXPECT_EQ(CountLog(LogType::Warning, "no built-in font \"Comic.ttf\""), 1u);

  // SetUp has already loaded Arial.ttf, yet the lookup below must fail, so a font found earlier
  // may not be served once the folder has changed.
  Font::SetBuiltinFolder("/nonexistent-lumeko-fonts");
  EXPECT_EQ(Font::GetBuiltin("Arial.ttf"), nullptr) << "the folder has no such file";
  // The folder outlives this test, and the next SetUp needs Arial.ttf again.
  Font::SetBuiltinFolder("/usr/share/fonts/truetype/liberation2");
  EXPECT_EQ(CountLog(LogType::Warning, "cannot be read"), 1u);

  // Empty data, plain text and a block of zeros each have to give an invalid font that can still
  // be asked for sizes and layouts.
  for (std::string bytes : {std::string(), std::string("not a font at all"), std::string(4096, '\0')}) {
    Font broken("broken.ttf", bytes);
    EXPECT_FALSE(broken.IsValid());
    EXPECT_EQ(broken.Measure("Hello", 20), (Vector2{0, 0}));
    EXPECT_TRUE(broken.Layout("Hello", 20).glyphs.empty());
  }
  // One warning for each of the three fonts: measuring and laying out a broken font adds none. The
  // count is taken before another font named broken.ttf is made below.
  EXPECT_EQ(CountLog(LogType::Warning, "broken.ttf: not a font"), 3u);

  // A text with a font that cannot be read measures and draws nothing.
  UI::Text& t = MakeText("Hello", 100, 40);
  t.SetFont(Font::FromBytes("broken.ttf", "xx"));
  EXPECT_EQ(t.preferredWidth(), 0);
  EXPECT_EQ(t.preferredHeight(), 0);
  DrawGeometry g;
  EXPECT_FALSE(t.Geometry(g));
}

TEST_F(FontTest, LinesBreakAtNewlinesAndWrapAtWordBreaks) {
  const int size = 20;
  // The wrapped case uses this width plus one pixel, so "one two" fits whatever the rounding,
  // while "three" no longer does.
  const float oneTwo = font_->Measure("one two", size).x;
  struct Case {
    const char* why;
    std::string text;
    float wrap;
    int lines;
    std::string widestLine;  // the block is as wide as this, unwrapped
  } cases[] = {
      {"no wrap width: one line", "one two three", 0, 1, "one two three"},
      {"newlines break", "one\ntwo\nthree", 0, 3, "three"},
      {"a carriage return is dropped", "one\r\none", 0, 2, "one"},
      {"wrapped at the last blank that fits", "one two three", oneTwo + 1, 2, "one two"},
      {"a narrow width: a word a line", "one two three", 10, 3, "three"},
      {"a word longer than the width stays whole", "extraordinarily", 10, 1, "extraordinarily"},
      {"a wide width changes nothing", "one two three", 10000, 1, "one two three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(LineCount(c.text, size, c.wrap), c.lines);
    // The blank at which a line was broken must not count: "one two three" wrapped after "two" is
    // as wide as "one two" with no blank at its end.
    EXPECT_NEAR(font_->Measure(c.text, size, c.wrap).x, font_->Measure(c.widestLine, size).x, 1);
  }
  // The bound is 1.8 and not 2, which leaves room for widths rounded at either size.
  EXPECT_GT(font_->Measure("Hello", 40).x, 1.8f * font_->Measure("Hello", 20).x) << "scales with the size";
  EXPECT_TRUE(font_->Layout("", size).glyphs.empty());
  EXPECT_TRUE(font_->Layout("Hello", 0).glyphs.empty());
  // Broken UTF-8 still draws: one replacement glyph for each bad byte, the rest as they are.
  EXPECT_EQ(font_->Layout("A\xff" "B", size).glyphs.size(), 3u);
  // These are the first two bytes of a three-byte sequence. Each counts as a bad byte of its own,
  // hence two glyphs and not one for the whole sequence.
  EXPECT_EQ(font_->Layout("\xe4\xbd", size).glyphs.size(), 2u) << "a cut sequence";
}

TEST_F(FontTest, ShortLinesArePlacedByTheAlignment) {
  const int size = 20;
  const std::string text = "I\nwide line";
  int block = font_->Layout(text, size).width;
  // After the size come wrap width, line spacing and alignment. The left-aligned position serves
  // as the zero point, which takes the glyph's own side bearing out of the shifts below.
  int leftX = font_->Layout(text, size, 0, 1, 0).glyphs.front().x;
  for (float align : {0.f, 0.5f, 1.f}) {
    SCOPED_TRACE(align);
    TextLayout l = font_->Layout(text, size, 0, 1, align);
    EXPECT_EQ(l.width, block);
    int shift = l.glyphs.front().x - leftX;  // the "I" of the short first line
    // Free space beside the "I" in its line. With a block 80 wide and an "I" of 6 the room is 74,
    // so the shifts are 0, 37 and 74 for left, centre and right.
    float room = static_cast<float>(block) - font_->Measure("I", size).x;
    EXPECT_NEAR(shift, room * align, 1.5);
    EXPECT_EQ(l.glyphs.back().x, font_->Layout(text, size).glyphs.back().x) << "the widest line does not move";
  }
}

TEST_F(FontTest, TextPreferredSizeWrapsAtItsRectangleWhenAsked) {
  UI::Text& t = MakeText("one two three four", 60, 200);
  EXPECT_NEAR(t.preferredWidth(), font_->Measure("one two three four", 20).x, 0.5) << "unwrapped";
  EXPECT_NEAR(t.preferredHeight(), font_->Measure("one two three four", 20, 60).y, 0.5);
  // Makes sure the text really wraps at 60, since the check above would also pass if neither side
  // wrapped.
  EXPECT_GT(t.preferredHeight(), font_->Measure("one", 20).y * 1.5f) << "more than one line at 60 wide";
  t.horizontalOverflow = UI::HorizontalWrapMode::Overflow;
  EXPECT_NEAR(t.preferredHeight(), font_->Measure("one", 20).y, 0.5) << "running over: one line";
  t.lineSpacing = 2;
  t.SetText("a\nb");
  // The component's lineSpacing has to act like the fourth argument of Measure.
  EXPECT_NEAR(t.preferredHeight(), font_->Measure("a\nb", 20, 0, 2).y, 0.5);
  EXPECT_GT(t.preferredHeight(), font_->Measure("a\nb", 20).y);
}

// The text's block in its 200x100 rectangle (centred pivot: x -100..100, y -50..50).
TEST_F(FontTest, TheBlockSitsInTheRectangleByTheAnchor) {
  struct Case {
    TextAnchor anchor;
    float alignX, alignY;  // 0 left/bottom, 0.5 centre, 1 right/top
  } cases[] = {{TextAnchor::UpperLeft, 0, 1},     {TextAnchor::UpperRight, 1, 1}, {TextAnchor::MiddleCenter, 0.5f, 0.5f},
               {TextAnchor::LowerLeft, 0, 0},     {TextAnchor::LowerCenter, 0.5f, 0}, {TextAnchor::MiddleRight, 1, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    UI::Text& t = MakeText("Hi", 200, 100);
    t.alignment = c.anchor;
    DrawGeometry g;
    ASSERT_TRUE(t.Geometry(g));
    // The whole text is one quad, not one for each glyph, so its corners give the block's
    // rectangle directly.
    ASSERT_EQ(g.vertices.size(), 4u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const auto& v : g.vertices) {
      x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
      y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    float w = x1 - x0, h = y1 - y0;
    EXPECT_NEAR(w, font_->Measure("Hi", 20).x, 0.5);
    // The free width is shared out by alignX. For a block 20 wide, x0 is -100 at the left, -100 +
    // 180 * 0.5 = -10 in the centre and 80 at the right. The y below works alike, counted up from
    // the bottom edge.
    EXPECT_NEAR(x0, -100 + (200 - w) * c.alignX, 0.5);
    EXPECT_NEAR(y0, -50 + (100 - h) * c.alignY, 0.5);
    // Ends this round's text, so t must not be used after this line.
    Object::DestroyImmediate(t.gameObject());
  }
}

TEST_F(FontTest, LinesBelowTheRectangleAreCutUnlessTheyMayRunOver) {
  UI::Text& t = MakeText("one\ntwo\nthree\nfour", 200, 30);
  // Builds the geometry anew on each call, so a setting changed between two calls shows. EXPECT is
  // used because a fatal ASSERT returns without a value and cannot stand in a lambda that returns
  // a float.
  auto height = [&] {
    DrawGeometry g;
    EXPECT_TRUE(t.Geometry(g));
    float y0 = 1e9f, y1 = -1e9f;
    for (const auto& v : g.vertices) y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    return y1 - y0;
  };
  EXPECT_NEAR(height(), 30, 0.5) << "truncated to the rectangle";
  t.verticalOverflow = UI::VerticalWrapMode::Overflow;
  EXPECT_NEAR(height(), font_->Measure("one\ntwo\nthree\nfour", 20).y, 0.5);
  t.SetText("");
  DrawGeometry none;
  EXPECT_FALSE(t.Geometry(none)) << "an empty text draws nothing";
}

}  // namespace
