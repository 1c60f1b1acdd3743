#include "scan/read_ahead.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace bdtally {
namespace {

using Clock = std::chrono::steady_clock;

// How long the thread yields with nothing to read before it sleeps: longer than
// the scan takes over the blocks of a full ring, however hard their lines.
constexpr std::chrono::milliseconds kYieldFor(2);

// The running mean of a time over the last few blocks, so that a block whose
// scan or read the system held up does not swing the choice.
std::int64_t smoothed(std::int64_t mean, std::int64_t time) {
  return mean == 0 ? time : mean + (time - mean) / 8;
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Clock::now().time_since_epoch())
      .count();
}

}  // namespace

void ReadAhead::start(BlockSource inner) {
  stop();
  inner_ = inner;
  read_ = 0;
  given_ = 0;
  given_at_ = read_time_ = 0;
  work_time_ = 0;
  reading_ = ended_ = stopping_ = engaged_ = false;
  asleep_ = woken_ = no_thread_ = false;
  for (unsigned i = 0; i < kSlots; ++i) {
    slots_[i] = Slot{buffers_[i], std::string_view(), false};
  }
}

void ReadAhead::start_thread() {
  try {
    thread_ = std::thread(&ReadAhead::read_blocks, this);
  } catch (const std::system_error&) {
    // No thread to be had: the scan goes on reading in turn.
    std::lock_guard<YieldingLock> lock(lock_);
    engaged_ = false;
    no_thread_ = true;
  }
}

void ReadAhead::stop() {
  {
    std::lock_guard<YieldingLock> lock(lock_);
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

void ReadAhead::read_one(std::unique_lock<YieldingLock>& lock) {
  const std::uint64_t read = read_.load();
  const unsigned slot = static_cast<unsigned>(read % kSlots);
  reading_ = true;
  lock.unlock();
  const std::int64_t start = now_ns();
  bool failed = false;
  const std::string_view block = inner_.next(inner_.state, slots_[slot].buffer, failed);
  read_time_ = smoothed(read_time_, now_ns() - start);
  lock.lock();
  slots_[slot].block = block;
  slots_[slot].failed = failed;
  if (block.size() < kBlockBytes) ended_ = true;
  read_ = read + 1;
  reading_ = false;
}

bool ReadAhead::worth_reading() const {
  return engaged_ && !reading_ && free_slots() > 0;
}

void ReadAhead::read_in_turn(std::unique_lock<YieldingLock>& lock) {
  const std::uint64_t given = given_;
  if (given > 0) {
    std::swap(slots_[given % kSlots].buffer, slots_[(given - 1) % kSlots].buffer);
  }
  read_one(lock);
}

void ReadAhead::read_blocks() {
  Clock::time_point last_read = Clock::now();
  while (!stopping_ && !ended_) {
    if (worth_reading()) {
      std::unique_lock<YieldingLock> lock(lock_);
      if (!stopping_ && !ended_ && worth_reading()) read_one(lock);
      last_read = Clock::now();
    } else if (engaged_ && Clock::now() - last_read < kYieldFor) {
      std::this_thread::yield();
    } else {
      // The scan is the faster, or has stopped for a while: sleep until it is
      // the slower again.
      std::unique_lock<YieldingLock> lock(lock_);
      asleep_ = true;
      wake_.wait(lock, [this] { return woken_; });
      asleep_ = woken_ = false;
      last_read = Clock::now();
    }
  }
}

std::string_view ReadAhead::next_block(void* state, char*, bool& failed) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(state);
  // How long the scan worked on the block it gives back now.
  const std::int64_t worked = now_ns() - ahead.given_at_;
  if (ahead.given_ > 0) ahead.work_time_ = smoothed(ahead.work_time_, worked);
  std::unique_lock<YieldingLock> lock(ahead.lock_);
  // No block read ahead: the reads have not kept ahead of the scan, which is
  // faster than they are; the thread stops until the scan is the slower again.
  if (ahead.read_ == ahead.given_) ahead.engaged_ = false;
  while (ahead.read_ == ahead.given_) {
    if (ahead.ended_) return std::string_view();
    if (ahead.reading_) {
      lock.unlock();
      while (ahead.reading_) std::this_thread::yield();
      lock.lock();
    } else {
      ahead.read_in_turn(lock);
    }
  }
  const std::uint64_t given = ahead.given_;
  const Slot& slot = ahead.slots_[given % kSlots];
  ahead.given_ = given + 1;
  ahead.given_at_ = now_ns();
  if (slot.failed) failed = true;
  // Blocks that keep the scan for longer than two reads take: reading ahead
  // while it works pays. The thread is started the first time they do.
  if (ahead.work_time_ > 2 * ahead.read_time_ && !ahead.no_thread_) {
    ahead.engaged_ = true;
    if (ahead.asleep_ && !ahead.woken_) {
      ahead.woken_ = true;
      ahead.wake_.notify_one();
    }
    lock.unlock();
    if (!ahead.thread_.joinable()) ahead.start_thread();
  }
  return slot.block;
}

}  // namespace bdtally
