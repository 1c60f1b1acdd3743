// The header blocks of a log read the plain way, straight from the rules and a
// byte at a time: the whole log translated as text, cut into pieces, and the
// three-line test tried on them one after the other. Tests and the fuzzer hold
// the reader to it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace bdtally {
namespace plain {

inline constexpr std::size_t kPieceBytes = 199;
inline constexpr std::size_t kTextBytes = 30;

/// A piece, and where it starts and ends: the bytes of the log before it, CR
/// bytes counted, up to the last byte of the piece before; and before the
/// piece after it.
struct OffsetPiece {
  std::string text;
  std::uint64_t offset = 0;
  std::uint64_t end = 0;
};

/// The pieces of a log, each with its LF when it has one.
inline std::vector<OffsetPiece> offset_pieces(const std::string& bytes) {
  std::vector<OffsetPiece> result;
  OffsetPiece piece;
  for (std::size_t at = 0; at < bytes.size() && bytes[at] != '\x1A'; ++at) {
    char c = bytes[at];
    // A piece that the data ends ends after the CR bytes behind it too.
    piece.end = at + 1;
    if (c == '\r') continue;
    piece.text += c;
    if (c == '\n' || piece.text.size() == kPieceBytes) {
      result.push_back(piece);
      piece = {std::string(), at + 1, at + 1};
    }
  }
  if (!piece.text.empty()) result.push_back(piece);
  return result;
}

inline std::vector<std::string> pieces(const std::string& bytes) {
  std::vector<std::string> result;
  for (const OffsetPiece& piece : offset_pieces(bytes)) result.push_back(piece.text);
  return result;
}

struct Header {
  std::int32_t message_number = 0;
  std::string id;
  std::string hn;
  std::uint16_t yy = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::int16_t hour = 0;
  bool is_reply = false;
  std::uint64_t end_offset = 0;  // where its subject line's piece ends
  std::string subject_piece;     // that piece, its LF (where it has one) kept

  bool operator==(const Header& o) const {
    return message_number == o.message_number && id == o.id && hn == o.hn && yy == o.yy &&
           month == o.month && day == o.day && hour == o.hour && is_reply == o.is_reply &&
           end_offset == o.end_offset;
  }
};

/// How a failing test shows a header: every field, the texts' bytes escaped.
inline void PrintTo(const Header& h, std::ostream* out) {
  auto text = [out](const std::string& bytes) {
    *out << '"';
    for (unsigned char c : bytes) {
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
        *out << static_cast<char>(c);
      } else {
        const char* digits = "0123456789ABCDEF";
        *out << "\\x" << digits[c >> 4] << digits[c & 15];
      }
    }
    *out << '"';
  };
  *out << "{number " << h.message_number << ", ID ";
  text(h.id);
  *out << ", HN ";
  text(h.hn);
  *out << ", yy " << h.yy << ", month " << int{h.month} << ", day " << int{h.day}
       << ", hour " << h.hour << (h.is_reply ? ", reply" : ", no reply") << ", ends at "
       << h.end_offset << "}";
}

// Byte n of a line, 0 past its end.
inline int byte_at(const std::string& line, std::size_t n) {
  return n < line.size() ? static_cast<unsigned char>(line[n]) : 0;
}

inline int two_digits(const std::string& line, std::size_t n) {
  return 10 * (byte_at(line, n) - '0') + (byte_at(line, n + 1) - '0');
}

inline Header fields(const std::string& line1, const std::string& line2,
                     const std::string& line3) {
  Header h;
  std::size_t at = 10;
  std::size_t end = line1.size() < 15 ? line1.size() : 15;
  while (at < end && (line1[at] == ' ' || (line1[at] >= '\t' && line1[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < end && (line1[at] == '+' || line1[at] == '-')) negative = line1[at++] == '-';
  for (; at < end && line1[at] >= '0' && line1[at] <= '9'; ++at) {
    h.message_number = 10 * h.message_number + (line1[at] - '0');
  }
  if (negative) h.message_number = -h.message_number;

  if (line1.size() > 24) {
    std::size_t id_end = 24;
    while (id_end < line1.size() && id_end < 24 + kTextBytes && line1[id_end] != ' ')
      ++id_end;
    h.id = line1.substr(24, id_end - 24);
    h.hn = line1.substr(id_end);
    // Cut before the double-byte character that would cross the 30th byte.
    if (h.hn.size() > kTextBytes) {
      std::size_t kept = 0;
      for (;;) {
        unsigned char c = static_cast<unsigned char>(h.hn[kept]);
        std::size_t width = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        if (kept + width > kTextBytes) break;
        kept += width;
      }
      h.hn.resize(kept);
    }
  }
  h.yy = static_cast<std::uint16_t>(two_digits(line2, 6));
  h.month = static_cast<std::uint8_t>(two_digits(line2, 9));
  h.day = static_cast<std::uint8_t>(two_digits(line2, 12));
  h.hour = static_cast<std::int16_t>(byte_at(line2, 15) == ' ' ? byte_at(line2, 16) - '0'
                                                               : two_digits(line2, 15));
  h.is_reply = line3.size() >= 9 && line3.compare(6, 3, "Re:") == 0;
  return h;
}

/// Every accepted header block of the log; and, when asked, where each block's
/// message line starts.
inline std::vector<Header> headers(const std::string& bytes,
                                   std::vector<std::uint64_t>* starts = nullptr) {
  std::vector<OffsetPiece> all = offset_pieces(bytes);
  std::vector<Header> result;
  auto begins = [](const std::string& piece, const char* prefix) {
    return piece.compare(0, std::string(prefix).size(), prefix) == 0;
  };
  // A line's fields are read without its last byte, the LF where it has one.
  auto line = [](const std::string& piece) { return piece.substr(0, piece.size() - 1); };
  std::size_t i = 0;
  while (i < all.size()) {
    const OffsetPiece& p1 = all[i++];
    if (!begins(p1.text, "Message  #")) continue;
    if (i == all.size()) break;
    const std::string& p2 = all[i++].text;
    if (!begins(p2, "Time:")) continue;
    if (i == all.size()) break;
    const OffsetPiece& p3 = all[i++];
    if (!begins(p3.text, "Subj:")) continue;
    result.push_back(fields(line(p1.text), line(p2), line(p3.text)));
    result.back().end_offset = p3.end;
    result.back().subject_piece = p3.text;
    if (starts != nullptr) starts->push_back(p1.offset);
  }
  return result;
}

}  // namespace plain
}  // namespace bdtally
