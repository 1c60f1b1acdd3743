#include "scan/log_reader.h"

#include <cstdint>
#include <cstring>

#include "base/platform.h"
#include "base/vectors.h"

namespace bdtally {
namespace {

// The blocks of a file, read straight into the reader's buffer. A block that
// comes whole in one read, as a file's do, is looked through for the 0x1A as
// the reader marks it. One that comes in parts, as a pipe's may, is looked
// through part by part as they arrive: once the mark has come, the block goes
// no further, so a pipe's writer that keeps it open after the mark holds
// nothing up.
std::size_t next_file_block(void* state, char* buffer, bool& failed) {
  std::FILE* file = static_cast<std::FILE*>(state);
  std::size_t got = 0;
  while (got < kBlockBytes) {
    const std::ptrdiff_t read = read_some(file, buffer + got, kBlockBytes - got);
    // A read error ends the data just as the end of the file does; the driver
    // reports it once the report has been written.
    if (read < 0) failed = true;
    if (read <= 0) break;
    if (static_cast<std::size_t>(read) == kBlockBytes) return kBlockBytes;
    const std::string_view arrived(buffer + got, static_cast<std::size_t>(read));
    const std::size_t data = data_bytes(arrived);
    got += data;
    if (data < arrived.size()) break;
  }
  return got;
}

// A log held in memory goes through the same blocks as a file, copied into the
// reader's buffer, so that tests and the fuzzer reach every way through the
// reader: whole blocks, and a last one shorter, cut before a 0x1A here.
std::size_t next_memory_block(void* state, char* buffer, bool&) {
  std::string_view& rest = *static_cast<std::string_view*>(state);
  if (rest.size() >= kBlockBytes) {
    std::memcpy(buffer, rest.data(), kBlockBytes);
    rest.remove_prefix(kBlockBytes);
    return kBlockBytes;
  }
  const std::size_t data = data_bytes(rest);
  if (data != 0) std::memcpy(buffer, rest.data(), data);
  rest = {};
  return data;
}

}  // namespace

std::size_t data_bytes(std::string_view block) {
  std::size_t at = 0;
#if defined(BDTALLY_WASM_SIMD128)
  // WebAssembly's C library looks for a byte four at a time, which made the
  // search for the 0x1A a fifth of the scan there: 64 bytes at a time instead,
  // in the build's vectors, until a 0x1A is among them.
  for (; at + 64 <= block.size(); at += 64) {
    const char* bytes = block.data() + at;
    const Bytes16 marks = Bytes16::load(bytes).equal(kEndOfText) |
                          Bytes16::load(bytes + 16).equal(kEndOfText) |
                          Bytes16::load(bytes + 32).equal(kEndOfText) |
                          Bytes16::load(bytes + 48).equal(kEndOfText);
    if (marks.any()) break;
  }
#endif
  const std::size_t end = block.find(kEndOfText, at);
  return end == std::string_view::npos ? block.size() : end;
}

BlockSource file_blocks(std::FILE* file) { return BlockSource{next_file_block, file}; }

void LogReader::start(BlockSource source, char opener) {
  source_ = source;
  opener_ = opener;
  window_size_ = next_ = 0;
  window_offset_ = 0;
  keeps_text_offset_ = false;
  text_mark_ = 0;
  text_at_mark_ = 0;
  at_line_start_ = true;
  data_ended_ = false;
  read_failed_ = false;
  mark_end();
  list_look_ats();
}

// The end of the window is marked as a line end and as a line to look at, so
// that every search stops at it, and the word after it is zero, so that a
// search may look a word ahead. The bytes from the end to that of its word
// are marked as CR bytes, so that a count of the bytes other than CR counts
// none past the end (cut_by_count). The two bytes after the window's data are
// zeros, so that the test for a piece's LF needs no test of the window's end
// (cut_piece). Before the first window, the empty one's.
void LogReader::mark_end() {
  block_[window_size_] = 0;
  block_[window_size_ + 1] = 0;
  WordMarks& end = marks_[window_size_ / kWordBytes];
  if (window_size_ == 0) end = WordMarks{0, 0, 0};
  end.ends |= bits_from(window_size_);
  end.look_at |= std::uint64_t{1} << (window_size_ % kWordBytes);
  marks_[window_size_ / kWordBytes + 1] = WordMarks{0, 0, 0};
}

void LogReader::start(std::FILE* file, char opener) { start(file_blocks(file), opener); }

void LogReader::start(std::string_view bytes, char opener) {
  memory_ = bytes;
  start(BlockSource{next_memory_block, &memory_}, opener);
}

bool LogReader::next_window() {
  if (data_ended_) return false;
  const std::size_t got = source_.next(source_.state, block_, read_failed_);
  if (got < kBlockBytes) data_ended_ = true;
  if (keeps_text_offset_) count_window_text();
  window_offset_ += window_size_;
  window_size_ = got;
  MarkedBytes marked = mark_bytes(block_, window_size_, opener_, kPieceBytes, marks_);
  if (marked.has_end_of_text) {
    // Once in a log at most: the data ends before the first 0x1A.
    window_size_ = data_bytes(std::string_view(block_, window_size_));
    data_ended_ = true;
    marked = mark_bytes(block_, window_size_, opener_, kPieceBytes, marks_);
  }
  last_line_ = marked.last_line;
  mark_end();
  list_look_ats();
  next_ = 0;
  return window_size_ != 0;
}

// The bytes of the window in [from, to) other than CR (the CR rule), counted
// in its marks. REQUIRES: from <= to <= window_size_.
std::size_t LogReader::text_bytes(std::size_t from, std::size_t to) const {
  if (from == to) return 0;
  std::size_t crs = 0;
  const std::size_t last = (to - 1) / kWordBytes;
  std::uint64_t mask = bits_from(from);
  for (std::size_t word = from / kWordBytes; word <= last; ++word) {
    std::uint64_t cr = cr_of(marks_[word]) & mask;
    if (word == last && to % kWordBytes != 0) {
      cr &= (std::uint64_t{1} << (to % kWordBytes)) - 1;
    }
    crs += static_cast<std::size_t>(count_bits(cr));
    mask = ~std::uint64_t{0};
  }
  return to - from - crs;
}

// Out of the tool's way: its scan never keeps the text offset.
__attribute__((noinline)) void LogReader::count_window_text() {
  text_at_mark_ += text_bytes(text_mark_, window_size_);
  text_mark_ = 0;
}

std::uint64_t LogReader::text_offset() {
  text_at_mark_ += text_bytes(text_mark_, next_);
  text_mark_ = next_;
  return text_at_mark_;
}

// The first byte at or after `from` that is not a CR, or the window's size
// (the CR rule: the CRs before it are dropped).
std::size_t LogReader::next_text_byte(std::size_t from) const {
  const std::size_t last_word = window_size_ / kWordBytes;
  std::size_t word = from / kWordBytes;
  std::uint64_t bits = ~cr_of(marks_[word]) & bits_from(from);
  while (bits == 0) {
    if (word == last_word) return window_size_;
    bits = ~cr_of(marks_[++word]);
  }
  std::size_t at = word * kWordBytes + lowest_bit(bits);
  return at < window_size_ ? at : window_size_;
}

// The cut of a piece that holds CR bytes, crosses the end of the window or
// reaches its room: the bytes other than CR counted a word at a time (the
// piece rule, its room counted without CR bytes as the CR rule says).
LogReader::Cut LogReader::cut_by_count(std::size_t from, std::size_t room) const {
  const CountedPiece piece = count_piece(marks_, window_size_, from, room);
  if (!piece.ends_piece) return {window_size_, piece.counted, false, false, false, 0};
  // The room's last byte may be the LF itself.
  return {piece.end, piece.counted, true, block_[piece.end - 1] == kLf, false, 0};
}

// The bytes of [from, to) other than CR (the CR rule) and other than a
// closing LF, copied to `into`; gives how many.
std::size_t LogReader::copy_text(std::size_t from, std::size_t to, char* into) const {
  std::size_t stored = 0;
  while (from < to) {
    std::size_t run_end = next_line_end(from, to);
    if (run_end > to) run_end = to;
    std::memcpy(into + stored, block_ + from, run_end - from);
    stored += run_end - from;
    if (run_end == to) break;
    // Past the CR and those right after it at once, or past the LF.
    from = block_[run_end] == kCr ? next_text_byte(run_end + 1) : run_end + 1;
  }
  return stored;
}

// The general way: the piece cut window by window, its text copied without its
// CR bytes.
bool LogReader::assemble_piece(LogPiece& piece) {
  std::size_t stored = 0;
  bool has_lf = false;
  for (;;) {
    if (next_ == window_size_ && !next_window()) break;
    const Cut cut = cut_piece(next_, kPieceBytes - stored);
    stored += copy_text(next_, cut.end, assembled_ + stored);
    next_ = cut.end;
    if (cut.ends_piece) {
      has_lf = cut.has_lf;
      break;
    }
  }
  piece = {std::string_view(assembled_, stored), has_lf};
  at_line_start_ = has_lf;
  return stored != 0 || has_lf;
}

bool LogReader::read_log_line(LogPiece& piece) {
  const Cut cut = cut_piece(next_, kPieceBytes);
  if (cut.in_place) {
    piece = {std::string_view(block_ + next_, cut.text_end - next_), true};
    next_ = cut.end;
    at_line_start_ = true;
    return true;
  }
  return assemble_piece(piece);
}

bool LogReader::assemble_block_line(BlockLines& block, int at) {
  // A piece put together may take the next window into the buffer where the
  // lines before it stand, and takes the buffer of the last one put together.
  for (int i = 0; i < at; ++i) {
    LogPiece& earlier = block.lines[i];
    if (earlier.text.data() != copied_lines_[i]) {
      std::memcpy(copied_lines_[i], earlier.text.data(), earlier.text.size());
    }
    earlier.text = std::string_view(copied_lines_[i], earlier.text.size());
  }
  return assemble_piece(block.lines[at]);
}

// Lists the window's line starts to look at, in order, so that skip_lines
// finds the next in a list rather than in the words between: how many words
// lie between one header block and the next the processor cannot foretell,
// but the next place in a list it can. The words are gone through without a
// branch on whether one holds a mark; one with two or more is rare in most
// logs. Where a window holds too many to list, the rest are looked for in
// the words.
void LogReader::list_look_ats() {
  const std::size_t words = window_size_ / kWordBytes + 1;
  std::size_t count = 0;
  auto list_word = [&](std::size_t word) {
    std::uint64_t bits = marks_[word].look_at;
    const std::uint32_t base = static_cast<std::uint32_t>(word * kWordBytes);
    listed_[count] = base + static_cast<std::uint32_t>(
                                lowest_bit(bits | std::uint64_t{1} << (kWordBytes - 1)));
    count += bits != 0;
    bits &= bits - 1;
    while (bits != 0) {
      listed_[count++] = base + static_cast<std::uint32_t>(lowest_bit(bits));
      bits &= bits - 1;
    }
  };
  // Four words at a time, the room for the list looked at once for all four.
  std::size_t word = 0;
  for (; word + kListedAtOnce <= words && count < kListedStarts; word += kListedAtOnce) {
    for (std::size_t i = 0; i < kListedAtOnce; ++i) list_word(word + i);
  }
  for (; word < words && count < kListedStarts; ++word) list_word(word);
  listed_end_ = word == words ? window_size_ + 1 : word * kWordBytes;
  listed_[count] = static_cast<std::uint32_t>(window_size_ + 1);
  listed_next_ = 0;
}

// From the line start `from`, the first line start at or after it that needs a
// closer look (see WordMarks), or the last line of the window, which may run on
// into the next. The window's size when every line of it has been passed.
std::size_t LogReader::skip_lines(std::size_t from) {
  // The list ends with a place past the window's end, which stops the search.
  std::size_t next = listed_next_;
  while (listed_[next] < from) ++next;
  listed_next_ = next;
  std::size_t at = listed_[next];
  if (at >= listed_end_) {
    // Past the listed ones: looked for in the words.
    std::size_t word = from / kWordBytes;
    std::uint64_t bits = marks_[word].look_at & bits_from(from);
    while (bits == 0) bits = marks_[++word].look_at;
    at = word * kWordBytes + static_cast<std::size_t>(lowest_bit(bits));
  }
  return at == window_size_ ? last_line_ : at;
}

// Passes over the pieces from the reader's place on, one at a time, while they
// lie inside the window and do not begin with the opener. Gives true when it
// comes to the start of a line, false when the next piece must be read.
bool LogReader::skip_pieces() {
  for (;;) {
    const std::size_t first = next_text_byte(next_);
    if (first == window_size_ || block_[first] == opener_) return false;
    const Cut cut = cut_piece(next_, kPieceBytes);
    if (!cut.ends_piece) return false;
    next_ = cut.end;
    at_line_start_ = cut.has_lf;
    if (at_line_start_) return true;
  }
}

void LogReader::skip_to_opening_piece() {
  for (;;) {
    if (next_ == window_size_ && !next_window()) return;
    if (at_line_start_) {
      next_ = skip_lines(next_);
      if (next_ == window_size_) continue;
      if (block_[next_] == opener_) return;
    }
    // A line that begins with a CR, one cut into pieces, or the window's last.
    if (!skip_pieces()) return;
  }
}

}  // namespace bdtally
