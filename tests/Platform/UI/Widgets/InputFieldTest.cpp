// Input fields under the scripted pointer and keys: focus and end of editing, keyboard editing with the
// caret and selection, content types and limits for typed and set text, the placeholder, password
// display, and the caret's place.
#include <gtest/gtest.h>

#include "Platform/Font/Text.h"
#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/InputField.h"
#include "tests/Platform/UI/Widgets/WidgetFixture.h"

namespace {

using namespace Engine;
using namespace Engine::UI;
using K = KeyCode;

// Tests drive a field through scripted presses and keys, then compare its text, its label and the
// inherited event list. Scripted input takes effect when a frame runs, so the helpers below each
// queue input and then let a frame pass.
class Field : public Lumeko::Testing::WidgetFixture {
 protected:
  // Builds a 300 by 40 field at the centre, where Focus presses, with a label and a placeholder
  // stretched over it. The content type is set before the listeners are added, so setting it
  // cannot put anything in the event list.
  InputField& MakeField(InputField::ContentType type = InputField::ContentType::Standard) {
    RectTransform& root = Box("field", {}, {300, 40});
    RectTransform& label = Box("label", {}, {0, 0}, root.gameObject(), false);
    Stretch(label);
    text = &label.gameObject()->AddComponent<Text>();
    // The label covers the whole field, so it is kept out of hit testing and leaves presses to the
    // field.
    text->raycastTarget = false;
    RectTransform& hint = Box("hint", {}, {0, 0}, root.gameObject(), false);
    Stretch(hint);
    hint.gameObject()->AddComponent<Text>().SetText("Enter a name");
    auto& f = root.gameObject()->AddComponent<InputField>();
    f.SetTextComponent(text);
    f.SetPlaceholder(hint.gameObject()->GetComponent<Text>());
    f.SetContentType(type);
    // Both listeners write to one list, so a test can check the order of changes and the end of
    // editing as well as their texts.
    f.onValueChanged.AddListener([this](const std::string& s) { events.push_back("change:" + s); });
    f.onEndEdit.AddListener([this](const std::string& s) { events.push_back("end:" + s); });
    return f;
  }
  void Focus() { Run({{'p', C()}, {'r', C()}}); }
  void Type(const std::string& s) {
    ScriptedKeys::Type(s);
    Frames(1);
  }
  void Key(K k, bool shift = false, bool control = false) {
    ScriptedKeys::Press(k, shift, control);
    Frames(1);
  }
  // Points to the label of the field made last. Once that field is destroyed, it must not be read
  // until MakeField has run again.
  Text* text = nullptr;
};

TEST_F(Field, APressFocusesTypingEditsAndReturnEnds) {
  InputField& f = MakeField();
  // Characters typed with no field focused must be dropped, not held back: the text checked after
  // focusing has no trace of them.
  Type("ignored");
  EXPECT_EQ(f.text(), "") << "not focused yet";
  Focus();
  EXPECT_TRUE(f.isFocused());
  // Two strings are queued before a single frame, so this also checks that one frame takes in the
  // whole queue in order.
  ScriptedKeys::Type("hé");
  ScriptedKeys::Type("!");
  Frames(1);
  EXPECT_EQ(f.text(), "hé!");
  EXPECT_EQ(text->text(), "hé!");
  EXPECT_FALSE(f.placeholder()->enabled());
  Key(K::Return);
  EXPECT_FALSE(f.isFocused());
  // Changes are reported per character, not per frame, and the two bytes of é make one change. The
  // end event comes last, with the final text.
  EXPECT_EQ(events, (std::vector<std::string>{"change:h", "change:hé", "change:hé!", "end:hé!"}));
  Type("x");
  EXPECT_EQ(f.text(), "hé!") << "editing ended";
}

TEST_F(Field, KeyboardEditingTable) {
  // An entry with K::None types its text; any other entry presses its key. Inside this test the
  // name hides the fixture's Key method.
  struct Key {
    K key;
    bool shift = false, control = false;
    const char* text = "";
  };
  // Anchor and caret count characters, not bytes, and are equal when nothing is selected.
  struct Row {
    const char* what;
    std::vector<Key> keys;
    const char* text;
    int anchor, caret;
  };
  // Rows other than the first start from "held" with everything selected by the focus, which is
  // why most begin with End or Home to drop the selection. In the backspace row the caret goes
  // from 4 to 2, the e before it is removed, and "hld" is left with the caret at 1.
  const Row rows[] = {
      {"typed at the end", {{K::None, false, false, "hello"}}, "hello", 5, 5},
      {"focus selects all; typing replaces it", {{K::None, false, false, "x"}}, "x", 1, 1},
      {"backspace before the caret", {{K::End}, {K::LeftArrow}, {K::LeftArrow}, {K::Backspace}}, "hld", 1, 1},
      {"delete after the caret", {{K::Home}, {K::Delete}, {K::Delete}}, "ld", 0, 0},
      {"shift extends the selection", {{K::End}, {K::LeftArrow, true}, {K::LeftArrow, true}}, "held", 4, 2},
      {"an arrow collapses a selection to its edge", {{K::End}, {K::Home, true}, {K::RightArrow}}, "held", 4, 4},
      {"typing over a selection", {{K::End}, {K::Home, true}, {K::None, false, false, "Ω"}}, "Ω", 1, 1},
      {"control-A and backspace clear", {{K::End}, {K::A, false, true}, {K::Backspace}}, "", 0, 0},
      {"a letter key alone types nothing", {{K::End}, {K::A}}, "held", 4, 4},
      {"backspace at the start does nothing", {{K::Home}, {K::Backspace}}, "held", 0, 0},
      {"tab is refused in a single line", {{K::End}, {K::Tab}}, "held", 4, 4},
  };
  InputField& f = MakeField();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // This compares the addresses of the labels, which is enough to pick out the first row, the
    // one that starts empty.
    f.SetTextWithoutNotify(row.what == rows[0].what ? "" : "held");
    // The field must be unfocused here, as a press during editing places the caret instead of
    // selecting all. The press elsewhere at the end of the loop sees to that for the next row.
    Focus();
    // The whole row is queued and then handled in one frame, so each key must act on the state
    // left by the key before it.
    for (const Key& k : row.keys) {
      if (k.key == K::None) ScriptedKeys::Type(k.text);
      else ScriptedKeys::Press(k.key, k.shift, k.control);
    }
    Frames(1);
    EXPECT_EQ(f.text(), row.text);
    EXPECT_EQ(f.selectionAnchorPosition(), row.anchor);
    EXPECT_EQ(f.caretPosition(), row.caret);
    Run({{'p', C(0, 300)}, {'r', C(0, 300)}});  // a press elsewhere ends editing
    EXPECT_FALSE(f.isFocused());
  }
}

TEST_F(Field, ContentTypesAndLimitsHoldForTypedAndSetText) {
  using T = InputField::ContentType;
  // A limit of 0 means no limit. The last two strings are the text the field keeps and the text
  // its label shows, which differ for passwords.
  struct Row {
    T type;
    int limit;
    const char* input;
    const char* text;
    const char* shown;
  };
  // Characters are judged one by one against what has been kept so far. For "-12a3.4-" the leading
  // minus stays, while the letter, the point and the later minus go, leaving "-1234". The address
  // loses its second @, the second of two dots, the space and the é. The limit counts characters,
  // so 2 keeps two of the three-byte Japanese ones.
  const Row rows[] = {
      {T::Standard, 0, "a\nb\tc", "abc", "abc"},
      {T::Standard, 3, "abcdef", "abc", "abc"},
      {T::Standard, 2, "日本語", "日本", "日本"},
      {T::IntegerNumber, 0, "-12a3.4-", "-1234", "-1234"},
      {T::IntegerNumber, 0, "1-2", "12", "12"},
      {T::DecimalNumber, 0, "-1.2.3", "-1.23", "-1.23"},
      {T::Alphanumeric, 0, "ab_c 9!", "abc9", "abc9"},
      {T::Name, 0, "jOHN o'neil  x", "John O'neil X", "John O'neil X"},
      {T::EmailAddress, 0, "a@b@c..d é", "a@bc.d", "a@bc.d"},
      {T::Password, 0, "pa55 w", "pa55 w", "******"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    InputField& f = MakeField(row.type);
    f.SetCharacterLimit(row.limit);
    Focus();
    Type(row.input);
    EXPECT_EQ(f.text(), row.text) << "typed";
    EXPECT_EQ(text->text(), row.shown);
    // The field is still being edited and already holds the filtered text. Setting the raw input
    // must replace that text and pass through the same filter and limit.
    f.SetText(row.input);
    EXPECT_EQ(f.text(), row.text) << "set by a script";
    Run({{'p', C(0, 300)}, {'r', C(0, 300)}});
    // The next row builds its field in the same place, so this one has to be gone before the next
    // press.
    Object::DestroyImmediate(f.gameObject());
  }
}

TEST_F(Field, EscapeCancelsBackToTheTextEditingStartedFrom) {
  InputField& f = MakeField();
  f.SetText("keep");
  // Drops whatever setting the text reported, so the list starts with the typing.
  events.clear();
  Focus();
  // Focus selected "keep", so the g replaces all of it and the first change is "g", not "keepg".
  Type("gone");
  Key(K::Escape);
  EXPECT_TRUE(f.wasCanceled());
  EXPECT_EQ(f.text(), "keep");
  // Going back to the old text is itself a change and is reported before the end event, which
  // carries the restored text.
  EXPECT_EQ(events, (std::vector<std::string>{"change:g", "change:go", "change:gon", "change:gone", "change:keep",
                                              "end:keep"}));
}

TEST_F(Field, MultiLineNewlineAndLineMoves) {
  InputField& f = MakeField();
  f.SetLineType(InputField::LineType::MultiLineNewline);
  Focus();
  Type("ab");
  // With this line type Return puts in a break and editing goes on.
  Key(K::Return);
  Type("cdef");
  EXPECT_EQ(f.text(), "ab\ncdef");
  EXPECT_TRUE(f.isFocused());
  // The caret is at 7, column 4 of the second line, which starts at 3. Moving up stops at the end
  // of "ab", position 2; moving down again keeps column 2 and lands on 3 + 2 = 5. Home then goes
  // to the start of that line, not of the text.
  Key(K::UpArrow);
  EXPECT_EQ(f.caretPosition(), 2) << "column 4 is past the end of line one";
  Key(K::DownArrow);
  EXPECT_EQ(f.caretPosition(), 5);
  Key(K::Home);
  EXPECT_EQ(f.caretPosition(), 3);
  f.SetLineType(InputField::LineType::SingleLine);
  EXPECT_EQ(f.text(), "abcdef") << "a single line keeps no break";
}

TEST_F(Field, DisabledReadOnlyAndMissingLabel) {
  InputField& f = MakeField();
  f.SetInteractable(false);
  Focus();
  EXPECT_FALSE(f.isFocused());
  f.SetInteractable(true);
  f.readOnly = true;
  Focus();
  Type("x");
  Key(K::Backspace);
  EXPECT_EQ(f.text(), "");
  // The text is still empty after the refused keys, so the placeholder must still show.
  EXPECT_TRUE(f.placeholder()->enabled());

  // This field sits 200 above the first, clear of it, and has no label or placeholder. It must
  // still take focus and text.
  GameObject& bare = *Box("bare", {0, 200}, {300, 40}).gameObject();
  auto& b = bare.AddComponent<InputField>();
  Run({{'p', C(0, 200)}, {'r', C(0, 200)}});
  Type("typed");
  EXPECT_EQ(b.text(), "typed");
  Key(K::Return);
  // Return ended editing, so this is a second focus. The missing label must not be reported again.
  Run({{'p', C(0, 200)}, {'r', C(0, 200)}});
  EXPECT_EQ(CountLog(LogType::Warning, "\"bare\" has no text component"), 1u);
}

TEST_F(Field, TheCaretSitsAfterTheTextBeforeItAndASelectionIsHighlighted) {
  InputField& f = MakeField();
  // No blinking and no selection on focus leave a steady caret at the end of the text. With
  // select-all the first geometry would be a highlight starting at the left edge.
  f.caretBlinkRate = 0;
  f.onFocusSelectAll = false;
  f.SetText("WWW");
  Focus();
  DrawGeometry g;
  ASSERT_TRUE(f.CaretGeometry(g));
  float endX = g.vertices[0].position.x;
  EXPECT_GT(endX, 810 + 20) << "after three letters from the left edge (x 810)";
  f.SetCaretPosition(0);
  // The same geometry object is reused, so it is emptied to make vertex 0 belong to the call that
  // follows.
  g.Clear();
  ASSERT_TRUE(f.CaretGeometry(g));
  EXPECT_FLOAT_EQ(g.vertices[0].position.x, 810);
  f.SetSelectionAnchorPosition(0);
  f.SetSelectionFocusPosition(3);
  g.Clear();
  ASSERT_TRUE(f.CaretGeometry(g));
  EXPECT_FLOAT_EQ(g.vertices[0].position.x, 810);
  // The highlight's far corner is compared with the caret position measured earlier, so no letter
  // width of the font is written into the test.
  EXPECT_FLOAT_EQ(g.vertices[2].position.x, endX);
  EXPECT_EQ(g.vertices[0].color, f.selectionColor);
  // A press in the field while editing puts the caret at the nearest boundary.
  Run({{'p', {811, 540}}, {'r', {811, 540}}});
  EXPECT_EQ(f.caretPosition(), 0);
  // 30 pixels past the last letter there is no boundary to the right, so the nearest one is the
  // end, 3.
  Run({{'p', {endX + 30, 540}}, {'r', {endX + 30, 540}}});
  EXPECT_EQ(f.caretPosition(), 3);
  Key(K::Return);
  g.Clear();
  EXPECT_FALSE(f.CaretGeometry(g)) << "no caret when not editing";
}

}  // namespace
