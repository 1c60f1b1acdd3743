#include "scan/read_ahead.h"

#include <system_error>

namespace bdtally {

bool ReadAhead::start(BlockSource inner) {
  stop();
  inner_ = inner;
  read_ = given_ = 0;
  thread_waits_ = scan_waits_ = ended_ = stopping_ = false;
  try {
    thread_ = std::thread(&ReadAhead::read_blocks, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ReadAhead::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  room_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void ReadAhead::read_blocks() {
  for (;;) {
    unsigned slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The slot of the block the scan holds is not free. A full ring waits
      // until half of it is free again, so that each wake reads several blocks.
      const auto free = [this] { return kSlots - (read_ - given_) - (given_ > 0); };
      if (free() == 0 && !stopping_) {
        thread_waits_ = true;
        room_.wait(lock, [&] { return stopping_ || free() >= kSlots / 2; });
        thread_waits_ = false;
      }
      if (stopping_) return;
      slot = static_cast<unsigned>(read_ % kSlots);
    }
    bool failed = false;
    const std::string_view block = inner_.next(inner_.state, buffers_[slot], failed);
    const bool last = block.size() < kBlockBytes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[slot] = {block, failed};
      ++read_;
      ended_ = last;
      if (scan_waits_) filled_.notify_one();
    }
    if (last) return;
  }
}

std::string_view ReadAhead::next_block(void* state, char*, bool& failed) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(state);
  std::unique_lock<std::mutex> lock(ahead.mutex_);
  // The block given before is given back by this call.
  if (ahead.thread_waits_ && kSlots - (ahead.read_ - ahead.given_) >= kSlots / 2) {
    ahead.room_.notify_one();
  }
  if (ahead.read_ == ahead.given_) {
    if (ahead.ended_) return std::string_view();
    ahead.scan_waits_ = true;
    ahead.filled_.wait(lock, [&] { return ahead.read_ > ahead.given_; });
    ahead.scan_waits_ = false;
  }
  const Slot& slot = ahead.slots_[ahead.given_ % kSlots];
  ++ahead.given_;
  if (slot.failed) failed = true;
  return slot.block;
}

}  // namespace bdtally
