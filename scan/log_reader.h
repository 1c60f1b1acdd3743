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

inline constexpr std::size_t kBlockBytes = 64 * 1024;

/// One piece, its CR bytes dropped.
struct LogPiece {
  std::string_view text;               // without the LF
  bool has_lf = false;                 // the piece ends its line
  const char* readable_end = nullptr;  // the bytes up to here may be read
};

/// A line of a header block being tried, as LogReader::read_block_line gives it:
/// valid until the next block's first line is asked for.
struct BlockLine {
  std::string_view text;               // without its LF, as its start is tested
  std::string_view without_last_byte;  // as its fields are read: less the LF, or
                                       // the last byte of a cut piece
  const char* readable_end;            // the bytes up to here may be read
};

/// The three lines of a header block.
struct BlockLines {
  static constexpr int kLines = 3;
  BlockLine lines[kLines];
};

/// Where a log's blocks come from: a file, bytes held in memory, or anything
/// else that can fill a block. `next` gives the next block of at most
/// kBlockBytes, either read into `buffer` (which holds kBlockBytes) or lying in
/// memory of the source's own that stays put until the next call; a block
/// shorter than kBlockBytes is the last. It sets `failed` when a read failed,
/// which ends the data too.
struct BlockSource {
  std::string_view (*next)(void* state, char* buffer, bool& failed);
  void* state;
};

/// The blocks of `file`, which the caller opened in binary mode and closes,
/// read into the buffer given.
BlockSource file_blocks(std::FILE* file);

class LogReader {
 public:
  LogReader() = default;
  // The window may point into the reader's own block.
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  /// Reads the blocks that `source` gives. The pieces that begin with `opener`
  /// are those skip_to_opening_piece stops at.
  void start(BlockSource source, char opener);
  /// Reads from `file`, which the caller opened in binary mode and closes.
  void start(std::FILE* file, char opener);
  /// Reads from `bytes`, which must outlive the reader.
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
  /// reading on would reuse their memory, they are copied out first. A line
  /// that lies whole in the window is given where it stands.
  bool read_block_line(BlockLines& block, int at);

  /// Whether the data ended early because a read failed.
  bool read_failed() const { return read_failed_; }

  /// Where the next piece starts: the bytes of the data before it, its CR bytes
  /// counted.
  std::uint64_t data_offset() const { return window_offset_ + next_; }

 private:
  // A word of marks for every 64 bytes of a block, and one for the mark of its
  // end.
  static constexpr std::size_t kMarkWords = kBlockBytes / kWordBytes + 1;

  // The next piece when it is a whole line in the window as it stands: it ends
  // in LF or CR LF within its 199 bytes and holds no other CR.
  struct WholeLine {
    std::string_view text;     // without its line end
    const char* readable_end;  // the bytes up to here may be read
    std::size_t next;          // where the line after it starts in the window
  };

  bool next_window();
  bool assemble_block_line(BlockLines& block, int at);
  bool whole_line_at(std::size_t at, WholeLine& line) const;
  void pass(const WholeLine& line) {
    next_ = line.next;
    at_line_start_ = true;
  }
  std::size_t next_line_end(std::size_t from) const;
  std::size_t next_text_byte(std::size_t from) const;
  bool find_piece_end(std::size_t from, std::size_t& end) const;
  bool assemble_piece(LogPiece& piece);
  std::size_t skip_lines(std::size_t from) const;
  bool skip_pieces();

  BlockSource source_ = {};
  std::string_view memory_;       // what is left of a log held in memory
  char opener_ = 0;               // the first byte of the pieces sought
  const char* window_ = nullptr;  // the block being read
  std::size_t window_size_ = 0;
  std::uint64_t window_offset_ = 0;  // bytes of the data before the window
  std::size_t last_line_ = 0;        // where the window's last line starts
  std::size_t next_ = 0;             // first byte of the window not yet read
  bool at_line_start_ = true;        // the last piece read ended its line
  bool data_ended_ = false;          // no further block: end of file, 0x1A or read error
  bool read_failed_ = false;
  // The window's marks. The end of the window is marked as a CR, so that every
  // search for a line end stops there, and the word after it is zero, so that a
  // search may look a word ahead.
  WordMarks marks_[kMarkWords + 1];
  char assembled_[kPieceBytes];  // a piece that crossed a block or lost CR bytes
  // A block's earlier lines, while a later one is read piece by piece.
  char copied_lines_[BlockLines::kLines - 1][kPieceBytes];
  char block_[kBlockBytes];
};

// Inline: the reader is asked for three whole lines for every header block.
inline std::size_t LogReader::next_line_end(std::size_t from) const {
  std::size_t word = from / kWordBytes;
  std::uint64_t bits = (marks_[word].lf | marks_[word].cr) & bits_from(from);
  // Most lines end in this word or the next: choose between the two without a
  // branch, which line lengths would make hard to foretell.
  std::uint64_t next_bits = marks_[word + 1].lf | marks_[word + 1].cr;
  std::size_t base = bits != 0 ? word * kWordBytes : word * kWordBytes + kWordBytes;
  std::uint64_t found = bits != 0 ? bits : next_bits;
  if (found != 0) return base + static_cast<std::size_t>(lowest_bit(found));
  word += 1;
  while (bits == 0) {
    ++word;
    bits = marks_[word].lf | marks_[word].cr;
  }
  return word * kWordBytes + static_cast<std::size_t>(lowest_bit(bits));
}

inline bool LogReader::whole_line_at(std::size_t at, WholeLine& line) const {
  if (at >= window_size_) return false;
  std::size_t end = next_line_end(at);
  if (end >= window_size_ || end - at >= kPieceBytes) return false;
  std::size_t next;
  if (window_[end] == kLf) {
    next = end + 1;
  } else if (end + 1 < window_size_ && window_[end + 1] == kLf) {
    next = end + 2;
  } else {
    return false;
  }
  line.text = std::string_view(window_ + at, end - at);
  line.readable_end = window_ + window_size_;
  line.next = next;
  return true;
}

// Inline: three of them for every header block, nearly always a whole line.
inline bool LogReader::read_block_line(BlockLines& block, int at) {
  WholeLine line;
  if (whole_line_at(next_, line)) {
    block.lines[at] = {line.text, line.text, line.readable_end};
    pass(line);
    return true;
  }
  return assemble_block_line(block, at);
}

}  // namespace bdtally
