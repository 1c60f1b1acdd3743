// Buffered output of bytes and of printf-style fields (%Nd, %0Nd, %-Ns, %N.Mf)
// whose widths count bytes. Every line end is CR LF. A value wider than its field
// is written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace bdtally {

inline constexpr std::size_t kOutBufferBytes = 16 * 1024;

class TextOut {
 public:
  TextOut() = default;
  // A copy would write the same buffered bytes a second time.
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  /// Whether a write to the file has failed since start_writing.
  bool failed() const { return failed_; }

 private:
  friend void start_writing(TextOut& out, std::FILE* file);
  friend void start_writing(TextOut& out, std::string* memory);
  friend void flush(TextOut& out);
  friend void finish_writing(TextOut& out);
  friend void put(TextOut& out, std::string_view bytes);
  friend void put_in_parts(TextOut& out, std::string_view bytes);
  friend char* take_room(TextOut& out, std::size_t bytes);

  std::FILE* file_ = nullptr;      // where the bytes go ...
  std::string* memory_ = nullptr;  // ... or, with no file, where they collect
  bool failed_ = false;
  std::size_t used_ = 0;
  char buffer_[kOutBufferBytes];
};

void start_writing(TextOut& out, std::FILE* file);
void start_writing(TextOut& out, std::string* memory);

/// Hands the buffered bytes on; a file that refuses them marks the output
/// failed, and a failed output takes no more bytes.
void flush(TextOut& out);

/// Flushes and closes the file, which takes no more bytes after it; a close that
/// fails marks the output failed too.
void finish_writing(TextOut& out);

/// The bytes as they are: copied straight into the buffer where it has room,
/// otherwise as much as fits, the buffer flushed, and on.
inline void put(TextOut& out, std::string_view bytes) {
  // An empty view may have no data to copy from at all: the loop takes it.
  if (!bytes.empty() && bytes.size() <= kOutBufferBytes - out.used_) {
    std::memcpy(out.buffer_ + out.used_, bytes.data(), bytes.size());
    out.used_ += bytes.size();
  } else {
    put_in_parts(out, bytes);
  }
}
void put_in_parts(TextOut& out, std::string_view bytes);

/// The next `bytes` bytes of the buffer, taken for the caller to fill, all of
/// them; null, and nothing taken, where the buffer has less room. A field
/// written there goes out with the bytes around it exactly as put would send it.
inline char* take_room(TextOut& out, std::size_t bytes) {
  if (bytes > kOutBufferBytes - out.used_) return nullptr;
  char* room = out.buffer_ + out.used_;
  out.used_ += bytes;
  return room;
}

inline void put_line_end(TextOut& out) { put(out, "\r\n"); }
/// %Nd: right-aligned in `width` bytes.
void put_int(TextOut& out, std::int64_t value, int width);
/// %0Nd: leading zeros up to `width` bytes.
void put_int_zero_filled(TextOut& out, std::int64_t value, int width);
/// %-Ns: the text whole, blanks after it up to `width` bytes.
void put_text_left(TextOut& out, std::string_view text, int width);
inline constexpr int kMostDecimals = 9;
/// %N.Mf: rounded to nearest on the exact binary value, ties to even, as printf
/// does. REQUIRES: 0 <= decimals <= kMostDecimals.
void put_fixed(TextOut& out, double value, int width, int decimals);

}  // namespace bdtally
