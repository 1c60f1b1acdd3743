#include "scan/log_reader.h"

#include <cstdint>
#include <cstring>

namespace bdtally {
namespace {

// The position of set bit number k, counted from 0 at the lowest.
// REQUIRES: k < count_bits(bits).
int select_bit(std::uint64_t bits, int k) {
  int at = 0;
  for (int width = 32; width > 0; width /= 2) {
    int below = count_bits(bits & ((std::uint64_t{1} << width) - 1));
    if (k >= below) {
      k -= below;
      bits >>= width;
      at += width;
    }
  }
  return at;
}

// The blocks of a file, read straight into the reader's buffer.
std::string_view next_file_block(void* state, char* buffer, bool& failed) {
  std::FILE* file = static_cast<std::FILE*>(state);
  std::size_t got = std::fread(buffer, 1, kBlockBytes, file);
  // A read error ends the data just as the end of the file does; the driver
  // reports it once the report has been written.
  if (got < kBlockBytes && std::ferror(file)) failed = true;
  return std::string_view(buffer, got);
}

// A log held in memory goes through the same windows as a file, so that tests
// and the fuzzer reach every way through the reader; the bytes stay where they
// are.
std::string_view next_memory_block(void* state, char*, bool&) {
  std::string_view& rest = *static_cast<std::string_view*>(state);
  std::string_view block = rest.substr(0, kBlockBytes);
  rest.remove_prefix(block.size());
  return block;
}

}  // namespace

void LogReader::start(BlockSource source, char opener) {
  source_ = source;
  opener_ = opener;
  window_ = nullptr;
  window_size_ = next_ = 0;
  window_offset_ = 0;
  at_line_start_ = true;
  data_ended_ = false;
  read_failed_ = false;
}

BlockSource file_blocks(std::FILE* file) { return BlockSource{next_file_block, file}; }

void LogReader::start(std::FILE* file, char opener) { start(file_blocks(file), opener); }

void LogReader::start(std::string_view bytes, char opener) {
  memory_ = bytes;
  start(BlockSource{next_memory_block, &memory_}, opener);
}

bool LogReader::next_window() {
  if (data_ended_) return false;
  std::string_view block = source_.next(source_.state, block_, read_failed_);
  std::size_t got = block.size();
  if (got < kBlockBytes) data_ended_ = true;
  window_offset_ += window_size_;
  window_ = block.data();
  // In text mode a 0x1A ends the file: whatever follows is never read.
  MarkedBlock marked = mark_bytes(window_, got, opener_, marks_);
  window_size_ = marked.size;
  last_line_ = marked.last_line;
  if (window_size_ < got) data_ended_ = true;
  // The end is marked as a line end and as a line to look at, so that every
  // search stops at it.
  WordMarks& end = marks_[window_size_ / kWordBytes];
  std::uint64_t end_bit = std::uint64_t{1} << (window_size_ % kWordBytes);
  end.cr |= end_bit;
  end.look_at |= end_bit;
  marks_[window_size_ / kWordBytes + 1] = WordMarks{0, 0, 0};
  next_ = 0;
  return window_size_ != 0;
}

// The first byte at or after `from` that is not a CR, or the window's size.
std::size_t LogReader::next_text_byte(std::size_t from) const {
  const std::size_t last_word = window_size_ / kWordBytes;
  std::size_t word = from / kWordBytes;
  std::uint64_t bits = ~marks_[word].cr & bits_from(from);
  while (bits == 0) {
    if (word == last_word) return window_size_;
    bits = ~marks_[++word].cr;
  }
  std::size_t at = word * kWordBytes + lowest_bit(bits);
  return at < window_size_ ? at : window_size_;
}

// Where the piece that starts at `from` ends, after its LF or its 199th byte
// other than CR; false when the window ends first.
bool LogReader::find_piece_end(std::size_t from, std::size_t& end) const {
  const std::size_t last_word = window_size_ / kWordBytes;
  std::size_t room = kPieceBytes;  // bytes the piece may still take
  std::uint64_t mask = bits_from(from);
  for (std::size_t word = from / kWordBytes; word <= last_word; ++word) {
    std::uint64_t text = ~marks_[word].cr & mask;
    if (word == last_word) {
      text &= (std::uint64_t{1} << (window_size_ % kWordBytes)) - 1;
    }
    std::uint64_t lf = marks_[word].lf & mask;
    if (lf != 0) text &= (std::uint64_t{2} << lowest_bit(lf)) - 1;
    std::size_t count = static_cast<std::size_t>(count_bits(text));
    if (count >= room) {
      end = word * kWordBytes + select_bit(text, static_cast<int>(room) - 1) + 1;
      return true;
    }
    if (lf != 0) {
      end = word * kWordBytes + lowest_bit(lf) + 1;
      return true;
    }
    room -= count;
    mask = ~std::uint64_t{0};
  }
  return false;
}

// The general way, run by run between line ends: for a piece that crosses the
// end of a window, is cut at 199 bytes, or holds CR bytes that must go.
bool LogReader::assemble_piece(LogPiece& piece) {
  std::size_t stored = 0;
  bool has_lf = false;
  while (stored < kPieceBytes) {
    if (next_ == window_size_ && !next_window()) break;
    std::size_t end = next_line_end(next_);
    std::size_t run = end - next_;
    if (run > kPieceBytes - stored) run = kPieceBytes - stored;
    std::memcpy(assembled_ + stored, window_ + next_, run);
    stored += run;
    next_ += run;
    if (stored == kPieceBytes || next_ == window_size_) continue;
    if (window_[next_] == kLf) {
      ++next_;
      has_lf = true;
      break;
    }
    // CR bytes are dropped; a run of them at once.
    ++next_;
    if (next_ < window_size_ && window_[next_] == kCr) next_ = next_text_byte(next_);
  }
  piece.text = std::string_view(assembled_, stored);
  piece.has_lf = has_lf;
  piece.readable_end = assembled_ + kPieceBytes;
  at_line_start_ = has_lf;
  return stored != 0 || has_lf;
}

bool LogReader::read_log_line(LogPiece& piece) {
  // The usual case: the line ends, in LF or CR LF, within the piece's 199 bytes
  // and inside this window, and holds no other CR. It is handed out where it
  // stands, without a copy.
  WholeLine line;
  if (whole_line_at(next_, line)) {
    piece = {line.text, true, line.readable_end};
    pass(line);
    return true;
  }
  return assemble_piece(piece);
}

bool LogReader::assemble_block_line(BlockLines& block, int at) {
  // A piece put together may take the next window into the buffer where the
  // lines before it stand, and takes the buffer of the last one put together.
  for (int i = 0; i < at; ++i) {
    BlockLine& earlier = block.lines[i];
    if (earlier.text.data() != copied_lines_[i]) {
      std::memcpy(copied_lines_[i], earlier.text.data(), earlier.text.size());
    }
    earlier = {std::string_view(copied_lines_[i], earlier.text.size()),
               std::string_view(copied_lines_[i], earlier.without_last_byte.size()),
               copied_lines_[i] + kPieceBytes};
  }
  LogPiece piece;
  if (!assemble_piece(piece)) return false;
  // The line's fields are read without its last byte: the LF, unless the piece
  // was cut or ends the data.
  block.lines[at] = {
      piece.text, piece.has_lf ? piece.text : piece.text.substr(0, piece.text.size() - 1),
      piece.readable_end};
  return true;
}

// From the line start `from`, the first line start at or after it that needs a
// closer look (see WordMarks), or the last line of the window, which may run on
// into the next. The window's size when every line of it has been passed.
std::size_t LogReader::skip_lines(std::size_t from) const {
  std::size_t word = from / kWordBytes;
  std::uint64_t bits = marks_[word].look_at & bits_from(from);
  while (bits == 0) bits = marks_[++word].look_at;
  std::size_t at = word * kWordBytes + static_cast<std::size_t>(lowest_bit(bits));
  return at == window_size_ ? last_line_ : at;
}

// Passes over the pieces from the reader's place on, one at a time, while they
// lie inside the window and do not begin with the opener. Gives true when it
// comes to the start of a line, false when the next piece must be read.
bool LogReader::skip_pieces() {
  for (;;) {
    std::size_t first = next_text_byte(next_);
    if (first == window_size_ || window_[first] == opener_) return false;
    std::size_t end;
    if (!find_piece_end(next_, end)) return false;
    next_ = end;
    at_line_start_ = window_[end - 1] == kLf;
    if (at_line_start_) return true;
  }
}

void LogReader::skip_to_opening_piece() {
  for (;;) {
    if (next_ == window_size_ && !next_window()) return;
    if (at_line_start_) {
      next_ = skip_lines(next_);
      if (next_ == window_size_) continue;
      if (window_[next_] == opener_) return;
    }
    // A line that begins with a CR, one cut into pieces, or the window's last.
    if (!skip_pieces()) return;
  }
}

}  // namespace bdtally
