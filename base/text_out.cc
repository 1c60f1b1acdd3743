#include "base/text_out.h"

#include <cstdint>
#include <cstring>

namespace bdtally {
namespace {

constexpr std::string_view kBlanks = "                                ";

void put_repeated(TextOut& out, std::string_view fill, std::size_t count) {
  while (count > 0) {
    std::size_t chunk = count < fill.size() ? count : fill.size();
    put(out, fill.substr(0, chunk));
    count -= chunk;
  }
}

// The digits after fill bytes up to `width`, in the buffer at once where it
// has room for them all.
void pad_left(TextOut& out, std::string_view digits, int width, std::string_view fill) {
  const std::size_t pad =
      digits.size() < static_cast<std::size_t>(width) ? width - digits.size() : 0;
  if (char* room = take_room(out, pad + digits.size())) {
    std::memset(room, fill[0], pad);
    std::memcpy(room + pad, digits.data(), digits.size());
    return;
  }
  put_repeated(out, fill, pad);
  put(out, digits);
}

std::uint64_t magnitude_of(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

// How many decimal digits `magnitude` has: 1 to 20.
int digit_count(std::uint64_t magnitude) {
  int count = 1;
  for (std::uint64_t power = 10; magnitude >= power && count < 20; power *= 10) ++count;
  return count;
}

// Decimal digits of |value|, written backwards from `end`; gives the first one.
char* digits_of(std::int64_t value, char* end) {
  std::uint64_t magnitude = magnitude_of(value);
  do {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return end;
}

// The digits of m * 2^e for e > 10, which needs more than 64 bits: the
// decimal digits multiplied by 2^32 at a time, backwards from `end`. Gives the
// first digit.
char* large_integer_digits(std::uint64_t m, int e, char* end) {
  char* first = digits_of(static_cast<std::int64_t>(m), end);
  while (e > 0) {
    const int shift = e < 32 ? e : 32;
    e -= shift;
    std::uint64_t carry = 0;
    for (char* at = end; at-- != first;) {
      const std::uint64_t product =
          (static_cast<std::uint64_t>(*at - '0') << shift) + carry;
      *at = static_cast<char>('0' + product % 10);
      carry = product / 10;
    }
    for (; carry != 0; carry /= 10) *--first = static_cast<char>('0' + carry % 10);
  }
  return first;
}

// A double's value to `decimals` places as printf's %f writes it: rounded to
// the nearest on the exact binary value, ties to even, on every platform alike.
// A double is m * 2^e exactly; with e < 0, its fraction times 10^decimals is
// cut to an integer and the remainder decides the rounding, all in integers. Written
// backwards from `end`; gives the first byte.
char* fixed_digits(double value, int decimals, char* end) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  char* at = end;
  if (biased == 0x7FF) {
    const std::string_view word = fraction != 0 ? "nan" : "inf";
    at -= word.size();
    std::memcpy(at, word.data(), word.size());
  } else {
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int e = (biased == 0 ? 1 : biased) - 1075;
    if (e >= 0) {
      for (int i = 0; i < decimals; ++i) *--at = '0';
      if (decimals > 0) *--at = '.';
      at = e <= 10 ? digits_of(static_cast<std::int64_t>(m << e), at)
                   : large_integer_digits(m, e, at);
    } else {
      // The whole units, and the fraction's bits, over 2^k.
      const int k = -e;
      std::uint64_t whole = k < 64 ? m >> k : 0;
      const std::uint64_t part = k < 64 ? m - (whole << k) : m;
      std::uint64_t unit = 1;  // 10^decimals
      unsigned __int128 scaled = part;
      for (int i = 0; i < decimals; ++i) {
        scaled *= 10;
        unit *= 10;
      }
      std::uint64_t places = 0;  // the decimals as one number, below unit
      // Below 2^-127 of the last place kept, the fraction rounds to zero.
      if (k < 128) {
        places = static_cast<std::uint64_t>(scaled >> k);
        const unsigned __int128 rest =
            scaled - (static_cast<unsigned __int128>(places) << k);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (k - 1);
        const bool odd = ((decimals > 0 ? places : whole) & 1) != 0;
        if (rest > half || (rest == half && odd)) {
          places += 1;
          if (places == unit) {
            places = 0;
            whole += 1;
          }
        }
      }
      for (int i = 0; i < decimals; ++i) {
        *--at = static_cast<char>('0' + places % 10);
        places /= 10;
      }
      if (decimals > 0) *--at = '.';
      at = digits_of(static_cast<std::int64_t>(whole), at);
    }
  }
  if (negative) *--at = '-';
  return at;
}

}  // namespace

void start_writing(TextOut& out, std::FILE* file) {
  // Each flush is one write of the file's own: bytes left in the C library's
  // buffer after a failed write could still go out later, after others.
  std::setvbuf(file, nullptr, _IONBF, 0);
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
  if (out.failed_) {
    // After a write that failed nothing more goes out: what the file holds
    // stays a clean beginning, not a text with a hole that looks whole.
  } else if (out.file_ != nullptr) {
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

void put_in_parts(TextOut& out, std::string_view bytes) {
  while (!bytes.empty()) {
    if (out.used_ == kOutBufferBytes) flush(out);
    std::size_t room = kOutBufferBytes - out.used_;
    std::size_t chunk = bytes.size() < room ? bytes.size() : room;
    std::memcpy(out.buffer_ + out.used_, bytes.data(), chunk);
    out.used_ += chunk;
    bytes.remove_prefix(chunk);
  }
}

void put_int(TextOut& out, std::int64_t value, int width) {
  const int length = digit_count(magnitude_of(value)) + (value < 0 ? 1 : 0);
  const int field = width > length ? width : length;
  if (char* room = take_room(out, field)) {
    char* first = digits_of(value, room + field);
    if (value < 0) *--first = '-';
    std::memset(room, ' ', first - room);
    return;
  }
  char digits[24];
  char* end = digits + sizeof digits;
  char* first = digits_of(value, end);
  if (value < 0) *--first = '-';
  pad_left(out, std::string_view(first, end - first), width, kBlanks);
}

void put_int_zero_filled(TextOut& out, std::int64_t value, int width) {
  // The zeros go between the sign and the digits, as printf puts them.
  const int sign = value < 0 ? 1 : 0;
  const int length = digit_count(magnitude_of(value)) + sign;
  const int field = width > length ? width : length;
  if (char* room = take_room(out, field)) {
    char* first = digits_of(value, room + field);
    std::memset(room + sign, '0', first - (room + sign));
    if (sign != 0) *room = '-';
    return;
  }
  char digits[24];
  char* end = digits + sizeof digits;
  char* first = digits_of(value, end);
  if (value < 0) {
    put(out, "-");
    width -= 1;
  }
  pad_left(out, std::string_view(first, end - first), width, "0000000000000000");
}

void put_text_left(TextOut& out, std::string_view text, int width) {
  put(out, text);
  if (text.size() < static_cast<std::size_t>(width)) {
    const std::size_t blanks = width - text.size();
    if (char* room = take_room(out, blanks)) {
      std::memset(room, ' ', blanks);
    } else {
      put_repeated(out, kBlanks, blanks);
    }
  }
}

void put_fixed(TextOut& out, double value, int width, int decimals) {
  // The largest double has 309 digits before the point.
  char text[320 + kMostDecimals];
  char* end = text + sizeof text;
  const char* first = fixed_digits(value, decimals, end);
  pad_left(out, std::string_view(first, static_cast<std::size_t>(end - first)), width,
           kBlanks);
}

}  // namespace bdtally
