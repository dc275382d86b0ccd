// Text fields: focus, validation by content type, keyboard editing, the label, placeholder and caret.
#include "Platform/UI/Widgets/InputField.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Font/Text.h"
#include "Platform/Reflection/JsonText.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Layout/RectTransformUtility.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Widgets/PointerGeometry.h"

namespace Engine::UI {

namespace {

// Keeps the text as code points and turns keyboard, pointer and script input into edits of it.
// Selecting the field starts editing; each frame's key events then go through ProcessEvent, and
// typed characters pass ValidateChar before they are stored. Text set by a script is filtered by
// the same rules. After an edit the listeners run first and the label is refreshed after them. The
// anchor and focus positions are shared by editing, hit testing and caret drawing; they are equal
// when nothing is selected. Strings are UTF-8 only at the edges, where they are decoded or
// encoded.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    std::uint32_t cp = 0;
    p += Reflection::JsonText::DecodeUtf8(p, end, cp);
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    out.push_back(static_cast<char32_t>(cp));
  }
  return out;
}

std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) Reflection::JsonText::AppendUtf8(out, static_cast<std::uint32_t>(c));
  return out;
}

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Letters for names: ASCII letters and every character beyond ASCII (names in any script).
bool IsNameLetter(char32_t c) { return IsAsciiLetter(c) || c >= 0x80; }
// Case changes cover ASCII only; other characters come back unchanged.
char32_t Upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }
char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

const std::u32string kEmailSpecial = U"!#$%&'*+-/=?^_`{|}~";

// The field's caret and selection, drawn beside its text component.
class InputFieldCaret : public Graphic {
 public:
  // The caret sits on an object of its own and may outlive the field; the handle then yields null
  // and nothing is drawn.
  Handle<InputField> field;
  bool Geometry(DrawGeometry& out) const override {
    InputField* f = field.Get();
    return f && f->CaretGeometry(out);
  }
};

}  // namespace

std::string InputField::text() const { return Encode(chars_); }

Text* InputField::textComponent() const { return textComponent_.Get(); }
void InputField::SetTextComponent(Text* t) {
  textComponent_ = t;
  EnsureCaret();
  UpdateLabel();
}
void InputField::SetPlaceholder(Graphic* g) {
  placeholder_ = g;
  UpdateLabel();
}

// A negative limit counts as 0, no limit. Lowering the limit cuts the end off: 3 on "abcde" with
// the caret at 5 leaves "abc" with the caret at 3, and listeners are told.
void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = std::max(0, limit);
  if (characterLimit_ > 0 && static_cast<int>(chars_.size()) > characterLimit_) {
    chars_.resize(static_cast<std::size_t>(characterLimit_));
    anchor_ = Clamp(anchor_);
    focus_ = Clamp(focus_);
    Changed();
  }
}

// Any type but Standard forces a single line. The new type is stored before the text is filtered
// again, so the old text must meet the new rules: "a1b2" becomes "12" under IntegerNumber.
void InputField::SetContentType(ContentType t) {
  contentType_ = t;
  if (t != ContentType::Standard) lineType_ = LineType::SingleLine;
  SetTextInternal(Encode(chars_), true);
  UpdateLabel();
}

// The counterpart of SetContentType: a multi-line type drops a special content type back to
// Standard. The text is filtered again, so "a\nb" becomes "ab" unless the new type is
// MultiLineNewline.
void InputField::SetLineType(LineType t) {
  lineType_ = t;
  if (t != LineType::SingleLine && contentType_ != ContentType::Standard) contentType_ = ContentType::Standard;
  SetTextInternal(Encode(chars_), true);
}

InputField::CharacterValidation InputField::characterValidation() const {
  switch (contentType_) {
    case ContentType::IntegerNumber: return CharacterValidation::Integer;
    case ContentType::DecimalNumber: return CharacterValidation::Decimal;
    case ContentType::Alphanumeric: return CharacterValidation::Alphanumeric;
    case ContentType::Name: return CharacterValidation::Name;
    case ContentType::EmailAddress: return CharacterValidation::EmailAddress;
    default: return CharacterValidation::None;
  }
}

int InputField::Clamp(int p) const { return std::clamp(p, 0, static_cast<int>(chars_.size())); }
// Collapses any selection and restarts the blink, so the moved caret is visible at once.
void InputField::SetCaretPosition(int p) {
  anchor_ = focus_ = Clamp(p);
  blinkStart_ = Time::unscaledTime();
}
void InputField::SetSelectionAnchorPosition(int p) { anchor_ = Clamp(p); }
void InputField::SetSelectionFocusPosition(int p) { focus_ = Clamp(p); }

// Returns the character to store, which may differ from `ch`, or 0 to refuse it. `pos` is the
// insertion point in `chars` before any selected text is removed, and the selection is read from
// the members, so they must fit `chars` when this is called.
char32_t InputField::ValidateChar(const std::u32string& chars, int pos, char32_t ch) const {
  if (ch == 0) return 0;
  // A carriage return is stored as a line feed. MultiLineSubmit refuses both, because Return ends
  // editing there.
  if (ch == U'\n' || ch == U'\r') return lineType_ == LineType::MultiLineNewline ? U'\n' : 0;
  if (ch < 0x20 && ch != U'\t') return 0;
  if (ch == U'\t' && !multiLine()) return 0;
  int selLo = std::min(anchor_, focus_), selHi = std::max(anchor_, focus_);
  switch (characterValidation()) {
    case CharacterValidation::None: return ch;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal: {
      bool dashFirst = !chars.empty() && chars[0] == U'-';
      // Nothing goes before a leading minus, unless the selection that is replaced holds it.
      bool dashReplaced = dashFirst && selLo == 0 && selHi > 0;
      // With "-5" and the caret at 0, typing 3 is refused, since "3-5" is no number. With the
      // whole text selected the minus goes away, so 3 is accepted.
      if (dashFirst && pos == 0 && !dashReplaced) return 0;
      if (IsDigit(ch)) return ch;
      if (ch == U'-' && pos == 0 && (!dashFirst || dashReplaced)) return ch;
      if (ch == U'.' && characterValidation() == CharacterValidation::Decimal &&
          chars.find(U'.') == std::u32string::npos)
        return ch;
      return 0;
    }
    case CharacterValidation::Alphanumeric: return IsAsciiLetter(ch) || IsDigit(ch) ? ch : 0;
    case CharacterValidation::Name: {
      // The start of the text counts as following a space, so the first letter becomes a capital.
      // After an apostrophe the typed case is kept: "d'ARC smith" is stored as "D'Arc Smith".
      char32_t last = pos > 0 && pos <= static_cast<int>(chars.size()) ? chars[pos - 1] : U' ';
      if (IsNameLetter(ch)) {
        if (last == U' ') return Upper(ch);
        if (last != U'\'') return Lower(ch);
        return ch;
      }
      // One apostrophe is allowed in the whole text, and not at the start or after a space.
      if (ch == U'\'') return last != U' ' && last != U'\'' && chars.find(U'\'') == std::u32string::npos ? ch : 0;
      if (ch == U' ') return pos != 0 && last != U' ' && last != U'\'' ? ch : 0;
      return 0;
    }
    case CharacterValidation::EmailAddress: {
      if (IsAsciiLetter(ch) || IsDigit(ch)) return ch;
      if (ch == U'@') return chars.find(U'@') == std::u32string::npos ? ch : 0;
      if (kEmailSpecial.find(ch) != std::u32string::npos) return ch;
      if (ch == U'.') {
        // Both neighbours are checked because the caret may be inside the text: in "a.b" a dot is
        // refused at position 1 and at position 2.
        char32_t last = pos > 0 && pos <= static_cast<int>(chars.size()) ? chars[pos - 1] : U' ';
        char32_t next = pos < static_cast<int>(chars.size()) ? chars[pos] : U' ';
        return last != U'.' && next != U'.' ? ch : 0;
      }
      return 0;
    }
  }
  return 0;
}

// Rebuilds the text as if each character were typed at the end, so a script cannot store what
// typing would refuse. Refused characters are skipped without using up the limit: "x123" in an
// integer field limited to 2 gives "12".
void InputField::SetTextInternal(const std::string& value, bool sendCallback) {
  std::u32string in = Decode(value);
  std::u32string out;
  int savedAnchor = anchor_, savedFocus = focus_;
  // ValidateChar reads the selection, and the current one belongs to the old text. It is set aside
  // and kept empty at the end of `out` during the filtering.
  anchor_ = focus_ = 0;
  for (char32_t c : in) {
    if (characterLimit_ > 0 && static_cast<int>(out.size()) >= characterLimit_) break;
    if (char32_t v = ValidateChar(out, static_cast<int>(out.size()), c)) {
      out.push_back(v);
      anchor_ = focus_ = static_cast<int>(out.size());
    }
  }
  anchor_ = savedAnchor;
  focus_ = savedFocus;
  // Equal text raises no event, but the label is still refreshed, since a change to or from
  // Password alters what is shown without altering the text.
  if (out == chars_) {
    UpdateLabel();
    return;
  }
  chars_ = std::move(out);
  // Positions are brought into the new text before listeners run, as they may read or move the
  // caret.
  anchor_ = Clamp(anchor_);
  focus_ = Clamp(focus_);
  if (sendCallback) onValueChanged.Invoke(text());
  UpdateLabel();
}

// The label is updated after the listeners, so if one of them sets the text again, the label shows
// the final value.
void InputField::Changed() {
  onValueChanged.Invoke(text());
  UpdateLabel();
}

// Removes the half-open range between anchor and focus and leaves the caret at its start. The
// result tells Backspace and Delete whether to erase a single character instead. Listeners are not
// told here; the callers do that.
bool InputField::DeleteSelection() {
  if (!hasSelection()) return false;
  int lo = std::min(anchor_, focus_), hi = std::max(anchor_, focus_);
  chars_.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
  anchor_ = focus_ = lo;
  return true;
}

// Adds characters one by one, each checked against the text the previous one left and each raising
// its own `onValueChanged`.
void InputField::Insert(const std::u32string& typed) {
  if (readOnly) return;
  for (char32_t c : typed) {
    // A listener of the last change may have ended editing, or destroyed the field.
    if (!focused_) return;
    int at = std::min(anchor_, focus_);
    int replaced = std::abs(anchor_ - focus_);
    char32_t v = ValidateChar(chars_, at, c);
    if (!v) continue;
    // Selected characters are about to go, so they do not count: with a limit of 5, a full text
    // and 2 selected, 3 remain and the character fits.
    if (characterLimit_ > 0 && static_cast<int>(chars_.size()) - replaced >= characterLimit_) continue;
    // Deleted only once the character is accepted; a refused key leaves the selection and its text
    // alone.
    DeleteSelection();
    chars_.insert(chars_.begin() + focus_, v);
    anchor_ = focus_ = focus_ + 1;
    Changed();
  }
}

// Finds the line around `pos`, with `end` at its break or at the end of the text. In "ab\ncd",
// position 4 gives 3 and 5, while position 2, on the break itself, gives 0 and 2.
void InputField::LineBounds(int pos, int& start, int& end) const {
  start = pos;
  while (start > 0 && chars_[start - 1] != U'\n') --start;
  end = pos;
  while (end < static_cast<int>(chars_.size()) && chars_[end] != U'\n') ++end;
}

void InputField::MoveTextStart(bool shift) {
  focus_ = 0;
  if (!shift) anchor_ = 0;
  blinkStart_ = Time::unscaledTime();
}

void InputField::MoveTextEnd(bool shift) {
  focus_ = static_cast<int>(chars_.size());
  if (!shift) anchor_ = focus_;
  blinkStart_ = Time::unscaledTime();
}

// An event without a key carries typed text; the others are editing commands. Each event restarts
// the blink, so the caret stays visible during typing.
void InputField::ProcessEvent(const KeyboardEvent& e) {
  if (!focused_) return;
  blinkStart_ = Time::unscaledTime();
  if (e.key == KeyCode::None) {
    Insert(Decode(e.text));
    return;
  }
  // Shift leaves the anchor in place and so extends the selection; otherwise the anchor follows.
  // Clamping makes an arrow at either end of the text harmless.
  auto move = [&](int to) {
    focus_ = Clamp(to);
    if (!e.shift) anchor_ = focus_;
  };
  switch (e.key) {
    case KeyCode::Backspace:
      if (readOnly) return;
      if (!DeleteSelection()) {
        // With nothing to erase it returns before Changed, so listeners hear only of real changes.
        if (focus_ == 0) return;
        chars_.erase(static_cast<std::size_t>(focus_ - 1), 1);
        anchor_ = focus_ = focus_ - 1;
      }
      Changed();
      return;
    case KeyCode::Delete:
      if (readOnly) return;
      if (!DeleteSelection()) {
        if (focus_ >= static_cast<int>(chars_.size())) return;
        chars_.erase(static_cast<std::size_t>(focus_), 1);
      }
      Changed();
      return;
    case KeyCode::LeftArrow:
      // Without Shift a selection collapses to its start.
      if (hasSelection() && !e.shift) move(std::min(anchor_, focus_));
      else move(focus_ - 1);
      return;
    case KeyCode::RightArrow:
      if (hasSelection() && !e.shift) move(std::max(anchor_, focus_));
      else move(focus_ + 1);
      return;
    case KeyCode::Home:
    case KeyCode::End: {
      int start = 0, end = 0;
      LineBounds(focus_, start, end);
      move(e.key == KeyCode::Home ? start : end);
      return;
    }
    case KeyCode::UpArrow:
    case KeyCode::DownArrow: {
      int start = 0, end = 0;
      LineBounds(focus_, start, end);
      // The column is taken from the caret on each press and cut to the target line's length. In
      // "abcd\nxy", Down from 3 goes to 7, the end of "xy"; Up from there goes to 2, not back to
      // 3. On the first line Up goes to the start of the text, and on the last Down goes to its
      // end.
      int column = focus_ - start;
      if (e.key == KeyCode::UpArrow) {
        if (start == 0) return move(0);
        int ps = 0, pe = 0;
        LineBounds(start - 1, ps, pe);
        return move(std::min(ps + column, pe));
      }
      if (end >= static_cast<int>(chars_.size())) return move(end);
      int ns = 0, ne = 0;
      LineBounds(end + 1, ns, ne);
      return move(std::min(ns + column, ne));
    }
    case KeyCode::A:
      if (e.control) {
        anchor_ = 0;
        focus_ = static_cast<int>(chars_.size());
      }
      return;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
      if (lineType_ == LineType::MultiLineNewline) {
        Insert(U"\n");
        return;
      }
      DeactivateInputField();
      return;
    case KeyCode::Escape:
      // Set before the call, because DeactivateInputField reads it to decide whether to restore
      // the text.
      wasCanceled_ = true;
      DeactivateInputField();
      return;
    case KeyCode::Tab:
      // ValidateChar refuses the tab in a single-line field.
      Insert(U"\t");
      return;
    default: return;
  }
}

void InputField::ActivateInputField() {
  if (focused_ || !isActiveAndEnabled()) return;
  if (!textComponent_.Get()) WarnMissing("text component");
  focused_ = true;
  wasCanceled_ = false;
  // Kept for Escape, which puts this text back.
  original_ = chars_;
  if (onFocusSelectAll) {
    anchor_ = 0;
    focus_ = static_cast<int>(chars_.size());
  } else {
    anchor_ = focus_ = static_cast<int>(chars_.size());
  }
  blinkStart_ = Time::unscaledTime();
  EnsureCaret();
  UpdateLabel();
}

// The focus flag is cleared first, so a listener or a deselection that calls back in here returns
// at once. The text is restored before `onEndEdit`, which therefore receives the final text. The
// cancel flag stays set until the next activation, so listeners can read it.
void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  // Escape puts back the text editing started from.
  if (wasCanceled_ && chars_ != original_) {
    chars_ = original_;
    Changed();
  }
  anchor_ = focus_ = Clamp(focus_);
  UpdateLabel();
  onEndEdit.Invoke(text());
  // When the deselection itself ended editing, the selection is already changing and must not be
  // cleared here. Otherwise it is cleared only if this field still holds it, as an `onEndEdit`
  // listener may have selected something else.
  if (deselecting_) return;
  if (auto* es = EventSystems::EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
    es->SetSelectedGameObject(nullptr);
}

void InputField::OnSelect(EventSystems::BaseEventData& data) {
  Selectable::OnSelect(data);
  ActivateInputField();
}

void InputField::OnDeselect(EventSystems::BaseEventData& data) {
  deselecting_ = true;
  DeactivateInputField();
  deselecting_ = false;
  Selectable::OnDeselect(data);
}

void InputField::OnUpdateSelected(EventSystems::BaseEventData& data) {
  if (!focused_) return;
  // Works on a copy, because listeners run inside the loop. Once a key such as Return ends
  // editing, the rest of the frame's events are dropped.
  for (const KeyboardEvent& e : std::vector<KeyboardEvent>(Input::keyboardEvents())) {
    if (!focused_) break;
    ProcessEvent(e);
  }
  data.Use();
}

void InputField::OnSubmit(EventSystems::BaseEventData&) {
  if (IsActive() && IsInteractable() && !focused_) ActivateInputField();
}

// Turns a screen point into a text position, using the same layout as CaretGeometry; change both
// together, or the caret will be drawn away from the press. Without a label, a font or a usable
// point it keeps the current position.
int InputField::IndexAt(Vector2 screen, const EventSystems::PointerEventData& data) const {
  Text* t = textComponent_.Get();
  RectTransform* rt = t ? t->rectTransform() : nullptr;
  if (!rt || !t->font()) return focus_;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screen, PressEventCamera(data), local))
    return focus_;
  // Measures what is shown, so a password is measured in asterisks. There is one per character, so
  // the index also fits the real text.
  std::u32string shown = Decode(displayedText());
  Rect r = rt->rect();
  Vector2 block = t->font()->Measure(Encode(shown), t->fontSize, 0, t->lineSpacing);
  // The alignment value is read as a grid of three columns by three rows: 4 gives column 1 and row
  // 1, the centre. A block 40 wide in a rectangle 100 wide then starts 30 from the left edge.
  int col = static_cast<int>(t->alignment) % 3, row = static_cast<int>(t->alignment) / 3;
  float left = r.x + (r.width - block.x) * col * 0.5f;
  float top = r.y + (r.height - block.y) * (1 - row * 0.5f) + block.y;
  int lines = 1 + static_cast<int>(std::count(shown.begin(), shown.end(), U'\n'));
  float lineH = block.y / lines;
  int line = std::clamp(static_cast<int>((top - local.y) / std::max(1.f, lineH)), 0, lines - 1);
  int start = 0;
  // The line number never exceeds the count of breaks, so each search finds one.
  for (int l = 0; l < line; ++l) start = static_cast<int>(shown.find(U'\n', static_cast<std::size_t>(start))) + 1;
  int end = start;
  while (end < static_cast<int>(shown.size()) && shown[end] != U'\n') ++end;
  // The boundary nearest the pointer along the line.
  int best = start;
  float bestDistance = std::fabs(local.x - left);
  for (int i = start + 1; i <= end; ++i) {
    float x = left + t->font()->Measure(Encode(shown.substr(start, i - start)), t->fontSize).x;
    // With boundaries at 10 and 20, a pointer at 16 takes 20; at 15, the tie stays with the
    // earlier one.
    if (std::fabs(local.x - x) < bestDistance) {
      bestDistance = std::fabs(local.x - x);
      best = i;
    }
  }
  return best;
}

void InputField::OnPointerDown(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left || !IsActive() || !IsInteractable()) return;
  // Read before the selection below starts editing. The first press thus keeps the select-all of
  // activation, and only a later one places the caret.
  bool wasFocused = focused_;
  Selectable::OnPointerDown(data);
  if (auto* es = EventSystems::EventSystem::current()) es->SetSelectedGameObject(gameObject());
  else ActivateInputField();
  // A press in a field already being edited places the caret.
  if (wasFocused) SetCaretPosition(IndexAt(data.position, data));
}

void InputField::OnBeginDrag(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left || !focused_) return;
  // Anchors where the button went down, since the pointer may have moved before the drag began.
  anchor_ = IndexAt(data.pressPosition, data);
}

void InputField::OnDrag(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left || !focused_) return;
  focus_ = IndexAt(data.position, data);
}

std::string InputField::displayedText() const {
  if (contentType_ != ContentType::Password) return text();
  return Encode(std::u32string(chars_.size(), asteriskChar));
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent_.Get()) t->SetText(displayedText());
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(chars_.empty());
}

void InputField::EnsureCaret() {
  Text* t = textComponent_.Get();
  // Runs from several places but makes the caret only once, and waits until there is a label to
  // put it beside.
  if (!t || caretObject_.Get()) return;
  GameObject& go = GameObject::Create<RectTransform>(gameObject()->name() + " Input Caret");
  Transform* parent = t->transform()->parent();
  go.transform()->SetParent(parent ? parent : t->transform(), false);
  // Takes the label's index, which puts the caret just before the label among its siblings.
  if (parent) go.transform()->SetSiblingIndex(t->transform()->GetSiblingIndex());
  auto& caret = go.AddComponent<InputFieldCaret>();
  caret.field = this;
  caret.raycastTarget = false;
  caretObject_ = &go;
}

// Returns whether there is something to draw. A selection is drawn instead of the caret, and
// nothing is drawn while the field is not being edited.
bool InputField::CaretGeometry(DrawGeometry& out) const {
  Text* t = textComponent_.Get();
  RectTransform* rt = t ? t->rectTransform() : nullptr;
  if (!focused_ || !rt || !t->font()) return false;
  std::u32string shown = Decode(displayedText());
  const auto& font = t->font();
  Rect r = rt->rect();
  Vector2 block = font->Measure(Encode(shown), t->fontSize, 0, t->lineSpacing);
  int lines = 1 + static_cast<int>(std::count(shown.begin(), shown.end(), U'\n'));
  // An empty text has no measured line, so the font size stands in and the caret keeps a height.
  float lineH = shown.empty() ? static_cast<float>(t->fontSize) : block.y / lines;
  if (shown.empty()) block.y = lineH;
  int col = static_cast<int>(t->alignment) % 3, row = static_cast<int>(t->alignment) / 3;
  float left = r.x + (r.width - block.x) * col * 0.5f;
  float top = r.y + (r.height - block.y) * (1 - row * 0.5f) + block.y;
  // The place of position p: x along its line and the line's top.
  auto place = [&](int p, float& x, float& y) {
    // For position 4 in "ab\ncd" the line is 1 and its start 3, so x is the width of "c" past the
    // left edge and y is one line below the top.
    int line = 0, start = 0;
    for (int i = 0; i < p && i < static_cast<int>(shown.size()); ++i)
      if (shown[i] == U'\n') {
        ++line;
        start = i + 1;
      }
    x = left + (p > start ? font->Measure(Encode(shown.substr(start, p - start)), t->fontSize).x : 0);
    y = top - line * lineH;
  };
  auto quad = [&](float x0, float y0, float x1, float y1, Color c) {
    Vector3 corners[4] = {rt->TransformPoint({x0, y0, 0}), rt->TransformPoint({x0, y1, 0}), rt->TransformPoint({x1, y1, 0}),
                          rt->TransformPoint({x1, y0, 0})};
    out.AddQuad(corners, c);
  };
  if (hasSelection()) {
    int lo = std::min(anchor_, focus_), hi = std::max(anchor_, focus_);
    // One quad for each selected line, leaving out the breaks. Selecting 1 to 4 in "ab\ncd" covers
    // "b" and then "c"; an empty line has no width and gets none.
    int a = lo;
    while (a < hi) {
      int b = a;
      while (b < hi && shown[b] != U'\n') ++b;
      float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      place(a, x0, y0);
      place(b, x1, y1);
      if (x1 > x0) quad(x0, y0 - lineH, x1, y0, selectionColor);
      a = b + 1;
    }
    return !out.indices.empty();
  }
  // The caret blinks: shown for the first half of each period.
  if (caretBlinkRate > 0) {
    // The rate is in blinks per second: 0.5 gives a period of 2 seconds, one shown and one hidden.
    // Zero or less leaves the caret steady.
    double period = 1.0 / caretBlinkRate;
    if (std::fmod(Time::unscaledTime() - blinkStart_, period) >= period / 2) return false;
  }
  float x = 0, y = 0;
  place(focus_, x, y);
  quad(x, y - lineH, x + static_cast<float>(std::max(1, caretWidth)), y, caretColor);
  return true;
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  EnsureCaret();
  UpdateLabel();
}

void InputField::OnDisable() {
  // Disabling the field ends editing too, so `onEndEdit` still runs.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::OnDestroy() {
  // The caret may be the label's sibling, outside this field's own object, so it is destroyed
  // explicitly.
  if (GameObject* caret = caretObject_.Get()) Object::Destroy(caret);
}

// Copies the text and settings directly, so no listener runs. Focus, selection and the caret
// object are left at their defaults: the copy starts out unedited and makes its own caret.
bool InputField::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<InputField>();
  CopySelectableTo(c, map);
  c.onValueChanged = onValueChanged;
  c.onEndEdit = onEndEdit;
  c.chars_ = chars_;
  c.characterLimit_ = characterLimit_;
  c.contentType_ = contentType_;
  c.lineType_ = lineType_;
  c.readOnly = readOnly;
  c.onFocusSelectAll = onFocusSelectAll;
  c.asteriskChar = asteriskChar;
  c.caretBlinkRate = caretBlinkRate;
  c.caretWidth = caretWidth;
  c.caretColor = caretColor;
  c.selectionColor = selectionColor;
  map.RemapLater(c.textComponent_, textComponent_.Get());
  map.RemapLater(c.placeholder_, placeholder_.Get());
  return true;
}

}  // namespace Engine::UI
