// Reads a board log as text, the tool's own way on every platform: every CR byte
// is dropped, the first 0x1A byte ends the data, and lines come in pieces of at
// most 199 bytes. The log is read in large blocks through one fixed buffer, and
// the pieces that cannot open a header block are passed over in the block's
// marks, without being cut out one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "scan/byte_marks.h"

namespace bdtally {

// The two rules of the reading, stated here once. The fast paths below each
// apply one of them in their own way, for speed, and say which at the place;
// LogReaderTest.MemoryAndFileAgreeWithTheRuleOnRandomLogs and the header
// reader's tests against the plain reading (tests/plain_reader.h, which
// writes the rules out the plain way) hold every one of them to the rules,
// for every way of marking.
//  - The CR rule: every CR byte is dropped wherever it stands, as a text-mode
//    read drops it; a CR is never part of a piece, nor counted in its room.
//  - The piece rule: a piece ends after its LF, or after its 199th byte
//    (kPieceBytes) other than CR, whichever comes first; a line of 199 bytes
//    or more before its LF is a long line, which may come in several pieces.

/// The log is read in blocks of this size, one synchronous read each.
inline constexpr std::size_t kBlockBytes = 256 * 1024;

/// A header block is tried in three line buffers of 200 bytes, each holding one
/// piece of a line and the zero byte that ends it: so a piece is at most 199
/// bytes, its LF counted, and the rest of a longer line comes as further
/// pieces, each a line of its own.
inline constexpr std::size_t kLineBufferBytes = 200;
inline constexpr std::size_t kPieceBytes = kLineBufferBytes - 1;
static_assert(kPieceBytes >= kShortestLongLine, "the marks find the long lines");

/// Every piece the reader hands out may be read this many bytes past its end:
/// it lies in the reader's own memory, which is padded for it (the way
/// simdjson pads its input), so that its fields can be read in whole vectors.
inline constexpr std::size_t kReadablePastEnd = 32;

/// The bytes of `block` that are data: those before its first 0x1A.
std::size_t data_bytes(std::string_view block);

/// One piece, its CR bytes dropped. Readable kReadablePastEnd bytes past its end.
struct LogPiece {
  std::string_view text;  // without the LF
  bool has_lf = false;    // the piece ends its line
};

/// The three lines of a header block being tried, as LogReader::read_block_line
/// gives them: valid until the next block's first line is asked for.
struct BlockLines {
  static constexpr int kLines = 3;
  LogPiece lines[kLines];
};

/// Where a log's blocks come from: a file, bytes held in memory, or anything
/// else that can fill a block. `next` reads the next block into `buffer`, which
/// holds kBlockBytes, and gives how many bytes it read. Fewer than kBlockBytes
/// make the last block. The data ends at the first 0x1A: a block that came in
/// parts is best cut before it as the parts arrive, so that no more is asked
/// for; in a whole block the reader finds it as it marks the bytes. `next`
/// sets `failed` when a read failed, which ends the data too.
struct BlockSource {
  std::size_t (*next)(void* state, char* buffer, bool& failed);
  void* state;
};

/// The blocks of `file`, which the caller opened in binary mode and closes. A
/// block that comes in parts ends early where a part brings a 0x1A: the data
/// ends there, and a pipe whose writer goes on after the mark is not waited
/// for.
BlockSource file_blocks(std::FILE* file);

class LogReader {
 public:
  LogReader() = default;
  // The pieces point into the reader's own buffers.
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  /// Reads the blocks that `source` gives. The pieces that begin with `opener`
  /// are those skip_to_opening_piece stops at.
  void start(BlockSource source, char opener);
  /// Reads from `file`, which the caller opened in binary mode and closes.
  void start(std::FILE* file, char opener);
  /// Reads `bytes`, which must outlive the reader, a block at a time as a
  /// file's are read.
  void start(std::string_view bytes, char opener);

  /// Gives the next piece, or false at the end of the data. The piece stays
  /// valid until the next call.
  bool read_log_line(LogPiece& piece);

  /// Passes over the pieces that do not begin with the opener once their CR
  /// bytes are dropped, just as reading them and throwing them away would. It
  /// may stop early: the next piece may still not begin with it.
  void skip_to_opening_piece();

  /// Gives the next piece as line `at` of a block whose lines 0 .. at - 1 it gave
  /// before, or false at the end of the data. Those lines stay valid: where
  /// reading on would reuse their memory, they are copied out first.
  bool read_block_line(BlockLines& block, int at);

  /// Whether the data ended early because a read failed.
  bool read_failed() const { return read_failed_; }

  /// Where the next piece starts: the bytes of the data before it, its CR bytes
  /// counted.
  std::uint64_t data_offset() const { return window_offset_ + next_; }

  /// Keeps count of the text read from the start of the data on, for
  /// text_offset: the windows passed are counted as they go by, which the
  /// tool's own scan does not ask for. REQUIRES: no piece read since start.
  void keep_text_offset() { keeps_text_offset_ = true; }
  /// Where the next piece starts in the text: the bytes of the data before it,
  /// its CR bytes not counted. Counted on from where it was asked last.
  /// REQUIRES: keep_text_offset().
  std::uint64_t text_offset();

 private:
  // A word of marks for every 64 bytes of a block, and one for the mark of its
  // end.
  static constexpr std::size_t kMarkWords = kBlockBytes / kWordBytes + 1;

  // Where the piece that starts at some byte of the window ends.
  struct Cut {
    std::size_t end;         // where the next piece starts
    std::size_t text_bytes;  // the bytes of the piece up to `end`, its LF
                             // counted and its CR bytes not
    bool ends_piece;         // false: the window ended first, the piece runs on
    bool has_lf;
    // The usual piece, a whole line in the window whose only CR, if any,
    // stands before its LF: its text is the window's bytes from its start up
    // to `text_end`.
    bool in_place;
    std::size_t text_end;
  };

  bool next_window();
  void mark_end();
  Cut cut_piece(std::size_t from, std::size_t room) const;
  Cut cut_by_count(std::size_t from, std::size_t room) const;
  std::size_t copy_text(std::size_t from, std::size_t to, char* into) const;
  bool assemble_piece(LogPiece& piece);
  bool assemble_block_line(BlockLines& block, int at);
  std::size_t next_line_end(std::size_t from, std::size_t limit) const;
  std::size_t next_text_byte(std::size_t from) const;
  std::size_t text_bytes(std::size_t from, std::size_t to) const;
  void count_window_text();
  void list_look_ats();
  std::size_t skip_lines(std::size_t from);
  bool skip_pieces();

  BlockSource source_ = {};
  std::string_view memory_;          // what is left of a log held in memory
  char opener_ = 0;                  // the first byte of the pieces sought
  std::size_t window_size_ = 0;      // the data in block_
  std::uint64_t window_offset_ = 0;  // bytes of the data before the window
  std::size_t last_line_ = 0;        // where the window's last line starts
  std::size_t next_ = 0;             // first byte of the window not yet read
  bool at_line_start_ = true;        // the last piece read ended its line
  bool data_ended_ = false;          // no further block: end of file, 0x1A or read error
  bool read_failed_ = false;
  // For text_offset: the text before byte `text_mark_` of the window.
  bool keeps_text_offset_ = false;
  std::size_t text_mark_ = 0;
  std::uint64_t text_at_mark_ = 0;
  // The window's marks, its end marked too (mark_end).
  WordMarks marks_[kMarkWords + 1];
  // The line starts to look at (the look_at marks) of the window's first
  // `listed_end_` bytes, in order, or those of the whole window, the last its
  // end, when they were few enough to list; and after them a place past the
  // window's end. skip_lines goes through them from `listed_next_` on.
  static constexpr std::size_t kListedStarts = kBlockBytes / 16;
  static constexpr std::size_t kListedAtOnce =
      4;  // words listed between looks at the room
  std::uint32_t listed_[kListedStarts + kListedAtOnce * kWordBytes + 1];
  std::size_t listed_next_ = 0;
  std::size_t listed_end_ = 0;
  // A piece that crossed a block or lost CR bytes.
  char assembled_[kPieceBytes + kReadablePastEnd] = {};
  // A block's earlier lines, while a later one is read piece by piece.
  char copied_lines_[BlockLines::kLines - 1][kPieceBytes + kReadablePastEnd] = {};
  char block_[kBlockBytes + kReadablePastEnd] = {};
  static_assert(kReadablePastEnd >= 2, "the window's end is followed by two zeros");
};

// Inline, always: the reader is asked for three whole lines for every header
// block (clang left the cut out of line in the WebAssembly build, a call for
// each line).
// (The CR rule: a CR ends a run of text as an LF does, so that it is left out.)
// The first LF or CR at or after `from`, or the window's size; or, where there
// is none before `limit`, any place from `limit` on: a piece is cut after at
// most its room, so a line without end, however long, is looked through only
// that far for each of its pieces.
[[gnu::always_inline]] inline std::size_t LogReader::next_line_end(
    std::size_t from, std::size_t limit) const {
  std::size_t word = from / kWordBytes;
  std::uint64_t bits = marks_[word].ends & bits_from(from);
  // Most lines end in this word or the next: choose between the two without a
  // branch, which line lengths would make hard to foretell.
  // (Written as masks: compilers turn the plain choice into a branch.)
  const std::uint64_t next_bits = marks_[word + 1].ends;
  const std::uint64_t in_next = std::uint64_t{0} - static_cast<std::uint64_t>(bits == 0);
  const std::size_t base =
      word * kWordBytes + static_cast<std::size_t>(in_next & kWordBytes);
  const std::uint64_t found = bits | (next_bits & in_next);
  if (found != 0) return base + static_cast<std::size_t>(lowest_bit(found));
  word += 1;
  while (bits == 0) {
    ++word;
    if (word * kWordBytes >= limit) return word * kWordBytes;
    bits = marks_[word].ends;
  }
  return word * kWordBytes + static_cast<std::size_t>(lowest_bit(bits));
}

// The one way a piece is cut, after its LF or after its `room`-th byte other
// than CR, for reading and for passing over alike (the piece rule).
[[gnu::always_inline]] inline LogReader::Cut LogReader::cut_piece(
    std::size_t from, std::size_t room) const {
  // The usual case, found from the first line end alone: the line ends in LF or
  // CR LF within the room and inside the window, and holds no other CR (the CR
  // rule: the CR before the LF is left out of the text and of the count).
  // The two bytes after the window are zeros (mark_end), so that its end,
  // marked as a line end, is no LF, nor is a last CR followed by one.
  const std::size_t end = next_line_end(from, from + room);
  if (end - from < room) {
    if (block_[end] == kLf) return {end + 1, end - from + 1, true, true, true, end};
    if (block_[end + 1] == kLf) return {end + 2, end - from + 1, true, true, true, end};
  }
  return cut_by_count(from, room);
}

[[gnu::always_inline]] inline bool LogReader::read_block_line(BlockLines& block, int at) {
  const Cut cut = cut_piece(next_, kPieceBytes);
  if (cut.in_place) {
    block.lines[at] = {std::string_view(block_ + next_, cut.text_end - next_), true};
    next_ = cut.end;
    at_line_start_ = true;
    return true;
  }
  return assemble_block_line(block, at);
}

}  // namespace bdtally
