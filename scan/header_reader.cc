#include "scan/header_reader.h"

#include <cstring>

namespace bdtally {
namespace {

constexpr std::string_view kMessagePrefix = "Message  #";
constexpr std::string_view kTimePrefix = "Time:";
constexpr std::string_view kSubjectPrefix = "Subj:";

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
constexpr std::string_view kReplyMark = "Re:";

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

bool has_prefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The line as its fields are read: the piece less its last byte, which is the LF
// unless the piece was cut or ends the data.
std::string_view without_last_byte(const LogPiece& piece) {
  return piece.has_lf ? piece.text : piece.text.substr(0, piece.text.size() - 1);
}

// Reads the next piece and tells whether it begins with `prefix`; gives false
// at the end of the data.
bool read_line_with_prefix(LogReader& log, std::string_view prefix, LogPiece& piece,
                           bool& matched) {
  if (!read_log_line(log, piece)) return false;
  matched = has_prefix(piece.text, prefix);
  return true;
}

// Keeps a line of the block while the next ones are read, which may reuse the
// reader's buffers.
std::string_view keep(std::string_view line, char* buffer) {
  std::memcpy(buffer, line.data(), line.size());
  return std::string_view(buffer, line.size());
}

// Takes the fields from the three lines of a block, each without its last byte.
void parse_header_fields(std::string_view message_line, std::string_view time_line,
                         std::string_view subject_line, MessageHeader& header) {
  header.message_number = parse_message_number(message_line);

  // A message line that ends before column 24 carries neither ID nor HN.
  std::string_view rest = message_line.size() > kIdColumn ? message_line.substr(kIdColumn)
                                                          : std::string_view();
  std::size_t id_limit = rest.size() < kTextBytes ? rest.size() : kTextBytes;
  std::size_t id_size = 0;
  while (id_size < id_limit && rest[id_size] != ' ') ++id_size;
  assign(header.ID, rest.substr(0, id_size));
  assign(header.HN, cut_handle_name(rest.substr(id_size)));

  header.yy = static_cast<std::uint16_t>(two_digits(time_line, kYearColumn));
  header.month = static_cast<std::uint8_t>(two_digits(time_line, kMonthColumn));
  header.day = static_cast<std::uint8_t>(two_digits(time_line, kDayColumn));
  // A one-digit hour may stand with a leading blank; month and day may not.
  header.hour =
      static_cast<std::int16_t>(column(time_line, kHourColumn) == ' '
                                    ? column(time_line, kHourColumn + 1) - kDigitZero
                                    : two_digits(time_line, kHourColumn));

  header.is_reply = subject_line.size() >= kReplyColumn + kReplyMark.size() &&
                    subject_line.substr(kReplyColumn, kReplyMark.size()) == kReplyMark;
}

}  // namespace

void assign(ShortText& to, std::string_view text) {
  if (text.size() > kTextBytes) text = text.substr(0, kTextBytes);
  to = ShortText{};
  if (!text.empty()) std::memcpy(to.bytes, text.data(), text.size());
  to.size = static_cast<std::uint8_t>(text.size());
}

bool next_message_header(LogReader& log, MessageHeader& header) {
  char message_line[kPieceBytes];
  char time_line[kPieceBytes];
  LogPiece piece;
  bool matched = false;
  for (;;) {
    // A line that fails as line 2 or 3 of a block is used up: it is never tried
    // again as the line 1 of another.
    skip_lines_not_beginning_with(log, kMessagePrefix[0]);
    if (!read_line_with_prefix(log, kMessagePrefix, piece, matched)) return false;
    if (!matched) continue;
    std::string_view line1 = keep(without_last_byte(piece), message_line);
    if (!read_line_with_prefix(log, kTimePrefix, piece, matched)) return false;
    if (!matched) continue;
    std::string_view line2 = keep(without_last_byte(piece), time_line);
    if (!read_line_with_prefix(log, kSubjectPrefix, piece, matched)) return false;
    if (!matched) continue;
    parse_header_fields(line1, line2, without_last_byte(piece), header);
    return true;
  }
}

}  // namespace bdtally
