// Preference stores: the file layout against the openssl tool, typed values, arrays, damaged files,
// failed saves, the player-preferences kind and the cipher settings.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/AbstractFactory.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/BinaryFilePreferences.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultEncryptor.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultSerializer.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/Preferences.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/SecuritySettings.h"
#include "GameEngine/Framework/Scripts/Base/Security/XxteaCryptograph.h"
#include "Platform/Core/Application.h"
#include "Platform/Crypto/Aes.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Files/FileFaults.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Log/Debug.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Types/Version.h"
#include "tests/Platform/Crypto/TestCommand.h"

using namespace Lumeko::Prefs;
using Engine::Crypto::Bytes;
namespace fs = std::filesystem;

namespace PrefsTestTypes {

// Saves values through the preference stores and checks the results from outside: files are
// decrypted with openssl and parsed by a separate reader, then loaded again after the cache has
// been dropped. Stores, factories, cipher settings and player preferences are process-wide, so the
// fixture resets them around each test and points the data folder at a temporary directory. Log
// entries are collected during a test, since load and save failures are reported there rather than
// thrown. Failures are provoked with damaged bytes, injected I/O errors and killed child
// processes. The record here is a sample object for the reflected JSON path.
struct Progress {
  std::string level;
  std::int32_t stars = 0;
  std::vector<std::int32_t> scores;
};
LUMEKO_REFLECTABLE(Progress);
LUMEKO_REFLECT(Progress) {
  r.Name("Lumeko.Tests.Progress");
  r.Field("level", &Progress::level);
  r.Field("stars", &Progress::stars);
  r.Field("scores", &Progress::scores);
}

}  // namespace PrefsTestTypes

namespace {

// The plain block as the layout describes it, read independently of the store's own reader.
std::vector<std::pair<std::string, std::string>> ParseBlock(const std::string& b) {
  // A list of pairs keeps the file's order and would show a repeated key, which a map would hide.
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t p = 0;
  // at() throws past the end, so a block that is too short fails the test instead of reading
  // beyond it. The unsigned type keeps bytes above 0x7F from turning negative when shifted.
  auto u8 = [&] { return static_cast<unsigned char>(b.at(p++)); };
  std::uint32_t count = u8() | u8() << 8 | u8() << 16 | static_cast<std::uint32_t>(u8()) << 24;
  // Reads a length and then that many bytes. The length is stored in groups of seven bits, lowest
  // first, and a set high bit says that another byte follows: 0xC8 0x01 gives 72 + (1 << 7) = 200.
  auto text = [&] {
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
      unsigned char c = u8();
      n |= static_cast<std::size_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) break;
    }
    std::string s = b.substr(p, n);
    // Advances by the claimed length even if substr returned fewer bytes, so an overlong length
    // shows up in a later read or in the final position check.
    p += n;
    return s;
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    // The key is read in its own statement because the order in which function arguments are
    // evaluated is not fixed.
    std::string k = text();
    out.emplace_back(k, text());
  }
  // Bytes left over after the last entry also break the layout.
  EXPECT_EQ(p, b.size());
  return out;
}

class PrefsTest : public ::testing::Test {
 protected:
  TestSupport::TempDir dir;
  // Filled by the sink set in SetUp; tests clear it before a step whose entries they count.
  std::vector<Engine::LogEntry> logs;

  void SetUp() override {
    // Must be set before a store is opened, because store files are placed in SaveData below this
    // folder.
    Engine::Application::SetPersistentDataPath(dir.Str());
    Preferences::ResetForTests();
    SecuritySettings::ResetForTests();
    Engine::PlayerPrefs::ResetForTests();
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it is removed before the resets and before the
    // fixture is destroyed.
    Engine::Debug::SetSink({});
    Preferences::ResetForTests();
    SecuritySettings::ResetForTests();
    Engine::PlayerPrefs::ResetForTests();
  }
  // A new process: nothing cached, the same files.
  std::shared_ptr<Preferences> Reopen(const std::string& name) {
    // The reset drops registered factories as well as cached stores, so a test with its own
    // factory has to register it again. A pointer obtained earlier stays usable but refers to a
    // separate object.
    Preferences::ResetForTests();
    return Preferences::GetPreferences(name);
  }
  fs::path File(const std::string& rel) const { return dir.Path() / "SaveData" / rel; }
  std::string Decrypt(const fs::path& file, const std::string& key = DefaultEncryptor::BuiltInKey,
                      const std::string& iv = DefaultEncryptor::BuiltInIV) {
    // The key length picks the cipher: 16 bytes select aes-128 and 32 bytes select aes-256. Key
    // and IV are passed as the hex of their raw characters.
    auto r = TestSupport::RunCommand("openssl enc -d -aes-" + std::to_string(key.size() * 8) + "-cbc -K " +
                                     TestSupport::Hex({key.begin(), key.end()}) + " -iv " +
                                     TestSupport::Hex({iv.begin(), iv.end()}) + " -in '" + file.string() + "'");
    EXPECT_EQ(r.exitCode, 0);
    return r.out;
  }
  int Count(Engine::LogType type, const std::string& text) const {
    int n = 0;
    // Adds 1 for an entry whose type matches and whose message contains the text; && binds more
    // loosely than both comparisons, and += takes the whole result.
    for (auto& e : logs) n += e.type == type && e.message.find(text) != std::string::npos;
    return n;
  }
};

}  // namespace

TEST_F(PrefsTest, FileDecryptsWithOpensslAndHoldsTheLayout) {
  // The slash in the name makes a folder, so the file is _CACHE_.dat inside _CACHE_.
  auto p = Preferences::GetPreferences("_CACHE_/_CACHE_");
  p->SetString("中文键", std::string("值"));
  p->SetString("long", std::string(200, 'v'));
  p->SetInt("count", -42);
  p->SetBool("flag", true);
  p->SetDouble("ratio", 0.1);
  p->Save();
  ASSERT_TRUE(fs::exists(File("_CACHE_/_CACHE_.dat")));
  std::string plain = Decrypt(File("_CACHE_/_CACHE_.dat"));
  auto entries = ParseBlock(plain);
  // Turned into a map so that the check does not depend on the order of entries in the file.
  std::map<std::string, std::string> m(entries.begin(), entries.end());
  EXPECT_EQ(m, (std::map<std::string, std::string>{
                   {"中文键", "值"}, {"long", std::string(200, 'v')}, {"count", "-42"}, {"flag", "True"}, {"ratio", "0.1"}}));
  // 200 bytes take the two-byte length 0xC8 0x01.
  EXPECT_NE(plain.find(std::string("\xC8\x01") + std::string(200, 'v')), std::string::npos);

  auto q = Reopen("_CACHE_/_CACHE_");
  // A different object shows that the values below were loaded from disk and not served from the
  // cache.
  EXPECT_NE(q, p);
  EXPECT_EQ(q->GetString("中文键"), "值");
  EXPECT_EQ(q->GetInt("count"), -42);
  EXPECT_TRUE(q->GetBool("flag"));
  EXPECT_DOUBLE_EQ(q->GetDouble("ratio"), 0.1);
  EXPECT_EQ(Preferences::GetPreferences("_CACHE_/_CACHE_"), q);

  // The global store sits directly in SaveData; an emptied store has no file.
  auto g = Preferences::GetGlobalPreferences();
  g->SetInt("x", 1);
  Preferences::SaveAll();
  EXPECT_TRUE(fs::exists(File("_GLOBAL_.dat")));
  // Removing the last key leaves the store empty, and the save that follows must delete the file
  // rather than write an empty block.
  g->Remove("x");
  g->Save();
  EXPECT_FALSE(fs::exists(File("_GLOBAL_.dat")));
  EXPECT_FALSE(Reopen("_GLOBAL_")->ContainsKey("x"));
  // Opening a store that has no file is normal and must not be logged as a failed load.
  EXPECT_EQ(Count(Engine::LogType::Warning, "Load failed"), 0);
}

TEST_F(PrefsTest, TypedValuesDefaultsAndArrays) {
  auto p = Preferences::GetPreferences("values");
  EXPECT_EQ(p->GetString("missing"), "");
  EXPECT_EQ(p->GetString("missing", "d"), "d");
  EXPECT_EQ(p->GetInt("missing"), 0);
  EXPECT_EQ(p->GetLong("missing", 7), 7);
  // An empty text is a stored value, so the key exists, but reading it as a number yields the
  // caller's default instead of a conversion error.
  p->SetString("empty", std::string());
  EXPECT_TRUE(p->ContainsKey("empty"));
  EXPECT_EQ(p->GetInt("empty", 5), 5);
  p->SetString("s", std::string("x"));
  // Setting no value removes the key, unlike setting an empty text.
  p->SetString("s", std::nullopt);
  EXPECT_FALSE(p->ContainsKey("s"));
  p->SetFloat("f", 1.5f);
  // Nine billion does not fit in 32 bits, so a path that narrows the value would be noticed.
  p->SetLong("l", 9000000000LL);
  p->SetObject("v", Engine::Version(1, 2, 3, 4));
  EXPECT_EQ(p->GetObject<Engine::Version>("v"), Engine::Version(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(p->GetFloat("f"), 1.5f);
  EXPECT_EQ(p->GetLong("l"), 9000000000LL);
  p->SetString("word", std::string("abc"));
  // Text that is not a number throws even though a missing or empty value falls back to a default.
  try {
    p->GetInt("word");
    ADD_FAILURE();
  } catch (const Engine::NotSupportedException& e) {
    EXPECT_STREQ(e.what(), "This value \"abc\" cannot be converted to the type \"Int32\"");
  }

  // Records go through the engine's JSON of their public fields.
  p->SetObject("progress", PrefsTestTypes::Progress{"中文|1", 3, {9, 8}});
  EXPECT_EQ(p->GetString("progress").front(), '{');
  p->Save();
  auto progress = Reopen("values")->GetObject<PrefsTestTypes::Progress>("progress");
  EXPECT_EQ(progress.level, "中文|1");
  EXPECT_EQ(progress.stars, 3);
  EXPECT_EQ(progress.scores, (std::vector<std::int32_t>{9, 8}));
  // Fetched again because Reopen reset the cache; the old pointer would no longer be the store
  // that GetPreferences returns.
  p = Preferences::GetPreferences("values");

  p->SetArray<std::int32_t>("ints", {3, -1, 40});
  EXPECT_EQ(p->GetString("ints"), "3|-1|40");
  EXPECT_EQ(p->GetArray<std::int32_t>("ints"), (std::vector<std::int32_t>{3, -1, 40}));
  // Written as plain text to show how an array is split: "a||b" gives three parts, and the empty
  // middle one reads back as null.
  p->SetString("raw", std::string("a||b"));
  auto raw = p->GetArray("raw", Engine::Reflection::TypeOf<std::string>(), std::nullopt);
  ASSERT_TRUE(raw);
  ASSERT_EQ(raw->size(), 3u);
  EXPECT_EQ((*raw)[0].As<std::string>(), "a");
  EXPECT_TRUE((*raw)[1].IsNull());
  EXPECT_EQ((*raw)[2].As<std::string>(), "b");
  // Setting an empty array removes the key, whatever the element type of the earlier array was.
  p->SetArray<std::string>("ints", {});
  EXPECT_FALSE(p->ContainsKey("ints"));

  // Arrays are joined with | and have no escape, so an element containing a bar would come back as
  // two, and an empty one would come back as null. Both are refused, as is null itself.
  struct Case {
    const char* name;
    Preferences::Array values;
    const char* message;
  } bad[] = {
      {"bar inside", {Preferences::Value::From(std::string("a|b"))}, "Unsupported type, this value \"a|b\" cannot be serialized"},
      {"empty text", {Preferences::Value::From(std::string("x")), Preferences::Value::From(std::string())},
       "Unsupported type, this value \"\" cannot be serialized"},
      {"null", {Preferences::Value()}, "Unsupported type, this value \"\" cannot be serialized"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    try {
      p->SetArray("bad", c.values);
      ADD_FAILURE();
    } catch (const Engine::NotSupportedException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The refusal must come before anything is stored, so no partial array remains.
    EXPECT_FALSE(p->ContainsKey("bad"));
  }
}

TEST_F(PrefsTest, DamagedFilesLoadWhatTheyCanAndAreSetAside) {
  // A factory for stores without encryption, so that the damage can be placed at exact bytes.
  auto plainFactory = std::make_shared<BinaryFilePreferencesFactory>(nullptr, nullptr, true);
  auto block = [](std::initializer_list<std::uint8_t> head, const std::string& rest = {}) {
    Bytes b(head);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  };
  // Two good entries ("a"="1", "b"="2"), then the damage.
  const std::string good = std::string("\x01" "a" "\x01" "1" "\x01" "b" "\x01" "2", 8);
  // kept is how many of the two good entries must survive. An impossible count keeps none, since
  // it is rejected before an entry is read, while damage in the third entry keeps both. The length
  // bytes FF FF FF FF 07 claim 0x7FFFFFFF bytes. The literals are split because a hex escape
  // swallows following hex digits: "\x05ab" would be read as one escape.
  struct Case {
    const char* name;
    bool encrypted;
    Bytes content;
    std::size_t kept;
  } cases[] = {
      {"plain, cut short", false, block({3, 0, 0, 0}, good + "\x05" "ab"), 2},
      {"plain, count of two billion", false, block({0xFF, 0xFF, 0xFF, 0x7F}, good), 0},
      {"plain, negative count", false, block({0xFF, 0xFF, 0xFF, 0xFF}, good), 0},
      {"plain, length claiming gigabytes", false, block({3, 0, 0, 0}, good + "\xFF\xFF\xFF\xFF\x07" "x"), 2},
      {"plain, endless length bytes", false, block({3, 0, 0, 0}, good + "\xFF\xFF\xFF\xFF\xFF\xFF\x01"), 2},
      {"plain, repeated key", false, block({3, 0, 0, 0}, good + std::string("\x01" "a" "\x01" "3", 4)), 2},
      {"encrypted, cut short", true, {}, 0},
      {"encrypted, other key", true, {}, 0},
  };
  Bytes full = block({2, 0, 0, 0}, good);
  Bytes enc = Engine::Crypto::Aes::EncryptCbc(Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInKey),
                                              Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInIV), full);
  // Indexes 6 and 7 are the two encrypted rows, so a row added above them shifts these numbers.
  // The 12 plain bytes pad to one block of 16, and dropping five leaves 11, which is no whole
  // block.
  cases[6].content = Bytes(enc.begin(), enc.end() - 5);
  cases[7].content = Engine::Crypto::Aes::EncryptCbc(Engine::Crypto::ToBytes("0000000000000000"),
                                                     Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInIV), full);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logs.clear();
    fs::create_directories(File(""));
    // Removes the copy set aside by the previous case, so that the one found below belongs to this
    // case.
    fs::remove(File("store.dat.bad"));
    TestSupport::WriteFile(File("store.dat"), c.content);
    // Without the reset the store cached by the previous case would be returned and the new file
    // not read. It also drops the plain factory, so the encrypted cases run with the default one.
    Preferences::ResetForTests();
    if (!c.encrypted) Preferences::Register(plainFactory);
    auto p = Preferences::GetPreferences("store");
    EXPECT_EQ(p->ContainsKey("a"), c.kept > 0);
    EXPECT_EQ(p->ContainsKey("b"), c.kept > 1);
    // One warning is expected even when some entries were recovered.
    EXPECT_EQ(Count(Engine::LogType::Warning, "Load failed,"), 1);
    EXPECT_FALSE(fs::exists(File("store.dat")));
    // The damaged file is renamed with its bytes unchanged, so its content can still be examined.
    EXPECT_EQ(TestSupport::ReadFile(File("store.dat.bad")), std::vector<unsigned char>(c.content.begin(), c.content.end()));
    // What was left survives the next save.
    p->SetString("new", std::string("n"));
    p->Save();
    EXPECT_EQ(TestSupport::ReadFile(File("store.dat.bad")), std::vector<unsigned char>(c.content.begin(), c.content.end()));
  }
}

TEST_F(PrefsTest, FailedSavesAreLoggedAndLeaveTheOldFile) {
  auto p = Preferences::GetPreferences("saved");
  p->SetInt("v", 1);
  p->Save();
  // The bytes holding v = 1; the changes below exist only in memory until a save succeeds.
  const auto before = TestSupport::ReadFile(File("saved.dat"));
  p->SetInt("v", 2);

  // The disk fills midway through the write, or the flush: a warning that begins "Disk Full".
  for (auto step : {Engine::Files::FaultPoint::Write, Engine::Files::FaultPoint::Flush}) {
    logs.clear();
    // The hook returns the errno to raise at a step, or 0 to let it go on.
    Engine::Files::SetFaultHookForTesting([step](Engine::Files::FaultPoint at, const fs::path&) { return at == step ? ENOSPC : 0; });
    p->Save();
    // Removed before the checks, because an ASSERT that fails returns from the test and would
    // leave the hook in place.
    Engine::Files::SetFaultHookForTesting(nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].type, Engine::LogType::Warning);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(logs[0].message.rfind("Disk Full", 0), 0u);
    EXPECT_EQ(TestSupport::ReadFile(File("saved.dat")), before);
  }

  // Any other I/O failure is an exception entry.
  logs.clear();
  Engine::Files::SetFaultHookForTesting([](Engine::Files::FaultPoint at, const fs::path&) {
    return at == Engine::Files::FaultPoint::Create ? EACCES : 0;
  });
  p->Save();
  Engine::Files::SetFaultHookForTesting(nullptr);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].type, Engine::LogType::Exception);
  EXPECT_EQ(TestSupport::ReadFile(File("saved.dat")), before);
  // The failed saves must also leave no temporary file beside the store.
  for (const auto& e : fs::directory_iterator(File("saved.dat").parent_path()))
    EXPECT_FALSE(Engine::Files::IsTemporaryName(e.path().filename().string())) << e.path();
  // The store still holds 2 after three failed saves, so a plain retry writes it.
  p->Save();
  EXPECT_EQ(Reopen("saved")->GetInt("v"), 2);
}

TEST_F(PrefsTest, EncryptorSizesAndStoreNames) {
  // With key and IV both 15 bytes long the IV message is expected, which fixes the order of the
  // two checks. A null message marks sizes that must work.
  struct Case {
    std::size_t key, iv;
    const char* message;
  } cases[] = {{16, 15, "The 'IV' must be 16byte!"}, {15, 15, "The 'IV' must be 16byte!"},
               {15, 16, "The 'Key' must be 16byte 24byte or 32byte!"}, {33, 16, "The 'Key' must be 16byte 24byte or 32byte!"},
               {16, 16, nullptr}, {24, 16, nullptr}, {32, 16, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.iv));
    try {
      DefaultEncryptor e(Bytes(c.key, 1), Bytes(c.iv, 2));
      // Reached only when the constructor did not throw, so a case that expects a message fails
      // here.
      EXPECT_EQ(c.message, nullptr);
      EXPECT_EQ(e.Decode(e.Encode(Engine::Crypto::ToBytes("round trip"))), Engine::Crypto::ToBytes("round trip"));
    } catch (const Engine::ArgumentException& e) {
      ASSERT_NE(c.message, nullptr);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Store names follow the one path rule, and each part must fit in a file name with ".dat" (255
  // bytes), or every save of the store would fail.
  const std::string longest(251, 'n'), chinese = std::string(83, 'x') + [] {
    std::string s;
    for (int i = 0; i < 56; ++i) s += "中";  // 83 + 168 = 251 bytes
    return s;
  }();
  // The single zero character is built with a count because a literal would end at it and give an
  // empty name. The 256-byte folder shows that folder parts have a limit of their own.
  for (const std::string& name : {std::string("../escape"), std::string("a/../../b"), std::string("/abs"),
                                  std::string("a//b"), std::string("a\\b"), std::string("./a"), std::string(""),
                                  std::string("a:b"), std::string("tab\tname"), std::string(1, '\0'),
                                  longest + "x", "folder/" + longest + "x", std::string(256, 'f') + "/x",
                                  chinese + "x"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Preferences::GetPreferences(name), Engine::ArgumentException);
  }
  // "../escape" resolved from SaveData would have landed here.
  EXPECT_FALSE(fs::exists(dir.Path() / "escape.dat"));
  for (const std::string& name : {longest, "folder/" + longest, chinese, std::string("_CACHE_/_CACHE_")}) {
    SCOPED_TRACE(name.size());
    auto p = Preferences::GetPreferences(name);
    p->SetString("k", std::string("v"));
    logs.clear();
    p->Save();
    EXPECT_TRUE(logs.empty()) << logs[0].message;
    EXPECT_EQ(Reopen(name)->GetString("k"), "v");
  }
}

// A writer killed at any instant of a save leaves the old file or the new one, never a damaged one,
// and the next process that saves into the folder removes what the dead writer left.
TEST_F(PrefsTest, KilledSavesLeaveOldOrNewAndNoTemporaryAfterTheNextSave) {
  // The parent saves a complete file first, so even a child killed before its first save leaves
  // something valid to load.
  auto p = Preferences::GetPreferences("_CACHE_/_CACHE_");
  p->SetString("v", std::string(50000, 'a'));
  p->Save();
  for (int round = 0; round < 20; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child loops until it is killed and so cannot fall through into the rest of the test.
    if (child == 0) {
      for (int i = 0;; ++i) {
        // Each value is a run of one letter, 50000 to 56000 long, alternating between a and b. A
        // mixture of two saves would therefore contain both letters, and a cut one would be too
        // short or fail to load.
        p->SetString("v", std::string(50000 + i % 7 * 1000, static_cast<char>('a' + i % 2)));
        p->Save();
      }
    }
    ::usleep(2000 + 1500 * (round % 4));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    logs.clear();
    // Loads in the parent, which does not save here, so the dead writer's leftovers stay for the
    // last child.
    std::string v = Reopen("_CACHE_/_CACHE_")->GetString("v");
    EXPECT_TRUE(logs.empty()) << logs[0].message;
    EXPECT_TRUE(v.size() >= 50000 && v.find_first_not_of(v[0]) == std::string::npos) << v.size();
  }
  pid_t next = ::fork();
  ASSERT_GE(next, 0);
  if (next == 0) {
    Reopen("_CACHE_/_CACHE_")->Save();
    // Leaves without running destructors or exit handlers, so the child does not tear down what it
    // inherited from the parent.
    std::_Exit(0);
  }
  ::waitpid(next, nullptr, 0);
  for (const auto& e : fs::directory_iterator(File("_CACHE_")))
    EXPECT_FALSE(Engine::Files::IsTemporaryName(e.path().filename().string())) << e.path();
}

TEST_F(PrefsTest, PlayerPrefsKindKeepsItsKeysAndCipher) {
  Engine::PlayerPrefs::SetFolder(dir.Str());
  auto factory = std::make_shared<PlayerPrefsPreferencesFactory>();
  Preferences::Register(factory);
  auto p = Preferences::GetPreferences("kv");
  p->SetInt("MusicVolume", 7);
  p->SetString("name", std::string("中文"));
  p->SetArray<std::string>("list", {"a", "b"});
  // The key list is kept in plain text, in the order in which the keys were set.
  EXPECT_EQ(Engine::PlayerPrefs::GetString("kv._KEYS_"), "MusicVolume,name,list");
  // A value is stored as Base64 text around the encrypted bytes, because player preferences hold
  // strings.
  Bytes cipher = Engine::Crypto::Base64::Decode(Engine::PlayerPrefs::GetString("kv.name"));
  EXPECT_EQ(Engine::Crypto::ToText(DefaultEncryptor().Decode(cipher)), "中文");
  p->Remove("name");
  EXPECT_EQ(Engine::PlayerPrefs::GetString("kv._KEYS_"), "MusicVolume,list");
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("kv.name"));
  p->Save();

  Engine::PlayerPrefs::ResetForTests();
  // The folder has to be given again after the reset, so that the saved values are read from the
  // same place.
  Engine::PlayerPrefs::SetFolder(dir.Str());
  auto q = Reopen("kv");  // the registered factory went with the reset; register it again
  Preferences::ResetForTests();
  Preferences::Register(factory);
  q = Preferences::GetPreferences("kv");
  EXPECT_EQ(q->GetInt("MusicVolume"), 7);
  EXPECT_EQ(q->GetArray<std::string>("list"), (std::vector<std::string>{"a", "b"}));
  // Delete must remove the key list together with the values it names.
  q->Delete();
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("kv._KEYS_"));
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("kv.MusicVolume"));

  // The key list is joined by "," without an escape: a key holding one would come back as two keys
  // and survive RemoveAll, so it is refused and nothing is written.
  auto r = Preferences::GetPreferences("commas");
  // The key is checked before the store touches its list, so neither the value nor a _KEYS_ entry
  // may appear.
  EXPECT_THROW(r->SetString("a,b", std::string("x")), Engine::ArgumentException);
  EXPECT_THROW(r->SetArray<std::string>(",", {"x"}), Engine::ArgumentException);
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("commas.a,b"));
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("commas._KEYS_"));
  r->SetString("a", std::string("x"));
  r->RemoveAll();
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("commas.a"));
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("commas._KEYS_"));

  // A factory registered after a store was cached leaves that store as it is.
  auto cached = Preferences::GetPreferences("kv");
  Preferences::Register(std::make_shared<BinaryFilePreferencesFactory>());
  EXPECT_EQ(Preferences::GetPreferences("kv"), cached);
  // A store that was not yet open gets the newly registered factory.
  EXPECT_NE(dynamic_cast<BinaryFilePreferences*>(Preferences::GetPreferences("other").get()), nullptr);
}

TEST_F(PrefsTest, CipherSettingsComeFromTheDataFolderAndAreNeverLogged) {
  // The key is 32 bytes and the IV 16, both accepted sizes, and they differ from the built-in pair
  // so that a fallback would be noticed.
  const std::string key = "0123456789abcdefGHIJKLMNOPQRSTUV", iv = "ivivivivivivivi!";
  TestSupport::WriteFile(dir.Path() / "security.properties",
                         "# cipher settings\nprefs.aesKey=" + key + "\nprefs.aesIV = " + iv + "\nscript.xxteaKey=k2\n");
  // Loaded before the store is opened, so the store is created with these settings.
  EXPECT_TRUE(SecuritySettings::LoadFrom(dir.Str()));
  auto p = Preferences::GetPreferences("secret");
  p->SetString("a", std::string("b"));
  p->Save();
  // Decrypting with the literals from the file, not through the store's own encryptor, proves that
  // the settings were really used. The spaces around = in the IV line must have been trimmed for
  // this to work.
  EXPECT_EQ(ParseBlock(Decrypt(File("secret.dat"), key, iv)), (std::vector<std::pair<std::string, std::string>>{{"a", "b"}}));
  EXPECT_EQ(Lumeko::Framework::Base::Security::Cryptography::XxteaCryptograph::DefaultKey(), "k2");

  // The key is 12 bytes and the IV 4, so both are refused, and each gets an error entry that names
  // the setting but not its value.
  TestSupport::WriteFile(dir.Path() / "security.properties", std::string("prefs.aesKey=short-secret\nprefs.aesIV=tiny\n"));
  EXPECT_FALSE(SecuritySettings::LoadFrom(dir.Str()));
  EXPECT_EQ(Count(Engine::LogType::Error, "prefs.aesKey"), 1);
  EXPECT_EQ(Count(Engine::LogType::Error, "prefs.aesIV"), 1);
  EXPECT_EQ(Count(Engine::LogType::Error, "short-secret"), 0);
  // A failed load leaves the earlier key in force instead of falling back to the built-in one.
  EXPECT_EQ(DefaultEncryptor::DEFAULT_KEY(), Engine::Crypto::ToBytes(key));

  SecuritySettings::ResetForTests();
  fs::remove(dir.Path() / "security.properties");
  // A missing settings file counts as success, and the built-in key applies.
  EXPECT_TRUE(SecuritySettings::LoadFrom(dir.Str()));
  EXPECT_EQ(DefaultEncryptor::DEFAULT_KEY(), Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInKey));
}
