// The reader of "Lua.bin": a count, an offset table and length-prefixed entries, all signed 32-bit
// little-endian.
//
// Invariants: no byte outside BinaryData is ever read. The table is checked against the file size
// before anything is allocated (sums in 64-bit arithmetic, negative counts and offsets rejected), and
// each entry's length against the file when it is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Modules::Addressable {

class ArgumentOutOfRangeException : public Engine::ArgumentException {
 public:
  using Engine::ArgumentException::ArgumentException;
};

// A "Lua.bin" whose table or entries do not fit the file.
class LuaBinFormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LuaBin {
 public:
  static constexpr const char* FILE_NAME = "Lua.bin";

  // Reads folder/fileName ("Lua.bin" when the name is empty) from the file system and indexes it.
  void ReadBinaryData(const std::string& folder, const std::string& fileName = {});
  void CreateIndexTable(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> GetScriptByIndex(int index) const;

  const std::vector<std::uint8_t>& BinaryData() const { return binaryData_; }
  void SetBinaryData(std::vector<std::uint8_t> data) { binaryData_ = std::move(data); }

  int count = 0;
  std::vector<std::int32_t> offsets;
  std::vector<std::int32_t> lengths;  // never filled

 private:
  std::vector<std::uint8_t> binaryData_;
};

}  // namespace Lumeko::Modules::Addressable
