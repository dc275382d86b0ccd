// A checksum fed with a file's bytes in file order; one instance per download, one writer at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Lumeko::DownLoad::Default {

class IChecksumVerifier {
 public:
  virtual ~IChecksumVerifier() = default;
  // Throws ArgumentNullException("buffer") for a null buffer, ArgumentOutOfRangeException "offset"
  // (also for an offset equal to the length) or "count", and ArgumentOutOfRangeException("") when
  // offset + count passes the end.
  virtual void Write(std::span<const std::uint8_t> buffer, int offset, int count) = 0;
  virtual std::string GetResult() = 0;
};

// The argument tests every verifier's Write runs first.
void ValidateVerifierWrite(std::span<const std::uint8_t> buffer, int offset, int count);

}  // namespace Lumeko::DownLoad::Default
