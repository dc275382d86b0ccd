// PCRE2 wrapper: compile, match, read named groups. libpcre2-8 is opened by the first match.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/Regex.h"

#include <pcre2.h>

#include <memory>
#include <stdexcept>

#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Lumeko::Modules::Native {

namespace {

// pcre2.h renames these to their 8-bit symbols (pcre2_compile_8, ...); the table binds those.
#define LUMEKO_PCRE2_FUNCTIONS(X)                                                                       \
  X(pcre2_compile) X(pcre2_code_free) X(pcre2_get_error_message) X(pcre2_match_data_create_from_pattern) \
  X(pcre2_match_data_free) X(pcre2_match) X(pcre2_pattern_info) X(pcre2_get_ovector_pointer)
// The function list is expanded twice, here into one field per function and in Pcre2() into the
// binding of each field. A function added to the list therefore gets both.
struct Pcre2Api {
  LUMEKO_PCRE2_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

// A missing library fails the way a pattern that does not compile fails, saying why.
const Pcre2Api& Pcre2() {
  static Engine::LazyLibrary<Pcre2Api> lib("libpcre2-8.so.0", [](Engine::SharedLibrary& l, Pcre2Api& a) {
    LUMEKO_PCRE2_FUNCTIONS(LUMEKO_LIBRARY_BIND)
  });
  // Require is asked on each call, so a failed load is reported to every caller and not just the
  // first.
  return lib.Require(
      [](const std::string& why) { return std::invalid_argument("regular expressions are unavailable: " + why); });
}

// Only code and match data the table made reach these, so the table is loaded.
struct CodeFree {
  void operator()(pcre2_code* c) const { Pcre2().pcre2_code_free(c); }
};
struct DataFree {
  void operator()(pcre2_match_data* d) const { Pcre2().pcre2_match_data_free(d); }
};

// Pattern and length are passed separately, so a zero byte inside the pattern does not end it. The
// caller owns the result through the unique_ptr; nothing is cached, so every match compiles its
// pattern anew.
std::unique_ptr<pcre2_code, CodeFree> Compile(const Pcre2Api& pcre, const std::string& pattern, bool dotAll) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // UCP makes \w, \d and \b follow Unicode properties instead of ASCII. MATCH_INVALID_UTF lets a
  // text with broken UTF-8 still be searched; without it such a text would end in a match error,
  // which Match reports as no match.
  uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (dotAll) flags |= PCRE2_DOTALL;
  pcre2_code* code = pcre.pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                   &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR buf[256];
    pcre.pcre2_get_error_message(error, buf, sizeof buf);
    throw std::invalid_argument("bad pattern: " + std::string(reinterpret_cast<char*>(buf)));
  }
  return std::unique_ptr<pcre2_code, CodeFree>(code);
}

}  // namespace

bool Regex::IsMatch(const std::string& pattern, const std::string& text, bool dotAll) {
  // A match without named groups gives an empty map, not nullopt, so the presence of the map is
  // the answer.
  return Match(pattern, text, dotAll).has_value();
}

std::optional<std::map<std::string, std::string>> Regex::Match(const std::string& pattern, const std::string& text,
                                                               bool dotAll) {
  const Pcre2Api& pcre = Pcre2();
  auto code = Compile(pcre, pattern, dotAll);
  std::unique_ptr<pcre2_match_data, DataFree> data(pcre.pcre2_match_data_create_from_pattern(code.get(), nullptr));
  int rc = pcre.pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(), nullptr);
  // Negative covers both "no match" and errors during matching, such as an exceeded limit. Zero,
  // meaning too few offset slots, cannot occur because the match data was sized from the pattern.
  if (rc < 0) return std::nullopt;

  std::map<std::string, std::string> groups;
  uint32_t count = 0, entrySize = 0;
  PCRE2_SPTR table = nullptr;
  pcre.pcre2_pattern_info(code.get(), PCRE2_INFO_NAMECOUNT, &count);
  pcre.pcre2_pattern_info(code.get(), PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre.pcre2_pattern_info(code.get(), PCRE2_INFO_NAMETABLE, &table);
  PCRE2_SIZE* ovector = pcre.pcre2_get_ovector_pointer(data.get());
  for (uint32_t i = 0; i < count; ++i) {
    PCRE2_SPTR entry = table + i * entrySize;
    // A name table entry starts with the group number in two bytes, high byte first, followed by
    // the zero-terminated name: bytes 1 and 4 give group 260.
    int n = (entry[0] << 8) | entry[1];
    // `rc` is one above the highest group that was set, and lower groups can still be unset. For
    // (?<a>x)|(?<b>y), the text "x" gives rc 2 and skips b by number; "y" gives rc 3 and skips a
    // by PCRE2_UNSET.
    if (n >= rc || ovector[2 * n] == PCRE2_UNSET) continue;
    // Offsets are in bytes, start and then end, which is what substr on the UTF-8 text needs. A
    // group that matched nothing but took part is kept as "".
    groups[reinterpret_cast<const char*>(entry + 2)] = text.substr(ovector[2 * n], ovector[2 * n + 1] - ovector[2 * n]);
  }
  return groups;
}

}  // namespace Lumeko::Modules::Native
