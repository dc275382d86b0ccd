// Record mapping: a small strict reader and writer over the shared JSON text primitives.
#include "Platform/Reflection/JsonUtility.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

#include "Platform/Reflection/JsonText.h"

namespace Engine::Reflection {
namespace {

// Converts between JSON text and reflected records, using the type information to find and fill
// fields. For reading, FromJson creates an instance and hands it to FromJsonOverwrite, where a
// Reader descends recursively and stores values straight into the record's memory. A null target
// makes the same descent only check and skip the text. For writing, ToJson starts Write, which
// recurses through public instance fields and lists. Both directions count depth against this
// limit, which bounds the recursion on the stack.
constexpr int kMaxDepth = 512;

[[noreturn]] void Bad(const char* what) { throw std::invalid_argument(std::string("JSON parse error: ") + what); }

// Moves forward through text it does not own, so the text must outlive the reader. The token
// methods pass leading white space themselves, so callers need not.
class Reader {
 public:
  explicit Reader(std::string_view s) : p_(s.data()), end_(s.data() + s.size()) {}

  // Takes only the four white-space characters of JSON, not the wider Unicode set of
  // JsonText::SpaceLength.
  void Space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  // Consumes the character only on a match, which lets callers test for an optional comma or
  // closing bracket.
  bool Eat(char c) {
    Space();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) Bad("unexpected character");
  }
  bool AtEnd() {
    Space();
    return p_ >= end_;
  }
  char Peek() {
    Space();
    if (p_ >= end_) Bad("unexpected end");
    return *p_;
  }
  std::string String() {
    Expect('"');
    std::string s;
    const char* start = p_;
    JsonText::ReadStringBody(p_, end_, s);
    if (p_ == start || p_[-1] != '"' || p_ > end_) Bad("unterminated string");
    return s;
  }
  // Collects any run of letters, digits, signs and points without judging it; Value_ decides
  // whether it is a literal or a number. The result is a view into the input.
  std::string_view Word() {
    Space();
    const char* b = p_;
    while (p_ < end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '-' || *p_ == '+' || *p_ == '.')) ++p_;
    if (b == p_) Bad("unexpected character");
    return {b, static_cast<std::size_t>(p_ - b)};
  }

  // Reads one value into `target` of type `t` (a null target skips it).
  void Value_(Type t, void* target, int depth) {
    // The top value has depth 0, so depth 512 is still read and 513 fails. Skipped values count as
    // well.
    if (depth > kMaxDepth) Bad("nested too deeply");
    char c = Peek();
    if (c == '{') return Object(t, target, depth);
    if (c == '[') return Array(t, target, depth);
    if (c == '"') {
      std::string s = String();
      // A string meant for a member of another type, enums included, is read and dropped.
      if (target && t.GetBuiltin() == Builtin::String) *static_cast<std::string*>(target) = std::move(s);
      return;
    }
    std::string_view w = Word();
    Value v;
    if (w == "true" || w == "false") {
      v = Value::From(w == "true");
    } else if (w == "null") {
      // A null leaves the member as it was, whatever its type.
      return;
    } else {
      std::int64_t i;
      double d;
      switch (JsonText::ParseNumber(w, i, d)) {
        case JsonText::NumberKind::Integer: v = Value::From(i); break;
        case JsonText::NumberKind::Float: v = Value::From(d); break;
        default: Bad("invalid number");
      }
    }
    // This comes after the word was parsed, so a malformed number is an error even in a skipped
    // value.
    if (!target || !(t.GetBuiltin() != Builtin::None || t.IsEnum())) return;
    try {
      Value converted = ConvertScalar(v, t);
      // The converted value has the exact type of the member, so its bytes can be copied over. A
      // null result, as for a number given to a string member, changes nothing.
      if (!converted.IsNull()) std::memcpy(target, converted.Data(), t.Size());
    } catch (const ReflectionError&) {  // a value of the wrong kind leaves the member as it was
    }
  }

  void Object(Type t, void* target, int depth) {
    Expect('{');
    // Only a plain record takes fields. An object given for a list, map, scalar or enum is still
    // parsed in full, but nothing is stored.
    bool record = target && t.GetBuiltin() == Builtin::None && t.Container() == ContainerKind::None && !t.IsEnum();
    if (Eat('}')) return;
    do {
      std::string key = String();
      Expect(':');
      const FieldInfo* f = record ? t.GetField(key, Binding::Public | Binding::Instance) : nullptr;
      // Values of unknown or read-only fields still have to be read, so that the reader ends up at
      // the next comma or brace.
      if (f && !f->IsReadOnly()) {
        Value self = Value::Reference(t, target);
        // Passing the field's own address fills nested records in place, so fields the text does
        // not name keep their values.
        Value_(f->FieldType(), f->Address(self), depth + 1);
      } else {
        Value_(Type(), nullptr, depth + 1);
      }
    } while (Eat(','));
    Expect('}');
  }

  void Array(Type t, void* target, int depth) {
    Expect('[');
    bool list = target && t.Container() == ContainerKind::List;
    // Cleared before the first element, so the array replaces the old contents and [] leaves the
    // list empty.
    if (list) t.Info()->containerOps.clear(target);
    if (Eat(']')) return;
    do {
      if (list) {
        Type e = t.ElementType();
        // An element type without a default constructor gives a null item: its values are read but
        // not added. Otherwise a null in the text adds an element in its default state.
        Value item = e.IsDefaultConstructible() ? Value::Adopt(e, e.Info()->ops.create()) : Value();
        Value_(e, item.Data(), depth + 1);
        if (!item.IsNull()) t.Info()->containerOps.add(target, item, Value());
      } else {
        Value_(Type(), nullptr, depth + 1);
      }
    } while (Eat(','));
    Expect(']');
  }

  // Returns a value of exactly type t, since Value_ copies t.Size() bytes out of it; a null Value
  // means t is no scalar handled here.
  static Value ConvertScalar(const Value& v, Type t) {
    switch (t.GetBuiltin()) {
      case Builtin::Bool: return Value::From(v.As<bool>());
      case Builtin::SByte: return Value::From(v.As<std::int8_t>());
      case Builtin::Byte: return Value::From(v.As<std::uint8_t>());
      case Builtin::Int16: return Value::From(v.As<std::int16_t>());
      case Builtin::UInt16: return Value::From(v.As<std::uint16_t>());
      case Builtin::Int32: return Value::From(v.As<std::int32_t>());
      case Builtin::UInt32: return Value::From(v.As<std::uint32_t>());
      case Builtin::Int64: return Value::From(v.As<std::int64_t>());
      case Builtin::UInt64: return Value::From(v.As<std::uint64_t>());
      case Builtin::Single: return Value::From(v.As<float>());
      case Builtin::Double: return Value::From(v.As<double>());
      default: break;
    }
    if (t.IsEnum()) {
      std::int64_t n = v.ToInt64();
      return Value::Copy(t, &n);  // little-endian: the enum's bytes are the low bytes of n
    }
    return Value();
  }

 private:
  const char* p_;
  const char* end_;
};

void Write(std::string& out, const Value& v, int depth) {
  if (depth > kMaxDepth) throw std::invalid_argument("record nested too deeply");
  if (v.IsNull()) {
    out += "null";
    return;
  }
  Type t = v.GetType();
  switch (t.GetBuiltin()) {
    case Builtin::Bool: out += v.As<bool>() ? "true" : "false"; return;
    case Builtin::Single: JsonText::AppendFloat(out, v.Get<float>()); return;
    case Builtin::Double: JsonText::AppendDouble(out, v.Get<double>()); return;
    // Kept apart from the other integers because values above the signed 64-bit maximum would not
    // fit AppendInt.
    case Builtin::UInt64: JsonText::AppendUInt(out, v.ToUInt64()); return;
    case Builtin::String: JsonText::AppendString(out, v.Get<std::string>(), true); return;
    case Builtin::None: break;
    default:
      if (v.IsNumeric()) {
        JsonText::AppendInt(out, v.ToInt64());
        return;
      }
  }
  if (t.IsEnum()) {
    JsonText::AppendInt(out, v.ToInt64());
    return;
  }
  if (t.Container() == ContainerKind::List) {
    out += '[';
    bool first = true;
    t.Info()->containerOps.forEach(v.Data(), [&](const Value& e, const Value&) {
      if (!first) out += ',';
      first = false;
      Write(out, e, depth + 1);
    });
    out += ']';
    return;
  }
  out += '{';
  bool first = true;
  for (const FieldInfo* f : t.GetFields(Binding::Public | Binding::Instance)) {
    ContainerKind k = f->FieldType().Container();
    // Skips the whole field, name included, before the comma logic, so no stray comma is left
    // behind.
    if (k == ContainerKind::Map || k == ContainerKind::Set) continue;
    if (!first) out += ',';
    first = false;
    JsonText::AppendString(out, f->Name(), true);
    out += ':';
    Write(out, f->GetValue(v), depth + 1);
  }
  out += '}';
}

}  // namespace

// A null record gives an empty string, while a null further down is written as null.
std::string JsonUtility::ToJson(const Value& record) {
  std::string out;
  if (record.IsNull()) return out;
  Write(out, record, 0);
  return out;
}

// Blank text leaves the record unchanged. Values are stored while the text is still being read, so
// an error part way leaves the fields read before it already overwritten.
void JsonUtility::FromJsonOverwrite(std::string_view json, const Value& record) {
  if (record.IsNull()) throw std::invalid_argument("no record to fill");
  Reader r(json);
  if (r.AtEnd()) return;
  if (r.Peek() != '{') Bad("the top value is not an object");
  try {
    r.Value_(record.GetType(), record.Data(), 0);
  } catch (const JsonText::JsonTextError& e) {
    Bad(e.what());
  }
  if (!r.AtEnd()) Bad("text after the object");
}

// Blank text returns the instance just as it was created.
Value JsonUtility::FromJson(std::string_view json, Type type) {
  Value v = type.CreateInstance();
  FromJsonOverwrite(json, v);
  return v;
}

}  // namespace Engine::Reflection
