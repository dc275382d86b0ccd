#include "Platform/Zip/ZipArchive.h"

#include <zip.h>

#include <limits>
#include <mutex>

#include "Platform/Zip/ZipError.h"

namespace Engine::Zip {

struct ZipArchive::State {
  std::mutex mutex;
  zip_t* za = nullptr;
  std::string path;
  ~State() {
    if (za) zip_discard(za);
  }
};

struct ZipEntryStream::File {
  zip_file_t* zf = nullptr;
};

namespace {

std::string ArchiveErrorText(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

void CheckIndex(zip_t* za, std::int64_t index, const std::string& path) {
  if (index < 0 || index >= zip_get_num_entries(za, 0)) {
    throw ZipError("entry index " + std::to_string(index) + " out of range in " + path);
  }
}

ZipEntry StatLocked(zip_t* za, std::int64_t index, const std::string& path) {
  CheckIndex(za, index, path);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
    throw ZipError("cannot read entry " + std::to_string(index) + " of " + path + ": " + ArchiveErrorText(za));
  }
  ZipEntry e;
  e.name = st.name;
  e.index = index;
  e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<std::int64_t>(st.size) : 0;
  e.isDirectory = !e.name.empty() && e.name.back() == '/';
  return e;
}

}  // namespace

ZipArchive ZipArchive::Open(const std::string& path) {
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!za) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw ZipError("cannot open archive " + path + ": " + text);
  }
  auto state = std::make_shared<State>();
  state->za = za;
  state->path = path;
  return ZipArchive(std::move(state));
}

const std::string& ZipArchive::Path() const { return state_->path; }

std::int64_t ZipArchive::EntryCount() const {
  std::lock_guard lock(state_->mutex);
  return zip_get_num_entries(state_->za, 0);
}

ZipEntry ZipArchive::Entry(std::int64_t index) const {
  std::lock_guard lock(state_->mutex);
  return StatLocked(state_->za, index, state_->path);
}

std::vector<ZipEntry> ZipArchive::Entries() const {
  std::lock_guard lock(state_->mutex);
  std::int64_t n = zip_get_num_entries(state_->za, 0);
  std::vector<ZipEntry> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.push_back(StatLocked(state_->za, i, state_->path));
  return out;
}

std::optional<std::int64_t> ZipArchive::Locate(std::string_view name, bool ignoreCase) const {
  std::string z(name);
  std::lock_guard lock(state_->mutex);
  zip_int64_t i = zip_name_locate(state_->za, z.c_str(), ignoreCase ? ZIP_FL_NOCASE : 0);
  if (i < 0) return std::nullopt;
  return i;
}

ZipEntryStream ZipArchive::OpenStream(std::int64_t index) const {
  std::lock_guard lock(state_->mutex);
  ZipEntry e = StatLocked(state_->za, index, state_->path);
  zip_file_t* zf = zip_fopen_index(state_->za, static_cast<zip_uint64_t>(index), 0);
  if (!zf) {
    throw ZipError("cannot open entry " + e.name + " of " + state_->path + ": " + ArchiveErrorText(state_->za));
  }
  auto file = std::make_unique<ZipEntryStream::File>();
  file->zf = zf;
  return ZipEntryStream(state_, std::move(file), e.size);
}

std::vector<std::uint8_t> ZipArchive::ReadAll(std::int64_t index) const {
  ZipEntryStream s = OpenStream(index);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s.Size()));
  std::size_t got = 0;
  while (got < out.size()) {
    std::size_t n = s.Read(out.data() + got, out.size() - got);
    if (n == 0) break;
    got += n;
  }
  // Reading on to the end lets libzip check the CRC.
  std::uint8_t extra;
  if (got != out.size() || s.Read(&extra, 1) != 0) {
    throw ZipError("entry " + std::to_string(index) + " of " + Path() + " does not match its recorded size");
  }
  return out;
}

ZipEntryStream::ZipEntryStream(std::shared_ptr<ZipArchive::State> archive, std::unique_ptr<File> file, std::int64_t size)
    : archive_(std::move(archive)), file_(std::move(file)), size_(size) {}

ZipEntryStream::ZipEntryStream(ZipEntryStream&&) noexcept = default;

ZipEntryStream& ZipEntryStream::operator=(ZipEntryStream&& other) noexcept {
  if (this != &other) {
    ZipEntryStream old(std::move(*this));
    archive_ = std::move(other.archive_);
    file_ = std::move(other.file_);
    size_ = other.size_;
    position_ = other.position_;
  }
  return *this;
}

ZipEntryStream::~ZipEntryStream() {
  if (file_ && file_->zf) {
    std::lock_guard lock(archive_->mutex);
    zip_fclose(file_->zf);
  }
}

std::size_t ZipEntryStream::Read(void* buffer, std::size_t count) {
  if (!file_ || count == 0) return 0;
  std::lock_guard lock(archive_->mutex);
  zip_int64_t n = zip_fread(file_->zf, buffer, count);
  if (n < 0) {
    throw ZipError("cannot read entry of " + archive_->path + ": " + zip_error_strerror(zip_file_get_error(file_->zf)));
  }
  position_ += n;
  return static_cast<std::size_t>(n);
}

}  // namespace Engine::Zip
