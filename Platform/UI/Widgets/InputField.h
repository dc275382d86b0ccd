// A text field: editing starts when it is selected (a press on it, Select, ActivateInputField) and ends
// when the selection moves away, on Return in a single-line field (or a multi-line one that submits), or
// on Escape (which cancels: the text goes back to what it was). While editing, the frame's keyboard
// events (Input::keyboardEvents: SDL text input in the window, ScriptedKeys in tests) type, delete, move
// the caret and extend the selection (Shift), in the order typed.
//
// Invariants: the text never holds more than characterLimit characters (code points; 0: no limit), never
// a character its content type refuses, and no line break in a single-line field: typed, pasted by a
// script or set. Positions (caret, selection anchor and focus) count code points and stay within the text.
// `onValueChanged(text)` runs after every change, `onEndEdit(text)` once when editing ends. A password
// shows one asteriskChar per character. The placeholder shows while the text is empty. Without a text
// component it edits without showing and warns once.
#pragma once

#include <string>

#include "Platform/Core/Handle.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/Widgets/EngineEvent.h"
#include "Platform/UI/Widgets/Selectable.h"

namespace Engine::UI {

class Text;

class InputField : public Selectable,
                   public EventSystems::IUpdateSelectedHandler,
                   public EventSystems::ISubmitHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler {
 public:
  enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5,
                           EmailAddress = 6, Password = 7 };
  enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
  enum class CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5 };
  class OnChangeEvent : public Events::EngineEvent<std::string> {};
  class SubmitEvent : public Events::EngineEvent<std::string> {};
  OnChangeEvent onValueChanged;
  SubmitEvent onEndEdit;

  std::string text() const;
  void SetText(const std::string& value) { SetTextInternal(value, true); }
  void SetTextWithoutNotify(const std::string& value) { SetTextInternal(value, false); }
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType t);
  LineType lineType() const { return lineType_; }
  void SetLineType(LineType t);
  CharacterValidation characterValidation() const;
  bool multiLine() const { return lineType_ != LineType::SingleLine; }
  Text* textComponent() const;
  void SetTextComponent(Text* t);
  Graphic* placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* g);

  bool readOnly = false;
  bool onFocusSelectAll = true;
  char32_t asteriskChar = U'*';
  float caretBlinkRate = 0.85f;
  int caretWidth = 1;
  Color caretColor{50 / 255.f, 50 / 255.f, 50 / 255.f, 1};
  Color selectionColor{168 / 255.f, 206 / 255.f, 255 / 255.f, 192 / 255.f};

  bool isFocused() const { return focused_; }
  bool wasCanceled() const { return wasCanceled_; }
  int caretPosition() const { return focus_; }
  void SetCaretPosition(int p);
  int selectionAnchorPosition() const { return anchor_; }
  void SetSelectionAnchorPosition(int p);
  int selectionFocusPosition() const { return focus_; }
  void SetSelectionFocusPosition(int p);
  void ActivateInputField();
  void DeactivateInputField();
  void MoveTextStart(bool shift);
  void MoveTextEnd(bool shift);
  // One keyboard event, as typed while editing (the field reads the frame's events itself).
  void ProcessEvent(const KeyboardEvent& e);
  // What the text component shows (asterisks for a password).
  std::string displayedText() const;

  void OnPointerDown(EventSystems::PointerEventData& data) override;
  void OnBeginDrag(EventSystems::PointerEventData& data) override;
  void OnDrag(EventSystems::PointerEventData& data) override;
  void OnSelect(EventSystems::BaseEventData& data) override;
  void OnDeselect(EventSystems::BaseEventData& data) override;
  void OnUpdateSelected(EventSystems::BaseEventData& data) override;
  void OnSubmit(EventSystems::BaseEventData& data) override;

  // Caret and selection quads in world space, for the field's caret graphic.
  bool CaretGeometry(DrawGeometry& out) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  void SetTextInternal(const std::string& value, bool sendCallback);
  bool Validate(std::u32string& chars) const;
  char32_t ValidateChar(const std::u32string& chars, int pos, char32_t ch) const;
  void Insert(const std::u32string& typed);
  bool DeleteSelection();
  void Changed();
  void UpdateLabel();
  void EnsureCaret();
  int Clamp(int p) const;
  int IndexAt(Vector2 screen, const EventSystems::PointerEventData& data) const;
  bool hasSelection() const { return anchor_ != focus_; }
  void LineBounds(int pos, int& start, int& end) const;

  std::u32string chars_, original_;
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  LineType lineType_ = LineType::SingleLine;
  Handle<Text> textComponent_;
  Handle<Graphic> placeholder_;
  Handle<GameObject> caretObject_;
  bool focused_ = false, wasCanceled_ = false, deselecting_ = false;
  int anchor_ = 0, focus_ = 0;
  double blinkStart_ = 0;
};

}  // namespace Engine::UI
