#include "scan/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace bdtally {
namespace {

// Blocks cut from a text and read into the buffer given, as a file's are; one
// block may come short with its read failed.
struct TextBlocks {
  std::string text;
  int fails_at = -1;  // the block whose read fails halfway
  std::size_t at = 0;
  std::atomic<int> calls{0};
  std::chrono::milliseconds read_pause{0};     // how long each read takes
  std::thread::id scan;                         // the scan's thread ...
  std::atomic<int> read_elsewhere{0};           // ... and the reads made on another
};

std::string_view next_text_block(void* state, char* buffer, bool& failed) {
  TextBlocks& blocks = *static_cast<TextBlocks*>(state);
  const int call = blocks.calls++;
  if (std::this_thread::get_id() != blocks.scan) ++blocks.read_elsewhere;
  std::this_thread::sleep_for(blocks.read_pause);
  std::size_t size = std::min(kBlockBytes, blocks.text.size() - blocks.at);
  if (call == blocks.fails_at) {
    size /= 2;
    failed = true;
  }
  std::memcpy(buffer, blocks.text.data() + blocks.at, size);
  blocks.at += size;
  return std::string_view(buffer, size);
}

std::string random_text(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// The blocks come whole and in order, all but the last full, and each stays as
// it was while it is held, though the thread reads on into the ring around it.
TEST(ReadAheadTest, GivesTheBlocksInOrderEachUnchangedWhileHeld) {
  constexpr std::size_t B = kBlockBytes;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, B - 1, B, B + 1, 3 * B,
                           (ReadAhead::kAheadBlocks + 5) * B + 7}) {
    TextBlocks blocks;
    blocks.text = random_text(size);
    auto ahead = std::make_unique<ReadAhead>();
    ahead->start(BlockSource{next_text_block, &blocks});
    const BlockSource source = ahead->source();
    std::string got;
    bool failed = false;
    for (;;) {
      const std::string_view block = source.next(source.state, nullptr, failed);
      const std::string copy(block);
      pause();
      ASSERT_EQ(copy, block) << size << " at " << got.size();
      got += copy;
      if (block.size() < B) break;
    }
    EXPECT_FALSE(failed) << size;
    EXPECT_TRUE(got == blocks.text) << size;
  }
}

// A failed read is told with the block it ended, which is the last; none before
// it is marked: whether the scan reads its blocks itself, as it does when it is
// the faster, or the thread reads them ahead, as it does for a slow scan.
TEST(ReadAheadTest, TellsAFailedReadWithTheBlockItEnded) {
  for (bool slow_scan : {false, true}) {
    for (int fails_at : {0, 1, static_cast<int>(ReadAhead::kAheadBlocks) + 3}) {
      TextBlocks blocks;
      blocks.text = random_text(30 * kBlockBytes);
      blocks.fails_at = fails_at;
      auto ahead = std::make_unique<ReadAhead>();
      ahead->start(BlockSource{next_text_block, &blocks});
      const BlockSource source = ahead->source();
      for (int i = 0;; ++i) {
        bool failed = false;
        const std::string_view block = source.next(source.state, nullptr, failed);
        EXPECT_EQ(i == fails_at, failed) << fails_at << " at " << i;
        if (slow_scan) pause();
        if (block.size() < kBlockBytes) {
          EXPECT_EQ(fails_at, i);
          EXPECT_EQ(kBlockBytes / 2, block.size());
          break;
        }
      }
      EXPECT_EQ(fails_at + 1, blocks.calls.load());
    }
  }
}

// A scan that ends early leaves the rest unread: the thread reads no further
// than its ring ahead of the block held, and stops when told.
TEST(ReadAheadTest, ReadsNoFurtherThanItsRingAhead) {
  TextBlocks blocks;
  blocks.text = random_text(100 * kBlockBytes);
  auto ahead = std::make_unique<ReadAhead>();
  ahead->start(BlockSource{next_text_block, &blocks});
  const BlockSource source = ahead->source();
  bool failed = false;
  for (int taken = 1; taken <= 3; ++taken) {
    const std::string_view block = source.next(source.state, nullptr, failed);
    EXPECT_EQ(
        std::string_view(blocks.text).substr((taken - 1) * kBlockBytes, kBlockBytes),
        block);
    for (int i = 0; i < 20; ++i) pause();
    EXPECT_LE(blocks.calls.load(), taken + static_cast<int>(ReadAhead::kAheadBlocks));
  }
  ahead->stop();
  EXPECT_LE(blocks.calls.load(), 3 + static_cast<int>(ReadAhead::kAheadBlocks));
}

// The thread reads only for a scan that is the slower: one that takes longer
// over a block than two reads take. For a scan that keeps up with the reads,
// every block is read on the scan's own thread.
TEST(ReadAheadTest, ReadsAheadOnlyForAScanSlowerThanTheReads) {
  for (bool slow_scan : {false, true}) {
    TextBlocks blocks;
    blocks.text = random_text(40 * kBlockBytes);
    blocks.scan = std::this_thread::get_id();
    if (!slow_scan) blocks.read_pause = std::chrono::milliseconds(2);
    auto ahead = std::make_unique<ReadAhead>();
    ahead->start(BlockSource{next_text_block, &blocks});
    const BlockSource source = ahead->source();
    bool failed = false;
    while (source.next(source.state, nullptr, failed).size() == kBlockBytes) {
      if (slow_scan) {
        for (int i = 0; i < 2; ++i) pause();
      }
    }
    ahead->stop();
    if (slow_scan) {
      EXPECT_GT(blocks.read_elsewhere.load(), 20) << "of " << blocks.calls.load();
    } else {
      EXPECT_EQ(0, blocks.read_elsewhere.load());
    }
  }
}

}  // namespace
}  // namespace bdtally
