// A log's blocks read on a thread of their own, a few ahead of the block being
// scanned, so that the system's copying of the file goes on while the scan
// works through the blocks before it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>  // std::unique_lock
#include <string_view>
#include <thread>

#include "scan/log_reader.h"

namespace bdtally {

/// Gives the blocks of another BlockSource, whose `next` it calls on a thread of
/// its own, at most kAheadBlocks blocks ahead of the one the scan holds, while
/// the scan takes longer over a block than two reads do; a scan that is faster
/// reads its blocks itself, as without the thread, into one buffer. A thread
/// that sleeps can take far longer to wake than a read takes on a busy machine,
/// so neither side sleeps while the other works: the thread yields while the
/// ring is full, for a while, and the scan that finds no block read and the
/// thread not reading reads the next itself. Large: keep it on the heap or in
/// static storage.
class ReadAhead {
 public:
  /// Blocks read and not yet given back; with the one the scan holds, the
  /// memory it reads into.
  static constexpr unsigned kAheadBlocks = 7;

  ReadAhead() = default;
  ~ReadAhead() { stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Starts reading `inner`, whose blocks are read into the buffer its `next` is
  /// given or lie in memory that stays put until the reading ends. The thread is
  /// started when the scan first proves the slower; where none can be, the scan
  /// reads every block in turn.
  void start(BlockSource inner);

  /// The blocks of `inner` in their order, each valid until the next is asked
  /// for, and each read failure on the block it ended.
  BlockSource source() { return BlockSource{next_block, this}; }

  /// Ends the reading: the thread stops once the block it is reading is read.
  /// The blocks given are no longer valid.
  void stop();

 private:
  static constexpr unsigned kSlots = kAheadBlocks + 1;

  // A lock held for a few instructions at a time. A std::mutex that finds
  // itself held puts the thread to sleep, and on a busy machine it can take
  // far longer to run again than the lock was held: this one yields instead.
  class YieldingLock {
   public:
    void lock() {
      while (held_.exchange(true, std::memory_order_acquire)) {
        while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
      }
    }
    void unlock() { held_.store(false, std::memory_order_release); }

   private:
    std::atomic<bool> held_{false};
  };

  struct Slot {
    char* buffer;  // its own, read into
    std::string_view block;
    bool failed;
  };

  static std::string_view next_block(void* state, char* buffer, bool& failed);
  void start_thread();
  void read_blocks();
  unsigned free_slots() const;
  bool worth_reading() const;
  // Reads the next block into its slot, `lock` held on entry and on return but
  // not while it reads. REQUIRES: no read under way, a free slot, and the data
  // not ended.
  void read_one(std::unique_lock<YieldingLock>& lock);
  // The scan's own read, with no block read ahead: into the buffer of the block
  // it gives back, which stays in its cache, as one buffer does read in turn.
  void read_in_turn(std::unique_lock<YieldingLock>& lock);

  BlockSource inner_ = {};
  std::thread thread_;
  // Held to change what follows; the thread looks at the atomics without it.
  YieldingLock lock_;
  // The thread sleeps here once it has yielded long enough.
  std::condition_variable_any wake_;
  // Counts of blocks since the start, of which slot count % kSlots holds the
  // next: read (by the thread or the scan), and given to the scan.
  std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint64_t> given_{0};
  std::atomic<std::int64_t> given_at_{0};  // when the scan took its block, in ns
  // How long a read takes and how long the scan works on a block, in ns, as
  // running means.
  std::atomic<std::int64_t> read_time_{0};
  std::int64_t work_time_ = 0;
  std::atomic<bool> engaged_{false};   // the scan is the slower: read ahead
  std::atomic<bool> reading_{false};   // a block is being read
  std::atomic<bool> ended_{false};     // the last block has been read
  std::atomic<bool> stopping_{false};  // the thread is to read no further
  bool asleep_ = false;                // the thread sleeps ...
  bool woken_ = false;                 // ... and has been told to wake
  bool no_thread_ = false;             // none could be started
  Slot slots_[kSlots] = {};
  char buffers_[kSlots][kBlockBytes];
};

}  // namespace bdtally
