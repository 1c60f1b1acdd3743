#include "scan/byte_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace bdtally {
namespace {

// Lines this long before their LF are long, as the reader asks.
constexpr std::size_t kLongLine = 199;

// The marks the plain way, a byte at a time, from what each bit means.
std::vector<WordMarks> plain_marks(const std::string& bytes, char opener,
                                   std::size_t& last_line) {
  const std::size_t end = bytes.size();
  last_line = 0;
  std::vector<WordMarks> words(end / 64 + 1, WordMarks{0, 0, 0});
  for (std::size_t i = 0; i < end; ++i) {
    std::uint64_t bit = std::uint64_t{1} << (i % 64);
    WordMarks& m = words[i / 64];
    char c = bytes[i];
    if (c == kLf) m.lf |= bit;
    if (c == kLf || c == kCr) m.ends |= bit;
    bool line_start = i == 0 || bytes[i - 1] == kLf;
    if (!line_start) continue;
    last_line = i;
    bool hiding_cr = c == kCr && (i % 64 == 63 || i + 1 == end || bytes[i + 1] != kLf);
    std::size_t lf = bytes.find(kLf, i);
    bool long_line = lf < end && lf - i >= kLongLine;
    if (c == opener || hiding_cr || long_line) m.look_at |= bit;
  }
  if (end > 0 && bytes[end - 1] == kLf) last_line = end;
  return words;
}

// Every way of marking that this processor runs, one after the other, and the
// best one chosen again at the end.
template <typename Check>
void for_every_variant(Check check) {
  const std::string best = marking_variant();
  for (int i = 0; const char* variant = runnable_marking_variant(i); ++i) {
    ASSERT_TRUE(use_marking_variant(variant));
    SCOPED_TRACE(variant);
    check();
  }
  use_marking_variant(best);
}

void expect_marks_as_plain(const std::string& bytes, char opener,
                           const std::string& name) {
  std::size_t want_last_line;
  std::vector<WordMarks> expected = plain_marks(bytes, opener, want_last_line);
  // Words past the end stay as they were.
  const WordMarks kUntouched = {0x5555, 0x6666, 0x7777};
  std::vector<WordMarks> got(bytes.size() / 64 + 2, kUntouched);
  const MarkedBytes marked =
      mark_bytes(bytes.data(), bytes.size(), opener, kLongLine, got.data());
  SCOPED_TRACE(marking_variant());
  ASSERT_EQ(want_last_line, marked.last_line) << name;
  ASSERT_EQ(bytes.find(kEndOfText) != std::string::npos, marked.has_end_of_text) << name;
  for (std::size_t w = 0; w < got.size(); ++w) {
    const WordMarks& want = w < expected.size() ? expected[w] : kUntouched;
    ASSERT_EQ(want.lf, got[w].lf) << name << ", word " << w;
    ASSERT_EQ(want.ends, got[w].ends) << name << ", word " << w;
    ASSERT_EQ(want.look_at, got[w].look_at) << name << ", word " << w;
  }
}

TEST(ByteMarksTest, SmallCases) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"opener at the start", "Mab\nMc\n"},
      {"opener inside a line", "aMb\n"},
      {"CR LF is no hiding CR", "\r\nM\r\n"},
      {"a lone CR at a line start", "\rMx\n\r\rM\n"},
      {"0x1A is a byte like any other here, and told of", "M\n\x1AM\n"},
      {"a word and a byte", std::string(63, 'x') + "\nM"},
      {"CR at the end of a word", std::string(62, 'x') + "\n\r\nM"},
      {"lines of 198, 199 and 300 bytes", std::string(198, 'a') + "\n" +
                                              std::string(199, 'b') + "\n" +
                                              std::string(300, 'c') + "\n"},
      {"a long last line without LF", "x\n" + std::string(300, 'c')},
  };
  for_every_variant([&] {
    for (const auto& c : cases) expect_marks_as_plain(c.bytes, 'M', c.name);
  });
}

void marks_random_blocks_as_plain();

// Blocks of every length around whole words, dense in line ends, CRs and the
// opener.
TEST(ByteMarksTest, AgreesWithTheByteLoopOnRandomBlocks) {
  for_every_variant([] { marks_random_blocks_as_plain(); });
}

void marks_random_blocks_as_plain() {
  std::mt19937 random(13);
  const char kBytes[] = {'\n', '\r', 'M', 'a', ' ', '\0', '\x8E', '\xFF'};
  for (int round = 0; round < 400; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 700), 'a');
    // Dense line ends in some rounds, lines long enough to be cut in others.
    std::size_t kinds = round % 2 ? sizeof kBytes : 64;
    for (char& c : bytes) {
      std::size_t kind = random() % kinds;
      c = kind < sizeof kBytes ? kBytes[kind] : 'a';
    }
    // A 0x1A anywhere in some rounds: the marking tells of it.
    if (round % 5 == 0 && !bytes.empty()) bytes[random() % bytes.size()] = kEndOfText;
    expect_marks_as_plain(bytes, 'M', "round " + std::to_string(round));
  }
  std::string block(64 * 1024, 'x');
  for (std::size_t i = 0; i < block.size(); i += 1 + random() % 90)
    block[i] = kBytes[random() % 3];
  expect_marks_as_plain(block, 'M', "a whole block");
}

// count_bits and select_bit against a bit at a time, on words dense and sparse
// in set bits, for every set bit.
TEST(ByteMarksTest, CountsAndSelectsBitsAsALoopDoes) {
  std::mt19937_64 random(17);
  std::vector<std::uint64_t> words = {0,
                                      1,
                                      ~std::uint64_t{0},
                                      std::uint64_t{1} << 63,
                                      0x8000000000000001u,
                                      0x00FF00FF00FF00FFu};
  for (int i = 0; i < 3000; ++i) {
    std::uint64_t word = random();
    if (i % 3 == 1) word &= random() & random();  // sparse
    if (i % 3 == 2) word |= random() | random();  // dense
    words.push_back(word);
  }
  for (const std::uint64_t word : words) {
    int count = 0;
    for (int at = 0; at < 64; ++at) {
      if ((word >> at & 1) == 0) continue;
      ASSERT_EQ(at, select_bit(word, count)) << std::hex << word << " bit " << count;
      ++count;
    }
    ASSERT_EQ(count, count_bits(word)) << std::hex << word;
  }
}

TEST(ByteMarksTest, UsesTheBestWayTheProcessorRuns) {
  EXPECT_STREQ(runnable_marking_variant(0), marking_variant());
  std::vector<std::string> ways;
  for (int i = 0; const char* variant = runnable_marking_variant(i); ++i)
    ways.push_back(variant);
  // Plain bytes run everywhere, last; the build's own vectors just before them.
  ASSERT_FALSE(ways.empty());
  EXPECT_EQ("plain", ways.back());
#if defined(BDTALLY_NO_SIMD)
  EXPECT_EQ(1u, ways.size());
#elif defined(__x86_64__)
  ASSERT_GE(ways.size(), 2u);
  EXPECT_EQ("sse2", ways[ways.size() - 2]);
#elif defined(__wasm_simd128__)
  EXPECT_EQ((std::vector<std::string>{"wasm-simd128", "plain"}), ways);
#endif
  EXPECT_FALSE(use_marking_variant("mmx"));
}

}  // namespace
}  // namespace bdtally
