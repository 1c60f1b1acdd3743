#include "scan/read_ahead.h"

#include <chrono>
#include <system_error>

namespace bdtally {
namespace {

// How long the thread yields with nothing to read before it sleeps: longer than
// the scan takes over the blocks of a full ring, however hard their lines.
constexpr std::chrono::milliseconds kYieldFor(2);

}  // namespace

bool ReadAhead::start(BlockSource inner) {
  stop();
  inner_ = inner;
  read_ = 0;
  given_ = 0;
  reading_ = ended_ = stopping_ = false;
  asleep_ = woken_ = false;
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
    woken_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

unsigned ReadAhead::free_slots() const {
  // The slot of the block the scan holds is not free.
  const std::uint64_t given = given_.load();
  return kSlots - static_cast<unsigned>(read_.load() - given) - (given > 0 ? 1 : 0);
}

void ReadAhead::read_one(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t read = read_.load();
  const unsigned slot = static_cast<unsigned>(read % kSlots);
  reading_ = true;
  lock.unlock();
  bool failed = false;
  const std::string_view block = inner_.next(inner_.state, buffers_[slot], failed);
  lock.lock();
  slots_[slot] = {block, failed};
  if (block.size() < kBlockBytes) ended_ = true;
  read_ = read + 1;
  reading_ = false;
}

void ReadAhead::read_blocks() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last_read = Clock::now();
  while (!stopping_ && !ended_) {
    if (!reading_ && free_slots() > 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!stopping_ && !ended_ && !reading_ && free_slots() > 0) read_one(lock);
      last_read = Clock::now();
    } else if (Clock::now() - last_read < kYieldFor) {
      std::this_thread::yield();
    } else {
      // The scan has stopped for a while: sleep until it has used half the ring.
      std::unique_lock<std::mutex> lock(mutex_);
      asleep_ = true;
      wake_.wait(lock, [this] { return woken_; });
      asleep_ = woken_ = false;
      last_read = Clock::now();
    }
  }
}

std::string_view ReadAhead::next_block(void* state, char*, bool& failed) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(state);
  std::unique_lock<std::mutex> lock(ahead.mutex_);
  while (ahead.read_ == ahead.given_) {
    if (ahead.ended_) return std::string_view();
    if (ahead.reading_) {
      lock.unlock();
      while (ahead.reading_) std::this_thread::yield();
      lock.lock();
    } else {
      ahead.read_one(lock);
    }
  }
  const std::uint64_t given = ahead.given_.load();
  const Slot& slot = ahead.slots_[given % kSlots];
  // The block given before is given back now.
  ahead.given_ = given + 1;
  if (ahead.asleep_ && !ahead.woken_ && ahead.free_slots() >= kSlots / 2) {
    ahead.woken_ = true;
    ahead.wake_.notify_one();
  }
  if (slot.failed) failed = true;
  return slot.block;
}

}  // namespace bdtally
