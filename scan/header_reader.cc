#include "scan/header_reader.h"

#include <cstdint>
#include <cstring>

#include "scan/vectors.h"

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

// A column past the end of the line reads as a zero byte, so a short time line
// gives meaningless values, but the same ones on every run.
int column(std::string_view line, std::size_t at) {
  return at < line.size() ? static_cast<unsigned char>(line[at]) : 0;
}

int two_digits(std::string_view line, std::size_t at) {
  return 10 * (column(line, at) - kDigitZero) + (column(line, at + 1) - kDigitZero);
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Blanks, a sign, then digits up to the first other byte, as a C library's
// strtol reads them, but never beyond column 14.
std::int32_t parse_message_number(std::string_view line) {
  if (line.size() <= kNumberColumn) return 0;
  if (line.size() >= kNumberColumn + kNumberWidth) {
    // The usual columns: blanks, then digits up to the first other byte or
    // column 14, taken a byte at a time without a branch.
    const unsigned char* field =
        reinterpret_cast<const unsigned char*>(line.data()) + kNumberColumn;
    std::int32_t value = 0;
    bool in_blanks = true;
    bool in_digits = true;
    int digits = 0;
    for (std::size_t at = 0; at < kNumberWidth; ++at) {
      unsigned digit = field[at] - static_cast<unsigned>(kDigitZero);
      in_blanks = in_blanks && field[at] == ' ';
      bool take = !in_blanks && in_digits && digit <= 9;
      in_digits = in_blanks || take;
      value = take ? 10 * value + static_cast<std::int32_t>(digit) : value;
      digits += take;
    }
    if (digits > 0) return value;
  }
  std::string_view field = line.substr(kNumberColumn, kNumberWidth);
  std::size_t at = 0;
  while (at < field.size() && is_space(field[at])) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
    negative = field[at] == '-';
    ++at;
  }
  std::int32_t value = 0;
  for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
    value = 10 * value + (field[at] - '0');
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

// Whether `text` begins with the bytes of `prefix`, compared eight at a time
// and then one by one, all in line: a call to memcmp costs more than the test.
template <std::size_t N>
bool has_prefix(std::string_view text, const char (&prefix)[N]) {
  constexpr std::size_t kBytes = N - 1;
  if (text.size() < kBytes) return false;
  bool same = true;
  std::size_t at = 0;
  for (; at + 8 <= kBytes; at += 8) {
    std::uint64_t got;
    std::uint64_t want;
    std::memcpy(&got, text.data() + at, 8);
    std::memcpy(&want, prefix + at, 8);
    same &= got == want;
  }
  for (; at < kBytes; ++at) same &= text[at] == prefix[at];
  return same;
}

// The line as its fields are read: the piece less its last byte, which is the LF
// unless the piece was cut or ends the data.
std::string_view without_last_byte(const LogPiece& piece) {
  return piece.has_lf ? piece.text : piece.text.substr(0, piece.text.size() - 1);
}

// Keeps a line of the block while the next ones are read, which may reuse the
// reader's buffers.
std::string_view keep(std::string_view line, char* buffer) {
  if (!line.empty()) std::memcpy(buffer, line.data(), line.size());
  return std::string_view(buffer, line.size());
}

// The number of bytes before the first blank in the first `limit` bytes of a
// text, or `limit`; the text may be read up to `readable_end`.
std::size_t bytes_before_blank(const char* text, std::size_t limit,
                               const char* readable_end) {
#if defined(BDTALLY_BYTES16)
  if (readable_end - text >= 32) {
    // All 32 bytes at once, without a branch on where the blank stands.
    const std::uint64_t blanks = Bytes16::load(text).eq(' ') |
                                 std::uint64_t{Bytes16::load(text + 16).eq(' ')} << 16;
    return static_cast<std::size_t>(lowest_bit(blanks | (std::uint64_t{1} << limit)));
  }
#else
  (void)readable_end;
#endif
  const void* blank = std::memchr(text, ' ', limit);
  return blank != nullptr ? static_cast<const char*>(blank) - text : limit;
}

// Takes the fields from the three lines of a block, each without its last byte.
// The bytes of the message line may be read up to `readable_end`.
void parse_header_fields(std::string_view message_line, const char* readable_end,
                         std::string_view time_line, std::string_view subject_line,
                         MessageHeader& header) {
  header.message_number = parse_message_number(message_line);

  // A message line that ends before column 24 carries neither ID nor HN.
  if (message_line.size() > kIdColumn) {
    const char* id = message_line.data() + kIdColumn;
    std::size_t rest = message_line.size() - kIdColumn;
    std::size_t id_size =
        bytes_before_blank(id, rest < kTextBytes ? rest : kTextBytes, readable_end);
    header.ID = short_text(id, id_size, readable_end);
    std::string_view hn = cut_handle_name(std::string_view(id + id_size, rest - id_size));
    header.HN = short_text(hn.data(), hn.size(), readable_end);
  } else {
    header.ID = ShortText{};
    header.HN = ShortText{};
  }

  if (time_line.size() > kHourColumn + 1) {
    // The usual time line, long enough for every column.
    auto digits = [&time_line](std::size_t at) {
      return 10 * (static_cast<unsigned char>(time_line[at]) - kDigitZero) +
             (static_cast<unsigned char>(time_line[at + 1]) - kDigitZero);
    };
    header.yy = static_cast<std::uint16_t>(digits(kYearColumn));
    header.month = static_cast<std::uint8_t>(digits(kMonthColumn));
    header.day = static_cast<std::uint8_t>(digits(kDayColumn));
    // A one-digit hour may stand with a leading blank; month and day may not.
    int one_digit = static_cast<unsigned char>(time_line[kHourColumn + 1]) - kDigitZero;
    int two = digits(kHourColumn);
    header.hour =
        static_cast<std::int16_t>(time_line[kHourColumn] == ' ' ? one_digit : two);
  } else {
    header.yy = static_cast<std::uint16_t>(two_digits(time_line, kYearColumn));
    header.month = static_cast<std::uint8_t>(two_digits(time_line, kMonthColumn));
    header.day = static_cast<std::uint8_t>(two_digits(time_line, kDayColumn));
    // A one-digit hour may stand with a leading blank; month and day may not.
    header.hour =
        static_cast<std::int16_t>(column(time_line, kHourColumn) == ' '
                                      ? column(time_line, kHourColumn + 1) - kDigitZero
                                      : two_digits(time_line, kHourColumn));
  }

  header.is_reply = subject_line.size() >= kReplyColumn + kReplyMarkBytes &&
                    has_prefix(subject_line.substr(kReplyColumn), kReplyMark);
}

}  // namespace

void HeaderReader::start(BlockSource source) { log_.start(source, kMessagePrefix[0]); }

void HeaderReader::start(std::FILE* file) { log_.start(file, kMessagePrefix[0]); }

void HeaderReader::start(std::string_view bytes) { log_.start(bytes, kMessagePrefix[0]); }

// The usual block, three whole lines in the window, read where they stand. Once
// a line has failed its prefix, the lines read so far are used up, just as
// reading them piece by piece would use them up.
HeaderReader::Outcome HeaderReader::read_whole_block(MessageHeader& header) {
  std::size_t at = log_.line_start();
  if (at == LogReader::kNoLineStart) return Outcome::kNotWhole;
  WholeLine message;
  if (!log_.whole_line_at(at, message)) return Outcome::kNotWhole;
  if (!has_prefix(message.text, kMessagePrefix)) {
    log_.pass_whole_lines(message.next);
    return Outcome::kPassedOver;
  }
  WholeLine time;
  if (!log_.whole_line_at(message.next, time)) return Outcome::kNotWhole;
  if (!has_prefix(time.text, kTimePrefix)) {
    log_.pass_whole_lines(time.next);
    return Outcome::kPassedOver;
  }
  WholeLine subject;
  if (!log_.whole_line_at(time.next, subject)) return Outcome::kNotWhole;
  log_.pass_whole_lines(subject.next);
  if (!has_prefix(subject.text, kSubjectPrefix)) return Outcome::kPassedOver;
  parse_header_fields(message.text, message.readable_end, time.text, subject.text,
                      header);
  return Outcome::kAccepted;
}

// One try at a block the general way, piece by piece. Gives false at the end of
// the data.
bool HeaderReader::read_block_by_pieces(MessageHeader& header, bool& accepted) {
  accepted = false;
  LogPiece piece;
  if (!log_.read_log_line(piece)) return false;
  if (!has_prefix(piece.text, kMessagePrefix)) return true;
  std::string_view line1 = keep(without_last_byte(piece), message_line_);
  if (!log_.read_log_line(piece)) return false;
  // A line that fails as line 2 or 3 of a block is used up: it is never tried
  // again as the line 1 of another.
  if (!has_prefix(piece.text, kTimePrefix)) return true;
  std::string_view line2 = keep(without_last_byte(piece), time_line_);
  if (!log_.read_log_line(piece)) return false;
  if (!has_prefix(piece.text, kSubjectPrefix)) return true;
  parse_header_fields(line1, message_line_ + kPieceBytes, line2, without_last_byte(piece),
                      header);
  accepted = true;
  return true;
}

bool HeaderReader::next_message_header(MessageHeader& header) {
  for (;;) {
    log_.skip_to_opening_piece();
    switch (read_whole_block(header)) {
      case Outcome::kAccepted:
        return true;
      case Outcome::kPassedOver:
        continue;
      case Outcome::kNotWhole:
        break;
    }
    bool accepted = false;
    if (!read_block_by_pieces(header, accepted)) return false;
    if (accepted) return true;
  }
}

}  // namespace bdtally
