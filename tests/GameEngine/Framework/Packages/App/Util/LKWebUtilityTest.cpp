// URL form encoding against a table of reserved and non-ASCII characters; filtering and transforming
// enumerators.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Packages/App/Util/FilterEnumerator.h"
#include "GameEngine/Framework/Packages/App/Util/LKWebUtility.h"
#include "GameEngine/Framework/Packages/App/Util/TransformEnumerator.h"

namespace {

using namespace Lumeko::App::Util;

// Pins the exact output of the form encoder for text and byte ranges, and the stepping rules of
// the filtering and transforming enumerators. The encoder tests compare literal results and the
// exception type for each bad argument. The enumerator tests wrap small vectors and use a source
// that counts its resets, which shows when a wrapper passes Reset or Dispose on to it.
TEST(LKWebUtility, EncodesReservedAndNonAsciiCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a b", "a+b"},
      {"&=?/#%+:;,@$", "%26%3D%3F%2F%23%25%2B%3A%3B%2C%40%24"},
      {"~'\"<>[]{}|\\^`", "%7E%27%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60"},
      {"\xc3\xa9", "%C3%A9"},
      {"\xe4\xb8\xad\xf0\x9f\x98\x80", "%E4%B8%AD%F0%9F%98%80"},
      {"AZaz09-_.!*()", "AZaz09-_.!*()"},
      {"\n\x7f", "%0A%7F"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LKWebUtility::UrlEncode(std::string_view(c.in)), c.out) << c.in;
  // The cast selects the pointer overload; a null string gives no value rather than an empty text.
  EXPECT_EQ(LKWebUtility::UrlEncode(static_cast<const std::string*>(nullptr)), std::nullopt);
}

TEST(LKWebUtility, ByteRangesAndTheirChecks) {
  std::vector<std::uint8_t> bytes{'x', 'a', ' ', 0xFF, 'y'};
  // Offset 1 and count 3 pick 'a', the space and 0xFF. Three bytes become five, and 0xFF is
  // escaped as it is although it is not valid UTF-8.
  EXPECT_EQ(LKWebUtility::UrlEncodeToBytes(&bytes, 1, 3), (std::vector<std::uint8_t>{'a', '+', '%', 'F', 'F'}));
  // Nothing to escape: a new array with just the range.
  EXPECT_EQ(LKWebUtility::UrlEncodeToBytes(&bytes, 0, 2), (std::vector<std::uint8_t>{'x', 'a'}));
  // A null array is accepted only together with a count of zero.
  EXPECT_TRUE(LKWebUtility::UrlEncodeToBytes(nullptr, 0, 0).empty());
  EXPECT_THROW(LKWebUtility::UrlEncodeToBytes(nullptr, 0, 1), std::invalid_argument);
  EXPECT_THROW(LKWebUtility::UrlEncodeToBytes(&bytes, -1, 1), std::out_of_range);
  // Offset 3 alone is valid for five bytes, but 3 + 3 = 6 runs past the end.
  EXPECT_THROW(LKWebUtility::UrlEncodeToBytes(&bytes, 3, 3), std::out_of_range);
  EXPECT_THROW(LKWebUtility::UrlEncodeToBytes(&bytes, 0, -1), std::out_of_range);
}

// A source that counts resets.
struct Counting : VectorEnumerator<int> {
  using VectorEnumerator::VectorEnumerator;
  int resets = 0;
  void Reset() override {
    ++resets;
    VectorEnumerator::Reset();
  }
};

TEST(Enumerators, FilterTransformResetAndDispose) {
  auto src = std::make_shared<Counting>(std::vector<int>{1, 2, 3, 4});
  FilterEnumerator<int> even(src, [](const int& v) { return v % 2 == 0; });
  std::vector<int> seen;
  while (even.MoveNext()) seen.push_back(even.Current());
  EXPECT_EQ(seen, (std::vector<int>{2, 4}));
  EXPECT_EQ(even.Current(), 4);  // the last item stays after the end
  // Resetting the filter has to rewind the source too, or the next match could not be 2 again.
  even.Reset();
  ASSERT_TRUE(even.MoveNext());
  EXPECT_EQ(even.Current(), 2);

  FilterEnumerator<int> none(std::make_shared<VectorEnumerator<int>>(std::vector<int>{1, 3}), [](const int&) { return false; });
  EXPECT_FALSE(none.MoveNext());

  TransformEnumerator<int, std::string> text(std::make_shared<VectorEnumerator<int>>(std::vector<int>{}),
                                             [](const int& v) { return std::to_string(v); });
  EXPECT_FALSE(text.MoveNext());
  EXPECT_FALSE(text.HasCurrent());

  auto src2 = std::make_shared<Counting>(std::vector<int>{5, 6});
  TransformEnumerator<int, int> twice(src2, [](const int& v) {
    // Throws on the second item, after 5 has been converted to 10.
    if (v == 6) throw std::runtime_error("bad item");
    return v * 2;
  });
  ASSERT_TRUE(twice.MoveNext());
  EXPECT_EQ(twice.Current(), 10);
  EXPECT_THROW(twice.MoveNext(), std::runtime_error);
  EXPECT_EQ(twice.Current(), 10);  // a failing converter leaves Current as it was
  twice.Dispose();
  twice.Dispose();
  // The test holds its own share of the source, so the counter can still be read after the wrapper
  // is disposed.
  EXPECT_EQ(src2->resets, 1);  // disposing twice resets the source once
  EXPECT_THROW(twice.MoveNext(), Engine::Reflection::NullReferenceError);
}

}  // namespace
