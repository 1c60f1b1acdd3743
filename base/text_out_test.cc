#include "base/text_out.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

// The C++ library's to_chars rounds as printf does, from the exact binary
// value: the field writer must give its digits for every double, from the
// smallest to the largest, and for the quotients that the report divides.
TEST(TextOutTest, FixedPointAgreesWithToCharsOnEveryKindOfDouble) {
  std::mt19937_64 random(17);
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                1.5,
                                2.5,
                                -2.5,
                                0.0005,
                                0.00015,
                                1e-300,
                                5e-324,
                                1e22,
                                1e300,
                                1.7976931348623157e308,
                                9007199254740993.0,
                                18446744073709551616.0};
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (i % 10 == 0 && std::isfinite(value)) values.push_back(value);
    // Counts over days, and shares as the report rounds them to float.
    std::int64_t a = static_cast<std::int64_t>(random() % 100000000);
    std::int64_t b = 1 + static_cast<std::int64_t>(random() % 40000);
    values.push_back(static_cast<double>(a) / static_cast<double>(b));
    values.push_back(static_cast<float>(static_cast<double>(a % (b + 1)) / b * 100.0));
    // Halves of the last place kept, which must round to even.
    values.push_back(static_cast<double>(a) / 16.0 / (i % 4 == 0 ? 1 : 1000));
  }
  for (double value : values) {
    for (int decimals : {0, 3, 4, 9}) {
      char digits[400];
      std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value,
                                                  std::chars_format::fixed, decimals);
      std::string expected(digits, result.ptr);
      ASSERT_EQ(expected,
                written([&](TextOut& out) { put_fixed(out, value, 0, decimals); }))
          << std::hexfloat << value << " with " << decimals << " decimals";
    }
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

TEST(TextOutTest, FieldsAtTheBufferEndArriveWhole) {
  // Each field begun at every place from well before the buffer's end to just
  // past it: written into the buffer at once, or in parts around a flush.
  // The empty views have no data at all (the sanitizer build holds a copy from
  // none to be a fault).
  const std::string fields = "   -1234-005ab      2.5xyz     0  \r\n";
  for (std::size_t before = kOutBufferBytes - 48; before <= kOutBufferBytes + 1;
       ++before) {
    const std::string filler(before, '.');
    std::string got = written([&](TextOut& out) {
      put(out, filler);
      put_int(out, -1234, 8);
      put_int_zero_filled(out, -5, 4);
      put_text_left(out, "ab", 5);
      put_fixed(out, 2.5, 6, 1);
      put(out, "xyz");
      put_int(out, 0, 6);
      put(out, std::string_view());
      put_text_left(out, std::string_view(), 2);
      put_line_end(out);
    });
    ASSERT_EQ(filler + fields, got) << before << " bytes before";
  }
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
