// The lenient single-pass JSON reader: separators are skipped, unreadable values become absent
// entries, and only the first value of the text is read.
//
// Invariants: each value kind is read by one procedure with one character of look-ahead; running out
// of input where a token is sought (with no white space before the end), a malformed "\u" escape and
// nesting deeper than 512 levels are the only failures (LKJsonDeserializeException); a ":" where an
// array element is expected ends that array as absent, so no input makes the reader loop.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko {

class LKJsonParser {
  // The parser's element stack: its elements move out into a list of the exact size and are ended in
  // the same pass, which a vector's erase would walk a second time.
  template <class T> class Stack {
   public:
    Stack() = default;
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() {
      Drop(0);
      if (data_) std::allocator<T>().deallocate(data_, cap_);
    }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    void reserve(std::size_t n) {
      if (n <= cap_) return;
      T* to = std::allocator<T>().allocate(n);
      for (std::size_t i = 0; i < size_; ++i) {
        new (to + i) T(std::move(data_[i]));
        data_[i].~T();
      }
      if (data_) std::allocator<T>().deallocate(data_, cap_);
      data_ = to;
      cap_ = n;
    }
    template <class... A> T& emplace_back(A&&... a) {
      if (size_ == cap_) reserve(cap_ ? cap_ * 2 : 16);
      T* p = new (data_ + size_) T(std::forward<A>(a)...);
      ++size_;
      return *p;
    }
    // Ends the elements from `base` on.
    void Drop(std::size_t base) {
      while (size_ > base) data_[--size_].~T();
    }
    // Moves the elements from `base` on into `out` (empty) and ends them.
    template <class V> void MoveOut(std::size_t base, V& out) {
      out.reserve(size_ - base);
      for (std::size_t i = base; i < size_; ++i) {
        out.emplace_back(std::move(data_[i]));
        data_[i].~T();
      }
      size_ = base;
    }

   private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
  };

 public:
  enum class TOKEN { NONE = 0, CURLY_OPEN, CURLY_CLOSE, SQUARED_OPEN, SQUARED_CLOSE, COLON, COMMA, STRING, NUMBER, TRUE, FALSE, NULL_ };
  static constexpr int kMaxDepth = 512;

  // Reads one value: a wrapper tree (plain mode: absent entries read as null and no options are kept),
  // or an Absent object when the text held no readable value.
  static LKJsonObject Parse(std::string_view json, bool noWrapper, LKJsonOptionsPtr options = {});

 private:
  LKJsonParser(std::string_view json, bool noWrapper, LKJsonOptionsPtr options);

  // Reads the value that token t starts into `out` (a null slot).
  void ReadValue(TOKEN t, LKJsonObject& out);
  // Reads the container token t starts; `slot()` gives its (null) slot once it is read.
  template <class Slot> void ReadContainer(TOKEN t, Slot slot);
  void Wrap(LKJsonObject& out) const {
    if (options_) out.options_ = options_;
  }
  // Reads a container; false when it ended as absent (nothing is left on the stack then).
  bool ReadObject(LKJsonMap& out);
  bool ReadArray(LKJsonList& out);
  // Reads a text: make(begin, end) builds it from its plain start and gives it for the rest.
  template <class Make> void ReadString(Make make);
  // Reads a number word: true for a float (in d), false for an integer (in i).
  bool ReadNumber(std::int64_t& i, double& d);
  // The fast path of the containers: a text or a number read straight into `value`, no token step.
  static bool StartsTextOrNumber(char c) { return c == '"' || c == '-' || static_cast<unsigned char>(c - '0') < 10; }
  void ReadTextOrNumber(LKJsonObject& value);
  TOKEN NextToken();
  // The token at the reading position, white space already skipped.
  TOKEN TokenHere();
  std::string_view NextWord();
  void EatWhitespace();
  void EatWhitespaceSlow();
  void Enter();
  void SetAbsent(LKJsonObject& out) const;
  [[noreturn]] void FailEnd() const;

  const char* p_;
  const char* end_;
  bool noWrapper_;
  LKJsonObject::OptionsSlot options_;
  int depth_ = 0;
  // Member counts of the last objects read, by depth and by the member position they stood at.
  static constexpr int kShapeDepths = 16;
  static constexpr std::uint32_t kShapePlaces = 64;
  std::uint32_t place_ = 0;  // the position of the container about to be read
  std::uint32_t shapes_[kShapeDepths][kShapePlaces] = {};
  Stack<LKJsonObject> values_;
};

}  // namespace Lumeko
