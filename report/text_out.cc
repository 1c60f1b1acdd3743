#include "report/text_out.h"

#include <charconv>
#include <cstring>

namespace bdtally {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlanks = "                                ";

void put_repeated(TextOut& out, std::string_view fill, std::size_t count) {
  while (count > 0) {
    std::size_t chunk = count < fill.size() ? count : fill.size();
    put(out, fill.substr(0, chunk));
    count -= chunk;
  }
}

void pad_left(TextOut& out, std::string_view digits, int width, std::string_view fill) {
  if (digits.size() < static_cast<std::size_t>(width)) {
    put_repeated(out, fill, width - digits.size());
  }
  put(out, digits);
}

// Decimal digits of |value|, written backwards from `end`; gives the first one.
char* digits_of(std::int64_t value, char* end) {
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  do {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return end;
}

}  // namespace

void start_writing(TextOut& out, std::FILE* file) {
  out.file_ = file;
  out.memory_ = nullptr;
  out.failed_ = false;
  out.used_ = 0;
}

void start_writing(TextOut& out, std::string* memory) {
  out.file_ = nullptr;
  out.memory_ = memory;
  out.failed_ = false;
  out.used_ = 0;
}

void flush(TextOut& out) {
  if (out.used_ == 0) return;
  if (out.file_ != nullptr) {
    if (std::fwrite(out.buffer_, 1, out.used_, out.file_) != out.used_)
      out.failed_ = true;
    if (std::fflush(out.file_) != 0) out.failed_ = true;
  } else if (out.memory_ != nullptr) {
    out.memory_->append(out.buffer_, out.used_);
  } else {
    out.failed_ = true;  // the file was closed
  }
  out.used_ = 0;
}

void finish_writing(TextOut& out) {
  flush(out);
  // Some file systems (NFS, some FUSE mounts) report a failed write only when
  // the file is closed.
  if (out.file_ != nullptr && std::fclose(out.file_) != 0) out.failed_ = true;
  out.file_ = nullptr;
}

void put(TextOut& out, std::string_view bytes) {
  while (!bytes.empty()) {
    if (out.used_ == kOutBufferBytes) flush(out);
    std::size_t room = kOutBufferBytes - out.used_;
    std::size_t chunk = bytes.size() < room ? bytes.size() : room;
    std::memcpy(out.buffer_ + out.used_, bytes.data(), chunk);
    out.used_ += chunk;
    bytes.remove_prefix(chunk);
  }
}

void put_line_end(TextOut& out) { put(out, kLineEnd); }

void put_int(TextOut& out, std::int64_t value, int width) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* first = digits_of(value, end);
  if (value < 0) *--first = '-';
  pad_left(out, std::string_view(first, end - first), width, kBlanks);
}

void put_int_zero_filled(TextOut& out, std::int64_t value, int width) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* first = digits_of(value, end);
  // The zeros go between the sign and the digits, as printf puts them.
  if (value < 0) {
    put(out, "-");
    width -= 1;
  }
  pad_left(out, std::string_view(first, end - first), width, "0000000000000000");
}

void put_text_left(TextOut& out, std::string_view text, int width) {
  put(out, text);
  if (text.size() < static_cast<std::size_t>(width)) {
    put_repeated(out, kBlanks, width - text.size());
  }
}

void put_fixed(TextOut& out, double value, int width, int decimals) {
  // to_chars gives the exact decimal expansion rounded as printf rounds it, and
  // the same bytes on every platform, whatever its C library's printf does.
  char digits[400];
  std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value,
                                              std::chars_format::fixed, decimals);
  pad_left(out, std::string_view(digits, result.ptr - digits), width, kBlanks);
}

}  // namespace bdtally
