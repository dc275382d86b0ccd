// The memory figures the frame-rate overlay shows: glibc's heap (mallinfo2: allocated = bytes in use in
// the arenas plus mmapped blocks, reserved = arena bytes plus mmapped blocks) and the Lua heap of the
// running environment (under AddressSanitizer, its allocator's figures instead). One source, which tests
// replace to inject figures.
#pragma once

#include <cstdint>
#include <functional>

namespace Lumeko::Others {

struct MemoryFigures {
  std::int64_t allocatedBytes = 0;
  std::int64_t reservedBytes = 0;
  std::int64_t managedHeapBytes = 0;  // the Lua heap; 0 without an environment
};

class MemorySource {
 public:
  static MemoryFigures Read();
  // Null restores the process's own figures.
  static void Replace(std::function<MemoryFigures()> source);
};

}  // namespace Lumeko::Others
