// Names the frames of a backtrace: function, source file and line, read from the DWARF debug information
// of the running program and its libraries through libdw (opened on first use, so a start that logs no
// error never loads it).
//
// Invariants:
//  - Never fails: a frame that cannot be named, or a process without libdw, keeps the raw text the
//    caller passes in.
//  - Thread-safe; one libdw session per process, reloaded when an address lies in a library opened
//    after it was made.
//  - Re-entry from inside libdw's own loading (its failure is logged, and logging takes a backtrace)
//    gets the raw text instead of waiting on itself.
#pragma once

#include <string>

namespace Engine {

class StackSymbolizer {
 public:
  // "function at file:line", or "function" without line information, or `fallback` when the address
  // is in no known module. `returnAddress`: a frame's saved return address (looked up one byte back, so
  // the line is the call's, not the next statement's).
  static std::string Describe(void* returnAddress, const std::string& fallback);

  // False in the sanitizer builds, which keep raw frames: LeakSanitizer's exit scan crashed on the
  // thread-local state libdw leaves in threads that used it (2 of 55 test runs of a loaded machine),
  // and the sanitizers name the frames of their own reports.
  static bool Enabled();
};

}  // namespace Engine
