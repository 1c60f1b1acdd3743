#include "scan/log_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/plain_reader.h"
#include "tests/random_log.h"

namespace bdtally {
namespace {

using Pieces = std::vector<std::string>;

Pieces pieces_of(LogReader& lines, std::vector<std::uint64_t>* ends = nullptr) {
  Pieces pieces;
  LogPiece piece;
  while (lines.read_log_line(piece)) {
    pieces.push_back(std::string(piece.text) + (piece.has_lf ? "\n" : ""));
    if (ends != nullptr) ends->push_back(lines.data_offset());
  }
  return pieces;
}

Pieces pieces_from_memory(const std::string& bytes) {
  auto lines = std::make_unique<LogReader>();
  lines->start(bytes, 'M');
  return pieces_of(*lines);
}

// A file of its own for every test process (WASI has no tmpfile).
std::string scratch_file_name() {
  static const std::string name =
      testing::TempDir() + "log_reader_test." + std::to_string(std::random_device()());
  return name;
}

Pieces pieces_from_file(const std::string& bytes) {
  const std::string name = scratch_file_name();
  std::FILE* file = std::fopen(name.c_str(), "w+b");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  auto lines = std::make_unique<LogReader>();
  lines->start(file, 'M');
  Pieces pieces = pieces_of(*lines);
  EXPECT_FALSE(lines->read_failed());
  std::fclose(file);
  std::remove(name.c_str());
  return pieces;
}

TEST(LogReaderTest, TextModeTranslation) {
  const struct {
    const char* name;
    std::string bytes;
    Pieces expected;
  } cases[] = {
      {"LF", "ab\ncd\n", {"ab\n", "cd\n"}},
      {"CR LF reads as LF", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
      {"CR inside a line vanishes", "a\rb\r\r\n", {"ab\n"}},
      {"last line without LF", "ab\ncd", {"ab\n", "cd"}},
      {"lone CR line is empty", "ab\n\r\r\ncd\n", {"ab\n", "\n", "cd\n"}},
      {"only CR bytes are no piece", "ab\n\r\r", {"ab\n"}},
      {"0x1A ends the data",
       "ab\ncd\x1A"
       "ef\n",
       {"ab\n", "cd"}},
      {"0x1A first",
       "\x1A"
       "ab\n",
       {}},
      {"empty", "", {}},
      {"zero byte is a byte", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
      {"198 bytes and LF", std::string(198, 'x') + "\n", {std::string(198, 'x') + "\n"}},
      {"199 bytes and LF", std::string(199, 'x') + "\n", {std::string(199, 'x'), "\n"}},
      {"199 bytes and CR LF",
       std::string(199, 'x') + "\r\n",
       {std::string(199, 'x'), "\n"}},
      {"CR bytes do not count towards 199",
       std::string(100, 'x') + std::string(10, '\r') + std::string(98, 'y') + "\n",
       {std::string(100, 'x') + std::string(98, 'y') + "\n"}},
      {"400 bytes",
       std::string(400, 'z') + "\n",
       {std::string(199, 'z'), std::string(199, 'z'), std::string(2, 'z') + "\n"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, pieces_from_memory(c.bytes)) << c.name;
    EXPECT_EQ(c.expected, pieces_from_file(c.bytes)) << c.name;
  }
}

// Random logs of short and long lines, stray CR bytes and the odd 0x1A, larger
// than several blocks so that pieces cross block boundaries.
TEST(LogReaderTest, MemoryAndFileAgreeWithTheRuleOnRandomLogs) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    while (bytes.size() < 3 * kBlockBytes + 1000) {
      int length = random() % 8 == 0 ? random() % 450 : random() % 80;
      for (int i = 0; i < length; ++i) {
        int kind = random() % 100;
        bytes += kind < 3 ? '\r' : static_cast<char>('a' + kind % 26);
      }
      bytes += random() % 2 ? "\r\n" : "\n";
    }
    if (round % 4 == 3) bytes[random() % bytes.size()] = kEndOfText;
    // The rule, written out the plain way: translate the whole text, then cut it.
    Pieces expected = plain::pieces(bytes);
    ASSERT_EQ(expected, pieces_from_memory(bytes)) << "round " << round;
    ASSERT_EQ(expected, pieces_from_file(bytes)) << "round " << round;
    // After each piece the reader stands where the plain cut ends it.
    std::vector<std::uint64_t> expected_ends;
    for (const plain::OffsetPiece& piece : plain::offset_pieces(bytes))
      expected_ends.push_back(piece.end);
    auto lines = std::make_unique<LogReader>();
    lines->start(bytes, 'M');
    std::vector<std::uint64_t> ends;
    pieces_of(*lines, &ends);
    ASSERT_EQ(expected_ends, ends) << "round " << round;
  }
}

// The 0x1A ends the data wherever it stands: at every place of the first
// words of a block and of one that ends a block, alone and behind another,
// from memory and from a file, and in data_bytes of every length around it.
TEST(LogReaderTest, TheFirst0x1AEndsTheDataWhereverItStands) {
  std::string text;
  for (int line = 0; text.size() < kBlockBytes + 300; ++line) {
    text += std::string(line % 70, static_cast<char>('a' + line % 26)) + "\r\n";
  }
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < 300; ++at) places.push_back(at);
  for (std::size_t at = kBlockBytes - 140; at < kBlockBytes + 140; ++at)
    places.push_back(at);
  for (std::size_t at : places) {
    std::string bytes = text;
    bytes[at] = kEndOfText;
    if (at % 3 == 0) bytes[at + 1 + at % 100] = kEndOfText;
    EXPECT_EQ(at, data_bytes(bytes)) << at;
    EXPECT_EQ(at, data_bytes(std::string_view(bytes).substr(0, at + 1 + at % 7))) << at;
    EXPECT_EQ(at % 64, data_bytes(std::string_view(bytes).substr(at - at % 64))) << at;
    const Pieces expected = plain::pieces(bytes);
    ASSERT_EQ(expected, pieces_from_memory(bytes)) << at;
    if (at % 5 == 0) {
      ASSERT_EQ(expected, pieces_from_file(bytes)) << at;
    }
  }
  for (std::size_t size = 0; size < 300; ++size) {
    EXPECT_EQ(size, data_bytes(std::string_view(text).substr(0, size))) << size;
  }
}

// Reads every piece, passing over pieces with skip_to_opening_piece first; keeps
// the pieces that begin with `c`.
Pieces pieces_beginning_with(const std::string& bytes, char c, bool skip) {
  auto lines = std::make_unique<LogReader>();
  lines->start(bytes, c);
  Pieces pieces;
  LogPiece piece;
  for (;;) {
    if (skip) lines->skip_to_opening_piece();
    if (!lines->read_log_line(piece)) break;
    if (!piece.text.empty() && piece.text[0] == c) {
      pieces.push_back(std::string(piece.text) + (piece.has_lf ? "\n" : ""));
    }
  }
  return pieces;
}

// Lines of every kind around the ones sought: long ones that are cut (and whose
// later pieces may begin with the byte), CR bytes before the byte, CR LF and
// lone CRs, lines that cross blocks, and an odd 0x1A; in some rounds lines so
// short that a window holds more line starts to look at than it lists.
TEST(LogReaderTest, SkippingPassesOverNoLineThatBeginsWithTheByte) {
  std::mt19937 random(11);
  const char* kinds[] = {"M", "Mx", "\rMx", "x", "\r", "", "\r\rM"};
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    while (bytes.size() < 3 * kBlockBytes + 1000) {
      bytes += kinds[random() % 7];
      int length = round % 5 == 4       ? random() % 3
                   : random() % 10 == 0 ? 150 + random() % 300
                                        : random() % 60;
      for (int i = 0; i < length; ++i) {
        int kind = random() % 200;
        bytes += kind < 2 ? '\r' : kind < 4 ? 'M' : static_cast<char>('a' + kind % 26);
      }
      bytes += random() % 3 ? "\r\n" : "\n";
    }
    if (round % 4 == 3) bytes[random() % bytes.size()] = kEndOfText;
    Pieces expected = pieces_beginning_with(bytes, 'M', false);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(expected, pieces_beginning_with(bytes, 'M', true)) << "round " << round;
  }
}

// The text offset is the plain count of the bytes other than CR before the
// reader's place, wherever it is asked: after pieces read or passed over, in
// logs whose lines end in LF, CR LF or CR alone, asked now and then so that it
// counts on across windows it was not asked in.
TEST(LogReaderTest, TheTextOffsetCountsTheBytesOtherThanCr) {
  std::mt19937 random(13);
  for (int round = 0; round < 12; ++round) {
    std::string bytes;
    for (char c : plain::random_log(random)) {
      if (c != '\n') {
        bytes += c;
        continue;
      }
      // Round 0 CR alone, round 1 LF alone, the others mixed.
      const int kind = round < 2 ? round : static_cast<int>(random() % 8) % 3;
      bytes += kind == 0 ? "\r" : kind == 1 ? "\n" : "\r\n";
    }
    std::vector<std::uint64_t> text_before(bytes.size() + 1, 0);
    for (std::size_t at = 0; at < bytes.size(); ++at)
      text_before[at + 1] = text_before[at] + (bytes[at] != '\r');
    auto lines = std::make_unique<LogReader>();
    LogPiece piece;
    // Piece by piece: the text of the plain pieces so far.
    lines->start(bytes, 'M');
    lines->keep_text_offset();
    std::uint64_t text = 0;
    for (const plain::OffsetPiece& expected : plain::offset_pieces(bytes)) {
      ASSERT_TRUE(lines->read_log_line(piece)) << "round " << round;
      text += expected.text.size();
      ASSERT_EQ(text, lines->text_offset())
          << "round " << round << ", at " << expected.end;
    }
    // Pieces passed over and read, asked now and then.
    lines->start(bytes, 'M');
    lines->keep_text_offset();
    int asked = 0;
    for (;;) {
      if (random() % 2 == 0) lines->skip_to_opening_piece();
      const bool more = lines->read_log_line(piece);
      if (more && random() % 4 != 0) continue;
      ++asked;
      ASSERT_EQ(text_before[lines->data_offset()], lines->text_offset())
          << "round " << round << ", at " << lines->data_offset();
      if (!more) break;
    }
    // A log of CR alone is one line, mostly passed over.
    if (round != 0) {
      ASSERT_GT(asked, 10) << "round " << round;
    }
  }
}

// A source of blocks that fails partway: what it gave before still reads, then
// the data ends.
TEST(LogReaderTest, ASourceThatFailsEndsTheDataWhereItFailed) {
  struct Failing {
    std::string bytes;
    std::size_t given = 0;
    std::size_t fail_at;
  };
  std::string bytes;
  for (int line = 0; bytes.size() < 3 * kBlockBytes; ++line) {
    bytes += std::string(line % 300, 'a' + line % 26) + "\r\n";
  }
  for (std::size_t fail_at : {std::size_t{0}, kBlockBytes, kBlockBytes + 1000}) {
    Failing state = {bytes, 0, fail_at};
    BlockSource source = {[](void* s, char* buffer, bool& failed) {
                            Failing& f = *static_cast<Failing*>(s);
                            std::size_t size = kBlockBytes;
                            if (f.given + size > f.fail_at) {
                              size = f.fail_at - f.given;
                              failed = true;
                            }
                            f.bytes.copy(buffer, size, f.given);
                            f.given += size;
                            return size;
                          },
                          &state};
    auto lines = std::make_unique<LogReader>();
    lines->start(source, 'M');
    EXPECT_EQ(plain::pieces(bytes.substr(0, fail_at)), pieces_of(*lines)) << fail_at;
    EXPECT_TRUE(lines->read_failed()) << fail_at;
  }
}

TEST(LogReaderTest, ReadErrorEndsTheData) {
#ifdef __linux__
  // /proc/self/mem opens, but reading its first page fails.
  std::FILE* file = std::fopen("/proc/self/mem", "rb");
  ASSERT_NE(nullptr, file);
  auto lines = std::make_unique<LogReader>();
  lines->start(file, 'M');
  EXPECT_EQ(Pieces{}, pieces_of(*lines));
  EXPECT_TRUE(lines->read_failed());
  std::fclose(file);
#else
  GTEST_SKIP() << "needs /proc/self/mem";
#endif
}

}  // namespace
}  // namespace bdtally
