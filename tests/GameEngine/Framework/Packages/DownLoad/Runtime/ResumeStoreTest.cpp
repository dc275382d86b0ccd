// The on-disk resume state: head files, range files, the ranged and the single-stream store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifiers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadHelper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSPartHelper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MultiFileStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/NormalDownloadStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"
#include "tests/Support/Nginx/NginxServer.h"

using namespace Lumeko::DownLoad::Default;
using Lumeko::Tests::ReadFileText;
using Lumeko::Tests::TempDir;
namespace fs = std::filesystem;

namespace {

// The span points into the string's own memory and copies nothing, so the string must outlive each
// use. A temporary, as in Bytes("x"), lives until the end of the full call expression, which is
// long enough for the calls here.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Binary mode keeps line breaks as given. The unnamed stream closes at the end of the statement,
// so the text is on disk before the next line opens the file.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Stores `data` through the whole-file write in pieces of `piece` bytes.
void Fill(MultiFileStream& s, const std::string& data, std::int64_t from, std::int64_t to) {
  // The range is half-open and becomes a single Write: 300 to 400 sends 100 bytes to file position
  // 300. The slice is cut out first, so the offset into the buffer is 0.
  s.Write(from, Bytes(data.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))), 0,
          static_cast<int>(to - from));
}

}  // namespace

TEST(MFSHeadHelper, FormatAndLineBreaks) {
  // Each of the three values ends with its own line break. A missing tag still writes an empty
  // third line, because Parse refuses a text with only two lines.
  EXPECT_EQ(MFSHeadHelper::Format(MFSHeadData(4, 1000, "\"abc\"")), "4\n1000\n\"abc\"\n");
  EXPECT_EQ(MFSHeadHelper::Format(MFSHeadData(1, 7, std::nullopt)), "1\n7\n\n");
  struct Case {
    std::string text;
    bool ok;
    std::string tag;
  };
  // "1\n7\n\n" passes and "4\n1000\n" fails: the extra break is what makes an empty third line.
  // Lines after the third are ignored. The twenty-digit size does not fit in 64 bits and fails
  // instead of wrapping.
  const Case cases[] = {
      {"4\n1000\n\"abc\"\n", true, "\"abc\""},
      {"4\r\n1000\r\n\"abc\"\r\nextra\n", true, "\"abc\""},
      {"4\r1000\r\"a b\"", true, "\"a b\""},  // third line taken whole, no final break needed
      {"1\n7\n\n", true, ""},
      {"4\n1000\n", false, ""},        // two lines only
      {"x\n1000\ntag\n", false, ""},   // thread count not a number
      {"4\n99999999999999999999\nt\n", false, ""},
  };
  for (const auto& c : cases) {
    auto head = MFSHeadHelper::Parse(c.text);
    // The assertion stops the test on a mismatch, so the dereference of head below is reached with
    // a value present.
    ASSERT_EQ(head.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(head->ETag.value_or(""), c.tag) << c.text;
    }
  }
  TempDir dir;
  // A missing head is an ordinary empty result, while a head that exists but cannot be parsed
  // throws. Callers can so tell "nothing stored" from "damaged".
  EXPECT_FALSE(MFSHeadHelper::Read(dir / "missing.head").has_value());
  WriteText(dir / "bad.head", "1\n");
  EXPECT_THROW(MFSHeadHelper::Read(dir / "bad.head"), NotSupportedException);
  EXPECT_THROW(MFSHeadHelper::Write("  ", MFSHeadData(1, 1, "")), ArgumentNullException);
  // Folders are made; the write leaves no temporary file beside the head.
  MFSHeadHelper::Write(dir / "a/b/f.head", MFSHeadData(2, 10, "t"));
  EXPECT_EQ(ReadFileText(dir / "a/b/f.head"), "2\n10\nt\n");
  // Counting the folder's entries would reveal a leftover temporary file under any name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "a/b"), fs::directory_iterator()), 1);
}

TEST(MFSPartHelper, HeaderLayout) {
  TempDir dir;
  struct Case {
    std::optional<std::string> tag;
    int headSize;
  };
  // The header takes 3 signature bytes, 8 for Start, 8 for Length and 1 for the tag length, 20 in
  // all, plus the tag. The three-byte tag gives 23, and 255 is the longest tag the single length
  // byte can describe.
  const Case cases[] = {{std::nullopt, 20}, {"", 20}, {"\"x\"", 23}, {std::string(255, 'e'), 275}};
  for (const auto& c : cases) {
    FileHandle f = FileHandle::CreateTruncated(dir / "r");
    // The negative start shows that the sign survives, and a length of eight different bytes would
    // expose a swapped byte order. HeadSize goes in as 0; WriteHeader returns the real value.
    EXPECT_EQ(MFSPartHelper::WriteHeader(f, MFSPartData(-5, 0x0102030405060708LL, c.tag, 0)).HeadSize, c.headSize);
    EXPECT_EQ(f.Size(), c.headSize);
    MFSPartData back = MFSPartHelper::ReadHeader(f);
    EXPECT_EQ(back.Start, -5);
    EXPECT_EQ(back.Length, 0x0102030405060708LL);
    EXPECT_EQ(back.HeadSize, c.headSize);
    // A missing tag and an empty one both store length 0, so they can't be told apart after
    // reading and are compared as equal.
    EXPECT_EQ(back.ETag.value_or(""), c.tag.value_or(""));
  }
  // Bytes on disk: "XDL", little-endian Start and Length, tag length, tag.
  {
    // The inner block closes the handle before the file is read back by name.
    FileHandle f = FileHandle::CreateTruncated(dir / "r");
    MFSPartHelper::WriteHeader(f, MFSPartData(1, 258, "ab", 0));
  }
  const std::string raw = ReadFileText(dir / "r");
  // 258 is 0x0102, so its low byte 02 comes first. The explicit length 22 is needed because the
  // text holds zero bytes, and the literal is split before "ab" because a and b would otherwise be
  // read as further hex digits of \x02.
  EXPECT_EQ(raw, std::string("XDL\x01\0\0\0\0\0\0\0\x02\x01\0\0\0\0\0\0\x02" "ab", 22));

  FileHandle f = FileHandle::CreateTruncated(dir / "long");
  EXPECT_THROW(MFSPartHelper::WriteHeader(f, MFSPartData(0, 1, std::string(256, 'e'), 0)), NotSupportedException);
  FileHandle g = FileHandle::OpenReadWrite(dir / "r", false, false);
  EXPECT_THROW(MFSPartHelper::WriteHeader(g, MFSPartData(0, 1, "", 0)), NotSupportedException);  // not empty
  // These 26 bytes are more than the fixed 20, so it is the signature that fails here. The "cut"
  // file below has the right signature but ends inside Start.
  WriteText(dir / "foreign", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_THROW(MFSPartHelper::ReadHeader(FileHandle::OpenRead(dir / "foreign")), NotSupportedException);
  WriteText(dir / "cut", "XDL\x01\x02");
  EXPECT_THROW(MFSPartHelper::ReadHeader(FileHandle::OpenRead(dir / "cut")), NotSupportedException);
}

TEST(MultiFileStream, RangeLayoutNeverGivesEmptyRanges) {
  struct Case {
    std::int64_t size;
    int threads;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;  // start, length
  };
  // The range length is the size divided by the thread count, rounded up, and the last range takes
  // the rest. For 10 bytes and 3 threads that is 4, 4 and 2. For 5 bytes and 4 threads the length
  // is 2, so 2, 2 and 1 already cover the file and a fourth range would be empty.
  const Case cases[] = {
      {10, 3, {{0, 4}, {4, 4}, {8, 2}}},
      {12, 4, {{0, 3}, {3, 3}, {6, 3}, {9, 3}}},
      {5, 4, {{0, 2}, {2, 2}, {4, 1}}},  // four asked, three fit
      {3, 8, {{0, 1}, {1, 1}, {2, 1}}},
      {1, 5, {{0, 1}}},
  };
  for (const auto& c : cases) {
    // Each case gets its own folder, so no case resumes the state of the one before.
    TempDir dir;
    MultiFileStream s(dir / "f", MFSHeadData(c.threads, c.size, "\"t\""), true);
    ASSERT_EQ(s.SectionCount(), static_cast<int>(c.ranges.size())) << c.size << "/" << c.threads;
    for (int i = 0; i < s.SectionCount(); ++i) {
      EXPECT_EQ(s.GetSectionHeadData(i).Start, c.ranges[static_cast<std::size_t>(i)].first);
      EXPECT_EQ(s.GetSectionHeadData(i).Length, c.ranges[static_cast<std::size_t>(i)].second);
    }
    // Range files are numbered from 0, so the file named after the count must not exist: with
    // three ranges f.2 is the last and f.3 is absent.
    EXPECT_FALSE(fs::exists(dir / ("f." + std::to_string(c.ranges.size()))));
  }
}

TEST(MultiFileStream, WritesResumeAndExport) {
  TempDir dir;
  const std::string d = dir / "out/file.bin";
  const std::string data = Lumeko::Tests::RandomPayload(1000, 7);
  {
    MultiFileStream s(d, MFSHeadData(3, 1000, "\"e1\""), true);  // ranges of 334, 334, 332
    Fill(s, data, 0, 300);
    Fill(s, data, 300, 400);  // crosses into range 1 at its body offset 0
    // With true the position counts from the start of the range, with false from the start of the
    // whole file. The 400 bytes written fill range 0 with 334 and leave 66 in range 1, whose file
    // position is 334 + 66 = 400.
    EXPECT_EQ(s.GetSectionPosition(0, true), 334);
    EXPECT_EQ(s.GetSectionPosition(1, true), 66);
    EXPECT_EQ(s.GetSectionPosition(1, false), 400);
    EXPECT_EQ(s.GetSectionPosition(2, true), 0);
    // Nothing is stored outside the ranges, and nothing past the last one.
    EXPECT_THROW(s.Write(-1, Bytes("x"), 0, 1), IndexOutOfRangeException);
    // The write starts inside the last range but would end at 1010, past the size of 1000.
    EXPECT_THROW(s.Write(990, Bytes(std::string(20, 'z')), 0, 20), IndexOutOfRangeException);
    EXPECT_THROW(s.GetSectionPosition(3, true), ArgumentOutOfRangeException);
    // A second store on the same destination is refused while this one is open.
    EXPECT_THROW(MultiFileStream(d, MFSHeadData(3, 1000, "\"e1\""), true), IOException);
  }
  // The block above has ended, which released the destination. Closing without an export keeps the
  // head, and the next block resumes from it.
  EXPECT_EQ(ReadFileText(d + ".head"), "3\n1000\n\"e1\"\n");
  {
    // Same tag and size with another thread count: the stored count stays in force.
    MultiFileStream s(d, MFSHeadData(8, 1000, "\"e1\""), true);
    // Eight threads would mean ranges of 125 bytes, which the stored files of 334 do not fit.
    // Taking the stored count keeps the bytes already received.
    ASSERT_EQ(s.SectionCount(), 3);
    EXPECT_EQ(s.GetSectionPosition(0, true), 334);
    EXPECT_EQ(s.GetSectionPosition(1, true), 66);
    // Writing goes on at byte 400, where the first store stopped.
    Fill(s, data, 400, 1000);
    std::vector<std::uint8_t> back(1000);
    EXPECT_EQ(s.Read(0, back, 0, 1000), 1000);
    // The compared part starts at 300 and so spans both the joins between ranges, at 334 and 668,
    // and the join between old and new bytes at 400.
    EXPECT_EQ(std::string(back.begin(), back.end()).substr(300), data.substr(300));
    s.SetChecksumVerifier(std::make_unique<ChecksumVerifierMD5>());
    WriteText(d, "old content");  // an existing destination is replaced
    // The two export calls differ in their second argument: with false an existing destination is
    // refused and left as it was. The refusal also leaves the store usable, since the same call
    // with true then succeeds.
    EXPECT_THROW(s.ExportToDisk(true, false, 64), IOException);
    EXPECT_EQ(ReadFileText(d), "old content");
    ChecksumVerifierMD5 expect;
    expect.Write(Bytes(data), 0, 1000);
    EXPECT_EQ(s.ExportToDisk(true, true, 64), expect.GetResult());
    // A successful export closes the store, so it has no sections and takes no more bytes.
    EXPECT_EQ(s.SectionCount(), 0);
    EXPECT_FALSE(s.CanWrite());
  }
  EXPECT_EQ(ReadFileText(d), data);
  // Only the destination is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "out"), fs::directory_iterator()), 1);
}

TEST(MultiFileStream, ForeignOrDamagedStateStartsAfresh) {
  TempDir dir;
  const std::string d = dir / "f";
  const std::string data(100, 'a');
  // Two threads split 100 bytes into 50 and 50, but 101 bytes into 51 and 50. The second layout is
  // the one the damage cases below rely on.
  auto open = [&](const char* tag, std::int64_t size = 100) {
    return std::make_unique<MultiFileStream>(d, MFSHeadData(2, size, tag), true);
  };
  // With size 101 the second write begins exactly at the start of range 1, so the ranges hold 30
  // and 20 bytes.
  auto fillBoth = [&](MultiFileStream& s) {
    Fill(s, data, 0, 30);
    Fill(s, data, 51, 71);
  };
  { auto s = open("\"v1\""); fillBoth(*s); }
  {
    // Another tag: the old range files go and every range starts empty.
    auto s = open("\"v2\"");
    EXPECT_EQ(s->GetSectionPosition(0, true), 0);
    EXPECT_EQ(s->GetSectionPosition(1, true), 0);
    fillBoth(*s);
  }
  { auto s = open("\"v2\"", 101); EXPECT_EQ(s->GetSectionPosition(0, true), 0); fillBoth(*s); }
  // Without replacing allowed, a foreign head is refused and kept.
  EXPECT_THROW(MultiFileStream(d, MFSHeadData(2, 100, "\"v3\""), false), FileLoadException);
  // An unreadable head starts afresh instead of blocking every later attempt.
  WriteText(d + ".head", "garbage");
  { auto s = open("\"v2\"", 101); EXPECT_EQ(ReadFileText(d + ".head"), "2\n101\n\"v2\"\n"); fillBoth(*s); }

  struct Damage {
    const char* what;
    std::function<void()> apply;
  };
  // The old file is removed first because WriteHeader refuses a file that isn't empty. The body
  // goes right after the header, at the size WriteHeader returns. The handle closes when the
  // lambda returns, before the store is opened again.
  auto rewriteRange1 = [&](std::int64_t start, std::int64_t length, const char* tag, std::size_t body) {
    fs::remove(d + ".1");
    FileHandle f = FileHandle::OpenReadWrite(d + ".1", true, false);
    MFSPartData p = MFSPartHelper::WriteHeader(f, MFSPartData(start, length, tag, 0));
    std::string b(body, 'x');
    f.WriteAt(b.data(), b.size(), p.HeadSize);
  };
  // The valid layout for range 1 is start 51 and length 50. Start 40 with length 61 still ends at
  // 101, so a check of the end alone would miss it. A body of 51 bytes is one more than the range
  // can hold.
  const Damage damages[] = {
      {"foreign signature", [&] { WriteText(d + ".1", std::string(40, 'Q')); }},
      {"another tag", [&] { rewriteRange1(51, 50, "\"zz\"", 10); }},
      {"start off the layout", [&] { rewriteRange1(40, 61, "\"v2\"", 10); }},
      {"length off the layout", [&] { rewriteRange1(51, 60, "\"v2\"", 10); }},
      {"more bytes than the range", [&] { rewriteRange1(51, 50, "\"v2\"", 51); }},
  };
  for (const auto& dmg : damages) {
    dmg.apply();
    auto s = open("\"v2\"", 101);
    // Damage is confined to its range: range 0 keeps its 30 bytes in each case, while range 1 is
    // made anew with the right start and length.
    EXPECT_EQ(s->GetSectionPosition(0, true), 30) << dmg.what;
    EXPECT_EQ(s->GetSectionPosition(1, true), 0) << dmg.what;
    EXPECT_EQ(s->GetSectionHeadData(1).Start, 51) << dmg.what;
    EXPECT_EQ(s->GetSectionHeadData(1).Length, 50) << dmg.what;
  }
}

TEST(MultiFileStream, ShortRangeExportsZerosAndChecksumsReceivedBytes) {
  TempDir dir;
  const std::string d = dir / "f";
  // Ten bytes over two threads give ranges of 5 and 5. The three bytes written below leave
  // positions 3 and 4 of the first range unfilled.
  MultiFileStream s(d, MFSHeadData(2, 10, ""), true);
  s.Write(0, Bytes("abc"), 0, 3);
  s.Write(5, Bytes("vwxyz"), 0, 5);
  s.SetChecksumVerifier(std::make_unique<ChecksumVerifierCRC32>());
  ChecksumVerifierCRC32 expect;
  // The checksum covers the eight bytes that arrived, not the two zeros put in the gap, so it is
  // not the checksum of the ten-byte file on disk.
  expect.Write(Bytes("abcvwxyz"), 0, 8);
  EXPECT_EQ(s.Finish(), expect.GetResult());
  EXPECT_EQ(ReadFileText(d), std::string("abc\0\0vwxyz", 10));
  EXPECT_FALSE(fs::exists(d + ".head"));
  EXPECT_FALSE(fs::exists(d + ".tmp"));
}

TEST(MultiFileStream, OpeningExistingStateOnly) {
  TempDir dir;
  // Without head data the store has no size or thread count to create files from, so there must be
  // a stored head to open.
  EXPECT_THROW(MultiFileStream(dir / "none", std::nullopt, true), FileNotFoundException);
  { MultiFileStream s(dir / "f", MFSHeadData(2, 10, "t"), true); s.Write(0, Bytes("12"), 0, 2); }
  EXPECT_TRUE(MultiFileStream::Exists(dir / "f"));
  MultiFileStream s(dir / "f", std::nullopt, true);
  EXPECT_EQ(s.HeadData()->ETag, "t");
  EXPECT_EQ(s.GetSectionPosition(0, true), 2);
  // Close drops the head in memory and makes later calls throw, but the files stay on disk until
  // Delete removes them.
  s.Close();
  EXPECT_FALSE(s.HeadData().has_value());
  EXPECT_THROW(s.GetSectionPosition(0, true), IOException);
  EXPECT_THROW(s.Write(0, Bytes("1"), 0, 1), IOException);
  EXPECT_TRUE(MultiFileStream::Delete(dir / "f"));
  EXPECT_FALSE(fs::exists(dir / "f.0"));
  EXPECT_FALSE(fs::exists(dir / "f.1"));
  // Delete returns false once nothing is left to remove.
  EXPECT_FALSE(MultiFileStream::Delete(dir / "f"));
}

TEST(NormalDownloadStream, KeepsOnlyMatchingState) {
  TempDir dir;
  const std::string d = dir / "sub/file";
  {
    NormalDownloadStream s(d, "\"e\"", 10);
    s.Write(Bytes("hello"), 0, 5);
    EXPECT_THROW(NormalDownloadStream(d, "\"e\"", 10), IOException);  // locked while open
  }
  // The single-stream store uses the same head format with a thread count of 1. Closing without
  // Finish leaves it for a later resume.
  EXPECT_EQ(ReadFileText(d + ".head"), "1\n10\n\"e\"\n");
  struct Case {
    const char* what;
    std::function<void()> before;
    std::optional<std::string> tag;
    std::int64_t size;
    bool keep;
    std::int64_t expectLength;
  };
  // Kept bytes need a readable head with the same tag and size, a file no longer than that size,
  // and permission to resume. Each later case breaks one of these, and the length falls from 5 to
  // 0.
  const Case cases[] = {
      {"same tag and size", [] {}, "\"e\"", 10, true, 5},
      {"another tag", [] {}, "\"f\"", 10, true, 0},
      {"another size", [] {}, "\"e\"", 11, true, 0},
      {"not resumable", [] {}, "\"e\"", 10, false, 0},
      {"unreadable head", [&] { WriteText(d + ".head", "?"); }, "\"e\"", 10, true, 0},
      {"no head", [&] { fs::remove(d + ".head"); }, "\"e\"", 10, true, 0},
      {"file longer than the size", [&] { WriteText(d, std::string(12, 'l')); }, "\"e\"", 10, true, 0},
  };
  for (const auto& c : cases) {
    {
      // Passing false discards whatever the previous case left, so each case starts from exactly
      // five bytes. The block closes this store before the files are altered, as an open one holds
      // the lock.
      NormalDownloadStream seed(d, "\"e\"", 10, false);
      seed.Write(Bytes("hello"), 0, 5);
    }
    c.before();
    NormalDownloadStream s(d, c.tag, c.size, c.keep);
    EXPECT_EQ(s.Length(), c.expectLength) << c.what;
    // The size on disk is checked too: rejected bytes are cut off when the store opens, not at the
    // first write.
    EXPECT_EQ(static_cast<std::int64_t>(ReadFileText(d).size()), c.expectLength) << c.what;
  }
}

TEST(NormalDownloadStream, VerifierCoversKeptBytesAndFinishDropsHead) {
  TempDir dir;
  const std::string d = dir / "f";
  { NormalDownloadStream s(d, "t", 9); s.Write(Bytes("1234"), 0, 4); }
  // This reopens the state with its four bytes kept, so the verifier set next must also take in
  // bytes it never saw being written.
  NormalDownloadStream s(d, "t", 9);
  s.SetChecksumVerifier(std::make_unique<ChecksumVerifierCRC32>());
  s.Write(Bytes("56789"), 0, 5);
  // A 32-bit checksum has up to eight hex digits. Seven here shows that the leading zero is not
  // printed, so an expected value has to be in the same unpadded form.
  EXPECT_EQ(s.Finish(), "376e6e7");
  EXPECT_EQ(ReadFileText(d), "123456789");
  EXPECT_FALSE(fs::exists(d + ".head"));
  EXPECT_THROW(s.Write(Bytes("x"), 0, 1), ObjectDisposedException);  // closed stores take no late chunk
  // The finished file still has its nine bytes, but Finish removed the head, and without one they
  // do not count as resumable.
  NormalDownloadStream again(d, "t", 9);
  EXPECT_EQ(again.Length(), 0);  // no head: starts from byte 0
}
