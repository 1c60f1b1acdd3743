#include "scan/header_reader.h"

#include <cstdint>
#include <cstring>

#include "base/vectors.h"

namespace bdtally {
namespace {

constexpr char kMessagePrefix[] = "Message  #";
constexpr char kTimePrefix[] = "Time:";
constexpr char kSubjectPrefix[] = "Subj:";

// Message line.
constexpr std::size_t kNumberColumn = 10;
constexpr std::size_t kNumberWidth = 5;  // columns 10..14
constexpr std::size_t kIdColumn = 24;

// Time line.
constexpr std::size_t kYearColumn = 6;
constexpr std::size_t kMonthColumn = 9;
constexpr std::size_t kDayColumn = 12;
constexpr std::size_t kHourColumn = 15;

// Subject line.
constexpr std::size_t kReplyColumn = 6;
constexpr char kReplyMark[] = "Re:";
constexpr std::size_t kReplyMarkBytes = sizeof kReplyMark - 1;

constexpr int kDigitZero = '0';

// A line's columns from `first` on, `count` of them, with those past the end
// of the line read as zero bytes: a short line gives meaningless values, but
// the same ones on every run. The usual line is long enough and is read where
// it stands; a short one is copied into `padded` first.
template <std::size_t count>
const unsigned char* columns(std::string_view line, std::size_t first,
                             unsigned char (&padded)[count]) {
  if (line.size() >= first + count) {
    return reinterpret_cast<const unsigned char*>(line.data()) + first;
  }
  std::memset(padded, 0, count);
  if (line.size() > first) std::memcpy(padded, line.data() + first, line.size() - first);
  return padded;
}

int two_digits(const unsigned char* at) {
  return 10 * (at[0] - kDigitZero) + (at[1] - kDigitZero);
}

// Blanks (and the bytes 0x09 to 0x0D), a sign, then digits up to the first
// other byte, as a C library's strtol reads them, but never beyond column 14:
// a byte at a time without a branch, as the state of the reading moves on.
std::int32_t parse_message_number(std::string_view line) {
  unsigned char padded[kNumberWidth];
  const unsigned char* field = columns(line, kNumberColumn, padded);
  // The host's own field, blanks and then digits to column 14, read the short
  // way; every other field (a sign, a tab, a byte after the digits) the long
  // way below, which reads this one alike.
  std::size_t at = 0;
  while (at < kNumberWidth && field[at] == ' ') ++at;
  std::int32_t number = 0;
  for (; at < kNumberWidth; ++at) {
    const unsigned digit = field[at] - static_cast<unsigned>(kDigitZero);
    if (digit > 9) break;
    number = 10 * number + static_cast<std::int32_t>(digit);
  }
  if (at == kNumberWidth) return number;

  enum : int { kSpaces, kSign, kDigits, kDone };
  int state = kSpaces;
  bool negative = false;
  std::int32_t value = 0;
  for (std::size_t at = 0; at < kNumberWidth; ++at) {
    const unsigned char c = field[at];
    const unsigned digit = c - static_cast<unsigned>(kDigitZero);
    const bool take = digit <= 9 && state != kDone;
    const bool space = state == kSpaces && (c == ' ' || (c >= '\t' && c <= '\r'));
    const bool sign = state == kSpaces && (c == '+' || c == '-');
    negative = negative || (sign && c == '-');
    value = take ? 10 * value + static_cast<std::int32_t>(digit) : value;
    state = take ? kDigits : space ? kSpaces : sign ? kSign : kDone;
  }
  return negative ? -value : value;
}

bool is_lead_byte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A handle name longer than its 30 bytes is cut before the double-byte character
// that would cross the limit: half a character would leave a lead byte that
// swallows the report's next blank and breaks its columns.
std::string_view cut_handle_name(std::string_view hn) {
  if (hn.size() <= kTextBytes) return hn;
  std::size_t kept = 0;
  while (kept < kTextBytes) {
    std::size_t width = is_lead_byte(static_cast<unsigned char>(hn[kept])) ? 2 : 1;
    if (kept + width > kTextBytes) break;
    kept += width;
  }
  return hn.substr(0, kept);
}

// Whether the `Word`s of `text` and `prefix` at `at` are the same bytes.
template <typename Word>
bool same_word(const char* text, const char* prefix, std::size_t at) {
  Word got;
  Word want;
  std::memcpy(&got, text + at, sizeof got);
  std::memcpy(&want, prefix + at, sizeof want);
  return got == want;
}

// Whether `text` begins with the bytes of `prefix`, compared eight at a time
// and then four, two and one, all in line: a call to memcmp costs more than
// the test.
template <std::size_t N>
bool has_prefix(std::string_view text, const char (&prefix)[N]) {
  constexpr std::size_t kBytes = N - 1;
  if (text.size() < kBytes) return false;
  const char* bytes = text.data();
  bool same = true;
  std::size_t at = 0;
  for (; at + 8 <= kBytes; at += 8) same &= same_word<std::uint64_t>(bytes, prefix, at);
  if constexpr (kBytes % 8 >= 4) {
    same &= same_word<std::uint32_t>(bytes, prefix, at);
    at += 4;
  }
  if constexpr (kBytes % 4 >= 2) {
    same &= same_word<std::uint16_t>(bytes, prefix, at);
    at += 2;
  }
  if constexpr (kBytes % 2 == 1) same &= bytes[at] == prefix[at];
  return same;
}

// Every text of a line may be read whole vectors at a time: a line lies in the
// reader's padded memory.
static_assert(kReadablePastEnd >= sizeof(ShortText), "a field is read as one text");

// The number of bytes before the first blank in the first `limit` bytes of a
// text of a line.
std::size_t bytes_before_blank(const char* text, std::size_t limit) {
#if defined(BDTALLY_BYTES16)
  // All 32 bytes at once, without a branch on where the blank stands.
  const std::uint64_t blanks =
      Bytes16::load(text).eq(' ') | std::uint64_t{Bytes16::load(text + 16).eq(' ')} << 16;
  return static_cast<std::size_t>(lowest_bit(blanks | (std::uint64_t{1} << limit)));
#else
  const void* blank = std::memchr(text, ' ', limit);
  return blank != nullptr ? static_cast<const char*>(blank) - text : limit;
#endif
}

// The line a field is read from: without its last byte, the LF where the piece
// has one, or else the last byte of a cut piece or of the data.
std::string_view field_line(const LogPiece& piece) {
  return piece.has_lf ? piece.text : piece.text.substr(0, piece.text.size() - 1);
}

// Takes the fields from the three lines of a block.
void parse_header_fields(const BlockLines& block, MessageHeader& header) {
  const std::string_view message_line = field_line(block.lines[0]);
  const std::string_view time_line = field_line(block.lines[1]);
  const std::string_view subject_line = field_line(block.lines[2]);
  header.message_number = parse_message_number(message_line);

  // A message line that ends before column 24 carries neither ID nor HN.
  if (message_line.size() > kIdColumn) {
    const char* id = message_line.data() + kIdColumn;
    std::size_t rest = message_line.size() - kIdColumn;
    std::size_t id_size = bytes_before_blank(id, rest < kTextBytes ? rest : kTextBytes);
    header.ID = short_text(id, id_size);
    std::string_view hn = cut_handle_name(std::string_view(id + id_size, rest - id_size));
    header.HN = short_text(hn.data(), hn.size());
  } else {
    header.ID = ShortText{};
    header.HN = ShortText{};
  }

  unsigned char padded[kHourColumn + 2];
  const unsigned char* time = columns(time_line, 0, padded);
  header.yy = static_cast<std::uint16_t>(two_digits(time + kYearColumn));
  header.month = static_cast<std::uint8_t>(two_digits(time + kMonthColumn));
  header.day = static_cast<std::uint8_t>(two_digits(time + kDayColumn));
  // A one-digit hour may stand with a leading blank; month and day may not.
  // The blank counts as a zero, without a branch: hours 0 to 9 and 10 to 23
  // come in no order that a branch could foretell.
  const int tens = (time[kHourColumn] - kDigitZero) & -(time[kHourColumn] != ' ');
  header.hour =
      static_cast<std::int16_t>(10 * tens + (time[kHourColumn + 1] - kDigitZero));

  header.is_reply = subject_line.size() >= kReplyColumn + kReplyMarkBytes &&
                    has_prefix(subject_line.substr(kReplyColumn), kReplyMark);
}

}  // namespace

void HeaderReader::start(BlockSource source) { lines_.start(source, kMessagePrefix[0]); }

void HeaderReader::start(std::FILE* file) { lines_.start(file, kMessagePrefix[0]); }

void HeaderReader::start(std::string_view bytes) {
  lines_.start(bytes, kMessagePrefix[0]);
}

bool HeaderReader::next_message_header(MessageHeader& header) {
  BlockLines& block = block_;
  const LogPiece& message = block.lines[0];
  const LogPiece& time = block.lines[1];
  const LogPiece& subject = block.lines[2];
  for (;;) {
    lines_.skip_to_opening_piece();
    // A line that fails as line 2 or 3 of a block is used up: it is never
    // tried again as the line 1 of another.
    if (!lines_.read_block_line(block, 0)) return false;
    if (!has_prefix(message.text, kMessagePrefix)) continue;
    if (!lines_.read_block_line(block, 1)) return false;
    if (!has_prefix(time.text, kTimePrefix)) continue;
    if (!lines_.read_block_line(block, 2)) return false;
    if (!has_prefix(subject.text, kSubjectPrefix)) continue;
    parse_header_fields(block, header);
    return true;
  }
}

}  // namespace bdtally
