// A log's blocks read on a thread of their own, a few ahead of the block being
// scanned, so that the system's copying of the file goes on while the scan
// works through the blocks before it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "scan/log_reader.h"

namespace bdtally {

/// Gives the blocks of another BlockSource, whose `next` it calls on a thread of
/// its own, at most kAheadBlocks blocks ahead of the one the scan holds. Large:
/// keep it on the heap or in static storage.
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
  /// given or lie in memory that stays put until the reading ends. False when no
  /// thread could be started; then nothing was read.
  bool start(BlockSource inner);

  /// The blocks of `inner` in their order, each valid until the next is asked
  /// for, and each read failure on the block it ended.
  BlockSource source() { return BlockSource{next_block, this}; }

  /// Ends the reading: the thread stops once the block it is reading is read.
  /// The blocks given are no longer valid.
  void stop();

 private:
  static constexpr unsigned kSlots = kAheadBlocks + 1;

  struct Slot {
    std::string_view block;
    bool failed;
  };

  static std::string_view next_block(void* state, char* buffer, bool& failed);
  void read_blocks();

  BlockSource inner_ = {};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable room_;    // the thread waits here for a free slot
  std::condition_variable filled_;  // the scan waits here for the next block
  // Counts of blocks since the start, of which slot count % kSlots holds the
  // next: read by the thread, and given to the scan.
  std::uint64_t read_ = 0;
  std::uint64_t given_ = 0;
  bool thread_waits_ = false;
  bool scan_waits_ = false;
  bool ended_ = false;     // the thread read the last block
  bool stopping_ = false;  // the thread is to read no further
  Slot slots_[kSlots] = {};
  char buffers_[kSlots][kBlockBytes];
};

}  // namespace bdtally
