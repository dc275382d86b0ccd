// The ZIP reader: end-of-directory search, ZIP64 records, central directory, stored and deflated entry data.
#include "Platform/Zip/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "Platform/Zip/ZipError.h"

namespace Engine::Zip {

namespace {

// Parses a ZIP file's directory once, when the archive is opened, then serves lookups from that
// parsed copy and entry data straight from the file. Opening checks sizes and offsets against the
// file and fills one shared state; opening a stream copies what it needs from one record, finds
// where the data starts and hands that state on, so the descriptor stays open while a stream still
// uses it. Streams read by absolute position and so don't disturb each other, but one stream
// carries its own inflate state, checksum and position and is read front to back. The recorded
// size and checksum are settled only when a read reaches the end. Failures are thrown as ZipError.
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
constexpr std::uint32_t kZip64EndSig = 0x06064b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kZip64LocatorSize = 20;
constexpr std::uint64_t kZip64EndSize = 56;
constexpr std::uint64_t kCentralSize = 46;
constexpr std::uint64_t kLocalSize = 30;
constexpr std::uint64_t kMaxComment = 0xFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Deflate never expands data beyond about 1032:1; a larger recorded size is a lie, not a big file.
constexpr std::uint64_t kMaxDeflateRatio = 1100;
constexpr std::size_t kInputChunk = 64 * 1024;
constexpr std::size_t kInitialRoom = 256 * 1024;

// Builds the little-endian value byte by byte, so the pointer needs no alignment and the host's
// byte order doesn't matter. The caller must have checked that the bytes exist.
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const unsigned char* p) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t U64(const unsigned char* p) { return U32(p) | (static_cast<std::uint64_t>(U32(p + 4)) << 32); }

// [offset, offset + length) lies within [0, limit), without overflow.
bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) {
  // The first test keeps the subtraction from wrapping, and no sum is ever formed. With limit 100,
  // offset 90 and length 20, it compares 20 with 10 and refuses.
  return offset <= limit && length <= limit - offset;
}

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Owns one file descriptor and closes it exactly once. It can be moved when constructed but not
// assigned or copied, so two owners never hold the same number.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  // The source is left at -1, which its destructor skips; otherwise the descriptor would be closed
  // under the new owner.
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Fills `count` bytes from `offset`; false with errno set (0 when the file ended early).
bool ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // pread may return fewer bytes than asked, hence the loop. It leaves the descriptor's shared
    // file position alone, so several streams can read through one descriptor.
    ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // End of file sets no errno, so it is cleared here; a stale value would make ReadFailure
      // report an unrelated error.
      errno = 0;
      return false;
    }
    p += n;
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// Depends on the errno left by ReadAt, so call it straight after the failed read, before anything
// else can change errno.
std::string ReadFailure() { return errno ? ErrnoText(errno) : std::string("file is shorter than its directory says"); }

// Folds ASCII letters only and ignores the locale; bytes of non-ASCII names pass unchanged and
// must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Must fold letters exactly as CaseEqual does: names that compare equal have to hash equal, or a
// lookup would search the wrong bucket. "Data/A.txt" and "data/a.TXT" give the same hash.
struct CaseHash {
  std::size_t operator()(std::string_view s) const {
    std::size_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    return h;
  }
};
struct CaseEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
  }
};

// One central directory entry, with its sizes and offset already widened from the ZIP64 field
// where needed. ReadDirectory fills it by position, so the order of the fields matters.
struct Record {
  std::uint64_t nameOffset;  // into State::directory
  std::uint64_t compressedSize;
  std::uint64_t size;
  std::uint64_t localOffset;
  std::uint32_t crc;
  std::uint16_t nameLength;
  std::uint16_t method;
  std::uint16_t flags;
};

}  // namespace

// Everything the archive and its streams share through shared_ptr. After ReadDirectory only the
// two name indexes still change, each once under its own flag; the directory bytes must stay put
// because the index keys are views into them.
struct ZipArchive::State {
  State(std::string p, UniqueFd fd) : path(std::move(p)), file(std::move(fd)) {}
  std::string path;
  UniqueFd file;
  std::uint64_t fileSize = 0;
  std::vector<unsigned char> directory;  // the central directory as read; names point into it
  std::vector<Record> records;

  // Name indexes, built on the first lookup so that opening stays one read and one pass.
  std::once_flag exactOnce, caseOnce;
  std::unordered_map<std::string_view, std::int64_t> exact;
  std::unordered_map<std::string_view, std::int64_t, CaseHash, CaseEqual> folded;

  // The view is valid only as long as this State lives. ReadDirectory has checked that the name
  // lies inside the directory.
  std::string_view Name(const Record& r) const {
    return {reinterpret_cast<const char*>(directory.data() + r.nameOffset), r.nameLength};
  }
  const Record& At(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(records.size())) {
      throw ZipError("entry index " + std::to_string(index) + " out of range in " + path);
    }
    return records[static_cast<std::size_t>(index)];
  }
};

// The reading state of one open entry. It is held by pointer so that moving a stream doesn't move
// the z_stream, to which zlib's internal state points back. Stored entries leave input and zs
// unused.
struct ZipEntryStream::File {
  std::string name;
  std::uint16_t method = kStored;
  std::uint32_t expectedCrc = 0;
  std::uint32_t crc = 0;
  std::uint64_t dataOffset = 0;  // next compressed byte to read
  std::uint64_t dataLeft = 0;    // compressed bytes not yet read
  std::vector<unsigned char> input;
  z_stream zs{};
  // Set only after inflateInit2 succeeds, so the destructor never ends a stream that was not
  // begun.
  bool inflating = false;
  bool streamEnded = false;
  bool checked = false;
  std::string failure;  // once damaged, every later read fails the same way

  ~File() {
    if (inflating) inflateEnd(&zs);
  }
};

namespace {

[[noreturn]] void OpenFailure(const std::string& path, const std::string& reason) {
  throw ZipError("cannot open archive " + path + ": " + reason);
}

// Values stored as 0xFFFFFFFF (0xFFFF for the disk) come from the ZIP64 extra field, in its fixed order.
bool ApplyZip64Extra(const unsigned char* extra, std::size_t length, Record& r, std::uint32_t rawCompressed,
                     std::uint32_t rawSize, std::uint32_t rawOffset, std::uint16_t rawDisk) {
  // The extra field holds only the values whose raw copy is saturated, in the order size,
  // compressed size, offset, disk. If just size and offset are saturated, the first 8 bytes are
  // the size and the next 8 the offset.
  bool needSize = rawSize == 0xFFFFFFFF, needCompressed = rawCompressed == 0xFFFFFFFF,
       needOffset = rawOffset == 0xFFFFFFFF, needDisk = rawDisk == 0xFFFF;
  // With nothing to replace, the extra data isn't looked at, so a malformed extra field does no
  // harm here.
  if (!needSize && !needCompressed && !needOffset && !needDisk) return true;
  std::size_t pos = 0;
  while (pos + 4 <= length) {
    std::uint16_t id = U16(extra + pos), size = U16(extra + pos + 2);
    pos += 4;
    // A field that claims more bytes than remain would carry the walk past the extra data.
    if (size > length - pos) return false;
    if (id == kZip64ExtraId) {
      const unsigned char* f = extra + pos;
      std::size_t left = size;
      auto take = [&](std::uint64_t& out) {
        if (left < 8) return false;
        out = U64(f);
        f += 8;
        left -= 8;
        return true;
      };
      if (needSize && !take(r.size)) return false;
      if (needCompressed && !take(r.compressedSize)) return false;
      if (needOffset && !take(r.localOffset)) return false;
      if (needDisk) {
        if (left < 4) return false;
        if (U32(f) != 0) return false;  // entry on another disk
      }
      return true;
    }
    pos += size;
  }
  // A value was marked as stored elsewhere but no ZIP64 field supplies it, so the raw 0xFFFFFFFF
  // must not be taken as real.
  return false;
}

// Needs the file and fileSize of the state set beforehand. It fills directory and records, and any
// failure throws, leaving the half-filled state for the caller to drop.
void ReadDirectory(ZipArchive::State& s) {
  const std::string& path = s.path;
  const int fd = s.file.Get();
  const std::uint64_t fileSize = s.fileSize;
  // Also guarantees that the tail holds at least 22 bytes, so the subtraction that starts the
  // search can't wrap.
  if (fileSize < kEndSize) OpenFailure(path, "not a ZIP archive");

  // The end record sits in the last 22 bytes plus up to 64 KiB of comment; the ZIP64 locator just before it.
  std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, kEndSize + kMaxComment + kZip64LocatorSize);
  std::uint64_t tailStart = fileSize - tailSize;
  std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
  if (!ReadAt(fd, tail.data(), tail.size(), tailStart)) OpenFailure(path, ReadFailure());

  // A comment may itself hold the signature: first look for a record whose comment ends the file exactly,
  // then accept one followed by stray bytes.
  std::uint64_t endPos = 0;
  bool found = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    // Runs backwards from the last place a record could start, down to 0, testing before the
    // decrement because i is unsigned. A 22-byte file starts i at 1, tries position 0 and ends.
    for (std::uint64_t i = tailSize - kEndSize + 1; i-- > 0;) {
      const unsigned char* p = tail.data() + i;
      if (U32(p) != kEndSig) continue;
      std::uint64_t recordEnd = i + kEndSize + U16(p + 20);
      // In a 122-byte tail, a record at 90 with a 10-byte comment ends at 122 and passes at once.
      // With a 5-byte comment it ends at 117 and is taken only in the second pass.
      if (pass == 0 ? recordEnd != tailSize : recordEnd > tailSize) continue;
      endPos = tailStart + i;
      found = true;
      break;
    }
  }
  if (!found) OpenFailure(path, "not a ZIP archive (no end of central directory record)");

  const unsigned char* end = tail.data() + (endPos - tailStart);
  std::uint64_t disk = U16(end + 4), cdDisk = U16(end + 6);
  std::uint64_t diskEntries = U16(end + 8), entries = U16(end + 10);
  std::uint64_t cdSize = U32(end + 12), cdOffset = U32(end + 16);
  std::uint64_t cdLimit = endPos;  // the directory ends before the record that describes it

  // The first test keeps the pointer from stepping back before the start of the tail buffer.
  if (endPos - tailStart >= kZip64LocatorSize && U32(end - kZip64LocatorSize) == kZip64LocatorSig) {
    const unsigned char* loc = end - kZip64LocatorSize;
    std::uint64_t locPos = endPos - kZip64LocatorSize;
    std::uint64_t recordPos = U64(loc + 8);
    if (U32(loc + 4) != 0 || U32(loc + 16) > 1) OpenFailure(path, "multi-disk archives are not supported");
    if (!Fits(recordPos, kZip64EndSize, locPos)) OpenFailure(path, "ZIP64 end of central directory outside the file");
    unsigned char rec[kZip64EndSize];
    if (!ReadAt(fd, rec, sizeof rec, recordPos)) OpenFailure(path, ReadFailure());
    if (U32(rec) != kZip64EndSig) OpenFailure(path, "bad ZIP64 end of central directory record");
    // The ZIP64 values replace all those of the short record, whose 16-bit and 32-bit fields may
    // be saturated.
    disk = U32(rec + 16);
    cdDisk = U32(rec + 20);
    diskEntries = U64(rec + 24);
    entries = U64(rec + 32);
    cdSize = U64(rec + 40);
    cdOffset = U64(rec + 48);
    // The directory must now end before the ZIP64 record, which comes earlier than the short one.
    cdLimit = recordPos;
  }
  if (disk != 0 || cdDisk != 0 || diskEntries != entries) OpenFailure(path, "multi-disk archives are not supported");
  if (!Fits(cdOffset, cdSize, cdLimit)) OpenFailure(path, "central directory outside the file");
  // Each entry takes at least 46 bytes, so a 460-byte directory can't hold more than 10. This
  // bounds the reserve below by the real size of the directory rather than by a claimed count.
  if (entries > cdSize / kCentralSize) OpenFailure(path, "central directory too small for its entry count");

  s.directory.resize(static_cast<std::size_t>(cdSize));
  if (!ReadAt(fd, s.directory.data(), s.directory.size(), cdOffset)) OpenFailure(path, ReadFailure());
  s.records.reserve(static_cast<std::size_t>(entries));

  const unsigned char* cd = s.directory.data();
  std::uint64_t pos = 0;
  for (std::uint64_t i = 0; i < entries; ++i) {
    // Always throws, so the lines after a failed check can rely on what it tested.
    auto bad = [&](const char* why) {
      OpenFailure(path, std::string(why) + " in central directory entry " + std::to_string(i));
    };
    // The fixed header is checked before its fields are read, and the variable part once its
    // lengths are known.
    if (!Fits(pos, kCentralSize, cdSize)) bad("truncated header");
    const unsigned char* h = cd + pos;
    if (U32(h) != kCentralSig) bad("bad signature");
    std::uint16_t nameLength = U16(h + 28), extraLength = U16(h + 30), commentLength = U16(h + 32);
    std::uint64_t varLength = std::uint64_t{nameLength} + extraLength + commentLength;
    if (!Fits(pos + kCentralSize, varLength, cdSize)) bad("truncated header");
    std::uint32_t rawCompressed = U32(h + 20), rawSize = U32(h + 24), rawOffset = U32(h + 42);
    std::uint16_t rawDisk = U16(h + 34);
    // The raw values go in first; ApplyZip64Extra then overwrites only the saturated ones.
    Record r{pos + kCentralSize, rawCompressed, rawSize, rawOffset, U32(h + 16), nameLength, U16(h + 10), U16(h + 8)};
    if (!ApplyZip64Extra(h + kCentralSize + nameLength, extraLength, r, rawCompressed, rawSize, rawOffset, rawDisk))
      bad("bad ZIP64 extra field");
    // 0xFFFF may pass because ApplyZip64Extra has already required the real disk number to be 0.
    if (rawDisk != 0 && rawDisk != 0xFFFF) OpenFailure(path, "multi-disk archives are not supported");
    // Only a rough check: the exact start of the data depends on the local header, which
    // OpenStream reads and checks later.
    if (!Fits(r.localOffset, kLocalSize, fileSize) || r.compressedSize > fileSize) bad("data outside the file");
    // Sizes are handed out as signed 64-bit values, so a larger one would turn negative.
    if (r.size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) bad("impossible size");
    s.records.push_back(r);
    pos += kCentralSize + varLength;
  }
}

}  // namespace

ZipArchive ZipArchive::Open(const std::string& path) {
  // Owned from the start, so each throw below closes the file. O_CLOEXEC keeps the descriptor out
  // of programs started by exec.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) OpenFailure(path, ErrnoText(errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) OpenFailure(path, ErrnoText(errno));
  // The parser needs a fixed size and reads at any position, which pipes and devices don't offer.
  if (!S_ISREG(st.st_mode)) OpenFailure(path, "not a regular file");
  auto state = std::make_shared<State>(path, std::move(fd));
  // Must come before ReadDirectory, which measures every offset against it.
  state->fileSize = static_cast<std::uint64_t>(st.st_size);
  ReadDirectory(*state);
  return ZipArchive(std::move(state));
}

const std::string& ZipArchive::Path() const { return state_->path; }

std::int64_t ZipArchive::EntryCount() const { return static_cast<std::int64_t>(state_->records.size()); }

ZipEntry ZipArchive::Entry(std::int64_t index) const {
  const Record& r = state_->At(index);
  ZipEntry e;
  e.name = state_->Name(r);
  e.index = index;
  e.size = static_cast<std::int64_t>(r.size);
  // A directory is known only by the trailing slash of its name: "maps/" is one, "maps" is not.
  // The empty test protects back().
  e.isDirectory = !e.name.empty() && e.name.back() == '/';
  return e;
}

std::vector<ZipEntry> ZipArchive::Entries() const {
  std::vector<ZipEntry> out;
  out.reserve(state_->records.size());
  for (std::int64_t i = 0; i < EntryCount(); ++i) out.push_back(Entry(i));
  return out;
}

// Returns the entry's index, or nullopt when no name matches. The first lookup of each kind builds
// its index under call_once, so concurrent first lookups wait for one build and later ones only
// read.
std::optional<std::int64_t> ZipArchive::Locate(std::string_view name, bool ignoreCase) const {
  State& s = *state_;
  // emplace keeps the first of duplicate names, in directory order.
  auto build = [&s](auto& index) {
    index.reserve(s.records.size());
    for (std::size_t i = 0; i < s.records.size(); ++i) index.emplace(s.Name(s.records[i]), static_cast<std::int64_t>(i));
  };
  if (ignoreCase) {
    std::call_once(s.caseOnce, [&] { build(s.folded); });
    auto it = s.folded.find(name);
    if (it == s.folded.end()) return std::nullopt;
    return it->second;
  }
  std::call_once(s.exactOnce, [&] { build(s.exact); });
  auto it = s.exact.find(name);
  if (it == s.exact.end()) return std::nullopt;
  return it->second;
}

// Refuses what can't be decoded and reads only the local header; the entry's data waits for Read.
// The stream receives state_ itself, so it may outlive this archive object.
ZipEntryStream ZipArchive::OpenStream(std::int64_t index) const {
  const State& s = *state_;
  const Record& r = s.At(index);
  auto file = std::make_unique<ZipEntryStream::File>();
  file->name = s.Name(r);
  auto fail = [&](const std::string& why) -> void {
    throw ZipError("cannot open entry " + file->name + " of " + s.path + ": " + why);
  };
  if (r.flags & kFlagEncrypted) fail("encrypted entry");
  if (r.method != kStored && r.method != kDeflated) fail("unsupported compression method " + std::to_string(r.method));
  // Read relies on this equality: for stored entries it clamps by the uncompressed size while
  // counting down the compressed bytes.
  if (r.method == kStored && r.compressedSize != r.size) fail("stored size does not match its recorded size");
  // Dividing avoids an overflowing product. With 1000 compressed bytes, a size of 2,200,000 gives
  // 2000 and is refused, while 1,100,000 gives 1000 and passes.
  if (r.method == kDeflated && r.size / kMaxDeflateRatio > r.compressedSize) fail("recorded size impossible for its data");

  // The local header's name and extra lengths may differ from the central copy's.
  unsigned char local[kLocalSize];
  if (!ReadAt(s.file.Get(), local, sizeof local, r.localOffset)) fail(ReadFailure());
  if (U32(local) != kLocalSig) fail("bad local header");
  // A header at 100 with a 9-byte name and 4 extra bytes puts the data at 100 + 30 + 9 + 4 = 143.
  std::uint64_t dataOffset = r.localOffset + kLocalSize + U16(local + 26) + U16(local + 28);
  if (!Fits(dataOffset, r.compressedSize, s.fileSize)) fail("data runs past the end of the file");

  file->method = r.method;
  file->expectedCrc = r.crc;
  file->crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  file->dataOffset = dataOffset;
  file->dataLeft = r.compressedSize;
  if (r.method == kDeflated) {
    file->input.resize(static_cast<std::size_t>(std::min<std::uint64_t>(r.compressedSize, kInputChunk)));
    // Negative window bits select raw deflate: ZIP data has no zlib header or checksum trailer,
    // and inflate would reject it otherwise.
    if (inflateInit2(&file->zs, -MAX_WBITS) != Z_OK) fail("cannot start inflate");
    file->inflating = true;
  }
  return ZipEntryStream(state_, std::move(file), static_cast<std::int64_t>(r.size));
}

std::vector<std::uint8_t> ZipArchive::ReadAll(std::int64_t index) const {
  ZipEntryStream s = OpenStream(index);
  const auto size = static_cast<std::size_t>(s.Size());
  // The recorded size is a claim: a deflated entry starts with room for four times its compressed
  // bytes (most entries fit) and grows as its bytes arrive, doubling but never past the claim, so a
  // small archive cannot make a large allocation. A stored entry's bytes are all there.
  const Record& r = state_->At(index);
  const std::uint64_t room = std::max<std::uint64_t>(kInitialRoom, r.compressedSize * 4);
  std::vector<std::uint8_t> out(r.method == kStored ? size : static_cast<std::size_t>(std::min<std::uint64_t>(size, room)));
  std::size_t got = 0;
  while (got < size) {
    // For 100,000 compressed bytes claiming 1,000,000, the buffer starts at 400,000, then grows to
    // 800,000 and 1,000,000. It is never empty here, so doubling always makes progress.
    if (got == out.size()) out.resize(std::min<std::size_t>(size, out.size() * 2));
    std::size_t n = s.Read(out.data() + got, out.size() - got);
    if (n == 0) break;
    got += n;
  }
  std::uint8_t extra;
  // For an empty entry the loop never runs, so this is the read that triggers the end checks. At
  // the recorded end Read cuts the request to 0 bytes, so extra is never written.
  if (got != size || s.Read(&extra, 1) != 0) {
    throw ZipError("entry " + std::to_string(index) + " of " + Path() + " does not match its recorded size");
  }
  return out;
}

ZipEntryStream::ZipEntryStream(std::shared_ptr<ZipArchive::State> archive, std::unique_ptr<File> file, std::int64_t size)
    : archive_(std::move(archive)), file_(std::move(file)), size_(size) {}

ZipEntryStream::ZipEntryStream(ZipEntryStream&&) noexcept = default;

// The old contents move into a local and are released at the end of the block, after the new ones
// are in place. The source loses its file, so reading from it gives 0.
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

ZipEntryStream::~ZipEntryStream() = default;

// Returns up to count bytes, possibly fewer, and 0 at the end of the entry. The final checks run
// in the same call that reaches the end, so a checksum error throws in place of returning the last
// piece.
std::size_t ZipEntryStream::Read(void* buffer, std::size_t count) {
  if (!file_) return 0;
  File& f = *file_;
  const int fd = archive_->file.Get();
  auto fail = [&](const std::string& why) -> void {
    // Recorded before throwing, so a caller that catches the error and reads again gets the same
    // one instead of data from a broken state.
    f.failure = "cannot read entry " + f.name + " of " + archive_->path + ": " + why;
    throw ZipError(f.failure);
  };
  if (!f.failure.empty()) throw ZipError(f.failure);
  // Loads the next piece of compressed data for inflate; false once it is all read.
  auto refill = [&] {
    // Call this only when avail_in is 0, since it overwrites the input buffer. The early return
    // also covers entries with no compressed bytes, whose buffer is empty.
    if (f.dataLeft == 0) return false;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(f.dataLeft, f.input.size()));
    if (!ReadAt(fd, f.input.data(), n, f.dataOffset)) fail(ReadFailure());
    f.dataOffset += n;
    f.dataLeft -= n;
    f.zs.next_in = f.input.data();
    f.zs.avail_in = static_cast<uInt>(n);
    return true;
  };

  auto* out = static_cast<unsigned char*>(buffer);
  std::uint64_t left = static_cast<std::uint64_t>(size_ - position_);
  // Nothing past the recorded size is ever handed out; surplus data is found by the probe below.
  if (count > left) count = static_cast<std::size_t>(left);
  std::size_t produced = 0;

  if (count > 0 && f.method == kStored) {
    if (!ReadAt(fd, out, count, f.dataOffset)) fail(ReadFailure());
    f.dataOffset += count;
    f.dataLeft -= count;
    produced = count;
  } else if (count > 0) {
    f.zs.next_out = out;
    // zlib counts in uInt; a larger request is simply served in part.
    const auto asked = static_cast<uInt>(std::min<std::size_t>(count, std::numeric_limits<uInt>::max()));
    f.zs.avail_out = asked;
    while (f.zs.avail_out > 0 && !f.streamEnded) {
      if (f.zs.avail_in == 0 && !refill()) {
        // If 1000 bytes are asked for and the data stops after 600, those 600 are returned; the
        // next call produces nothing and fails here.
        if (f.zs.avail_out < asked) break;  // hand over what we have; the next read reports the cut
        fail("deflate data ends early");
      }
      int rc = inflate(&f.zs, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        f.streamEnded = true;
      } else if (rc != Z_OK) {
        fail(std::string("damaged deflate data (") + (f.zs.msg ? f.zs.msg : "error " + std::to_string(rc)) + ")");
      }
    }
    produced = asked - f.zs.avail_out;
  }
  // The checksum covers the uncompressed bytes in the order delivered. crc32_z takes a size_t
  // length, which matters for stored reads larger than uInt can count.
  if (produced > 0) f.crc = static_cast<std::uint32_t>(crc32_z(f.crc, out, produced));
  position_ += static_cast<std::int64_t>(produced);

  // An entry of size 0 satisfies this on its first Read; checked keeps later reads at the end from
  // repeating the work.
  if (position_ == size_ && !f.checked) {
    if (f.method == kDeflated && !f.streamEnded) {
      // The recorded size is reached; the deflate data must end here too, with no byte more.
      unsigned char probe;
      // Inflate can fill the output exactly before it has consumed the end marker. Offering one
      // spare byte lets it finish: if the byte gets filled there is surplus data, otherwise the
      // loop runs on to the end of the stream.
      while (!f.streamEnded) {
        if (f.zs.avail_in == 0 && !refill()) fail("deflate data ends early");
        f.zs.next_out = &probe;
        f.zs.avail_out = 1;
        int rc = inflate(&f.zs, Z_NO_FLUSH);
        if (f.zs.avail_out == 0) fail("data is longer than its recorded size");
        if (rc == Z_STREAM_END) f.streamEnded = true;
        else if (rc != Z_OK) fail("damaged deflate data");
      }
    }
    f.checked = true;
    if (f.crc != f.expectedCrc) fail("CRC mismatch");
  } else if (produced == 0 && count > 0) {
    // count was already cut to what remains, so bytes are still owed here; a finished stream means
    // that the recorded size was too large.
    fail(f.streamEnded ? "data is shorter than its recorded size" : "deflate data ends early");
  }
  return produced;
}

}  // namespace Engine::Zip
