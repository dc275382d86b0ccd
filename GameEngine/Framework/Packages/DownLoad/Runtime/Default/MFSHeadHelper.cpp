#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadHelper.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/FileHandle.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

namespace {

template <class T>
bool ParseInt(std::string_view s, T& out) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::vector<std::string> Lines(const std::string& text, std::size_t max) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size() && lines.size() < max) {
    std::size_t j = text.find_first_of("\r\n", i);
    if (j == std::string::npos) {
      lines.push_back(text.substr(i));
      break;
    }
    lines.push_back(text.substr(i, j - i));
    i = j + ((text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace

std::optional<MFSHeadData> MFSHeadHelper::Parse(const std::string& text) {
  auto lines = Lines(text, 3);
  std::int32_t threads = 0;
  std::int64_t size = 0;
  if (lines.size() < 3 || !ParseInt(lines[0], threads) || !ParseInt(lines[1], size)) return std::nullopt;
  return MFSHeadData(threads, size, lines[2]);
}

std::string MFSHeadHelper::Format(const MFSHeadData& data) {
  return std::to_string(data.ThreadCount) + "\n" + std::to_string(data.Size) + "\n" + data.ETag.value_or("") + "\n";
}

std::optional<MFSHeadData> MFSHeadHelper::Read(const std::string& path) {
  if (!FileExists(path)) return std::nullopt;
  FileHandle f = FileHandle::OpenRead(path);
  std::string text(static_cast<std::size_t>(f.Size()), '\0');
  text.resize(f.ReadAt(text.data(), text.size(), 0));
  auto head = Parse(text);
  if (!head) throw NotSupportedException("目标文件无法读取");
  return head;
}

void MFSHeadHelper::Write(const std::string& path, const MFSHeadData& data) {
  if (IsBlank(path)) throw ArgumentNullException("path");
  CreateParentFolder(path);
  WriteFileAtomically(path, Format(data));
}

}  // namespace Lumeko::DownLoad::Default
