/*
 * Loads zlib at run time through a lazily opened library and checks the table of function pointers
 * that results. The first Get() opens the library and runs the binder given at construction; later
 * calls return the same table. A failed load, a missing symbol or a binder that reports failure
 * gives a null table, with the reason in Error().
 */
#include "Platform/SharedLibrary/SharedLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using Engine::LazyLibrary;
using Engine::SharedLibrary;

// One list of names drives both the struct's fields and the binder, so the two cannot drift apart.
// The bind macro is passed just the function name, so each lambda has to call its parameters l and
// a.
#define ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
struct ZlibApi {
  ZLIB_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

// zlib is a real system library here; the test binary does not link it.
TEST(SharedLibraryTest, BindsATableAndCallsThroughIt) {
  LazyLibrary<ZlibApi> z("libz.so.1", [](SharedLibrary& l, ZlibApi& a) { ZLIB_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  const ZlibApi* api = z.Get();
  ASSERT_NE(api, nullptr) << z.Error();
  EXPECT_EQ(api, z.Get());
  EXPECT_EQ(std::strncmp(api->zlibVersion(), "1.", 2), 0);
  const unsigned char text[] = "123456789";
  // This is the standard CRC-32 check value for the nine digits; the length of 9 leaves out the
  // terminating zero.
  EXPECT_EQ(api->crc32(0, text, 9), 0xCBF43926u);
  EXPECT_TRUE(z.Error().empty());
}

// A header may rename a function by macro (as PCRE2 and libmpg123 do); the table binds the renamed symbol.
#define lumeko_checksum crc32
#define RENAMED_FUNCTIONS(X) X(lumeko_checksum)
struct RenamedApi {
  RENAMED_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

TEST(SharedLibraryTest, BindsTheSymbolAMacroRenamesTo) {
  LazyLibrary<RenamedApi> z("libz.so.1", [](SharedLibrary& l, RenamedApi& a) { RENAMED_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  const RenamedApi* api = z.Get();
  ASSERT_NE(api, nullptr) << z.Error();
  const unsigned char text[] = "123456789";
  // The preprocessor rewrites this member name too, so the field read here is really crc32.
  EXPECT_EQ(api->lumeko_checksum(0, text, 9), 0xCBF43926u);
}

TEST(SharedLibraryTest, FailuresLeaveNoTableAndSayWhy) {
  struct Case {
    const char* soname;
    const char* symbol;
    const char* error;
  } cases[] = {
      {"liblumeko-absent.so.9", "zlibVersion", "could not load liblumeko-absent.so.9"},
      {"libz.so.1", "lumeko_absent_symbol", "libz.so.1 lacks lumeko_absent_symbol"},
  };
  for (const Case& c : cases) {
    struct Api {
      const char* (*fn)() = nullptr;
    };
    // Binding by a run-time string lets one table type serve both the absent library and the
    // absent symbol.
    LazyLibrary<Api> lib(c.soname, [&](SharedLibrary& l, Api& a) { l.Bind(a.fn, c.symbol); });
    EXPECT_EQ(lib.Get(), nullptr) << c.soname;
    EXPECT_NE(lib.Error().find(c.error), std::string::npos) << lib.Error();
  }
}

TEST(SharedLibraryTest, AnInitialiserCanFailTheTable) {
  LazyLibrary<ZlibApi> z("libz.so.1", [](SharedLibrary& l, ZlibApi& a) {
    // Every symbol binds first, so the explicit failure alone is what withholds the table.
    ZLIB_FUNCTIONS(LUMEKO_LIBRARY_BIND)
    l.Fail("did not initialise");
  });
  EXPECT_EQ(z.Get(), nullptr);
  EXPECT_EQ(z.Error(), "libz.so.1: did not initialise");
}

TEST(SharedLibraryTest, OpensOnceForConcurrentFirstCallers) {
  // A plain int is enough if the binder runs once; it is read after the threads have been joined.
  int binds = 0;
  LazyLibrary<ZlibApi> z("libz.so.1", [&](SharedLibrary& l, ZlibApi& a) {
    ++binds;
    ZLIB_FUNCTIONS(LUMEKO_LIBRARY_BIND)
  });
  // Sized up front, so no element moves while the threads write, each to its own slot.
  std::vector<const ZlibApi*> seen(8);
  std::vector<std::thread> threads;
  for (auto& s : seen) threads.emplace_back([&] { s = z.Get(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(binds, 1);
  for (const ZlibApi* s : seen) EXPECT_EQ(s, seen[0]);
}

}  // namespace
