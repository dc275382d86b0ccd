#include "Platform/Symbolizer/StackSymbolizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Log/Debug.h"

namespace Engine {
namespace {

class StackSymbolizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetFrameNamer(&StackSymbolizer::Describe);
    Debug::SetSink([this](const LogEntry& e) { sunk.push_back(e); });
  }
  void TearDown() override {
    Debug::SetSink({});
    Debug::SetFrameNamer(nullptr);
  }
  std::vector<LogEntry> sunk;
  std::vector<LogEntry> Sunk() const { return sunk; }  // logged on this thread only
};

// Not inlined, so it is a frame of its own in the trace.
[[gnu::noinline]] void LogFromANamedFunction() {
  Debug::LogError("named");
  asm volatile("");  // keeps the call from becoming a tail jump
}

TEST_F(StackSymbolizerTest, ErrorTracesNameFunctionFileAndLine) {
  if (!StackSymbolizer::Enabled()) GTEST_SKIP() << "the sanitizer build keeps raw frames";
  LogFromANamedFunction();
  auto sunk = Sunk();
  ASSERT_EQ(sunk.size(), 1u);
  const std::string& trace = sunk[0].stackTrace;
  // The frame that logged, by name and by this file's line of the call; no raw "[0x...]" address.
  std::size_t at = trace.find("LogFromANamedFunction");
  ASSERT_NE(at, std::string::npos) << trace;
  std::size_t begin = trace.rfind('\n', at), end = trace.find('\n', at);
  std::string frame = trace.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? end : end - begin - 1);
  EXPECT_NE(frame.find("StackSymbolizerTest.cpp:"), std::string::npos) << trace;
  EXPECT_EQ(frame.find("[0x"), std::string::npos) << trace;
  EXPECT_NE(trace.find("ErrorTracesNameFunctionFileAndLine"), std::string::npos) << trace;
}

}  // namespace
}  // namespace Engine
