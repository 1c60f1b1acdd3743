#include "report/text_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace bdtally {
namespace {

template <typename Write>
std::string written(Write write) {
  std::string bytes;
  auto out = std::make_unique<TextOut>();
  start_writing(*out, &bytes);
  write(*out);
  flush(*out);
  return bytes;
}

TEST(TextOutTest, IntegerFields) {
  const struct {
    std::int64_t value;
    int width;
    const char* right;  // %Nd
    const char* zeros;  // %0Nd
  } cases[] = {
      {100, 4, " 100", "0100"},
      {10000, 4, "10000", "10000"},
      {0, 4, "   0", "0000"},
      {-1, 5, "   -1", "-0001"},
      {5, 2, " 5", "05"},
      {97, 2, "97", "97"},
      {255, 2, "255", "255"},
      {-32768, 6, "-32768", "-32768"},
      {40000, 6, " 40000", "040000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.right, written([&](TextOut& out) { put_int(out, c.value, c.width); }))
        << c.value;
    EXPECT_EQ(c.zeros,
              written([&](TextOut& out) { put_int_zero_filled(out, c.value, c.width); }))
        << c.value;
  }
}

TEST(TextOutTest, TextFieldsCountBytesAndKeepZeroBytes) {
  const struct {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {"abc", 8, "abc     "},
      {"abcdefghij", 8, "abcdefghij"},
      {"", 8, "        "},
      {"\x8E\x52\x93\x63", 8, "\x8E\x52\x93\x63    "},
      {std::string("a\0b", 3), 5, std::string("a\0b  ", 5)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected,
              written([&](TextOut& out) { put_text_left(out, c.text, c.width); }));
  }
}

TEST(TextOutTest, FixedPointRoundsHalfToEvenOnTheExactValue) {
  const struct {
    double value;
    int width;
    int decimals;
    const char* expected;
  } cases[] = {
      {12.5, 3, 0, " 12"},
      {37.5, 3, 0, " 38"},
      {0.5, 3, 0, "  0"},
      {100.0, 3, 0, "100"},
      {100.0f / 3, 3, 0, " 33"},
      {0.0625, 7, 3, "  0.062"},
      {7.0 / 16, 7, 3, "  0.438"},
      {1.0 / 3, 7, 3, "  0.333"},
      {8.0 / 10, 7, 3, "  0.800"},
      {1.0, 9, 4, "   1.0000"},
      {1.0 / 32, 9, 4, "   0.0312"},
      {12345.678, 7, 3, "12345.678"},
      {0.0, 9, 4, "   0.0000"},
      {2.675, 7, 2, "   2.67"},  // 2.675 is just below in binary
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, written([&](TextOut& out) {
                put_fixed(out, c.value, c.width, c.decimals);
              }))
        << c.value;
  }
}

TEST(TextOutTest, LineEndsAreCrLfAndLongOutputArrivesWhole) {
  std::string expected;
  std::string got = written([&](TextOut& out) {
    for (int i = 0; i < 5000; ++i) {
      put(out, "line");
      put_line_end(out);
      expected += "line\r\n";
    }
  });
  EXPECT_EQ(expected, got);
}

TEST(TextOutTest, FailedWriteIsRemembered) {
#ifdef __linux__
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(nullptr, full);
  auto out = std::make_unique<TextOut>();
  start_writing(*out, full);
  put(*out, "lost");
  EXPECT_FALSE(out->failed());
  flush(*out);
  EXPECT_TRUE(out->failed());
  std::fclose(full);
#else
  GTEST_SKIP() << "needs /dev/full";
#endif
}

}  // namespace
}  // namespace bdtally
