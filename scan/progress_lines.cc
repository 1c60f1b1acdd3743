#include "scan/progress_lines.h"

#include "report/texts.h"

namespace bdtally {

void ProgressLines::scanning() {
  put(out_, kScanning.bytes);
  put_line_end(out_);
  flush(out_);
  last_flush_ = clock_();
}

void ProgressLines::write_count(std::int64_t messages) {
  put(out_, "  ");
  put_int(out_, messages, 4);
  put(out_, ".");
  put_line_end(out_);
  const std::chrono::steady_clock::time_point now = clock_();
  if (now - last_flush_ >= kProgressPause) {
    flush(out_);
    last_flush_ = now;
  }
}

void ProgressLines::writing() {
  put(out_, kWriting.bytes);
  put_line_end(out_);
  flush(out_);
}

}  // namespace bdtally
