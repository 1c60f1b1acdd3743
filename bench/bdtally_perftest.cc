// The reader and the whole run over a generated log held in memory, beside a
// baseline that only counts its lines, all in one run:
//   build-bench/bench/bdtally_perftest bench/data/big.LOG
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scan/run_driver.h"
#include "tests/helpers.h"

namespace {

std::string g_log_bytes;

void set_bytes_processed(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(g_log_bytes.size()));
}

// What `wc -l` does: the floor for one pass over the bytes.
void BM_CountLines(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* at = g_log_bytes.data();
    const char* end = at + g_log_bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
      ++lines;
      ++at;
    }
    benchmark::DoNotOptimize(lines);
  }
  set_bytes_processed(state);
}
BENCHMARK(BM_CountLines);

// The blocks copied one by one into a buffer of the reader's size, as the
// reader's reads leave them, alone and then marked.
template <bool kMark>
void copy_blocks(benchmark::State& state) {
  static char block[bdtally::kBlockBytes];
  static bdtally::WordMarks marks[bdtally::kBlockBytes / 64 + 1];
  for (auto _ : state) {
    std::size_t marked = 0;
    for (std::size_t at = 0; at < g_log_bytes.size(); at += bdtally::kBlockBytes) {
      std::size_t size = std::min(bdtally::kBlockBytes, g_log_bytes.size() - at);
      std::memcpy(block, g_log_bytes.data() + at, size);
      benchmark::ClobberMemory();
      if (kMark)
        marked +=
            bdtally::mark_bytes(block, size, 'M', bdtally::kPieceBytes, marks).last_line;
    }
    benchmark::DoNotOptimize(marked);
  }
  set_bytes_processed(state);
}
void BM_CopyBlocks(benchmark::State& state) { copy_blocks<false>(state); }
BENCHMARK(BM_CopyBlocks);
void BM_MarkBlocks(benchmark::State& state) { copy_blocks<true>(state); }
BENCHMARK(BM_MarkBlocks);

void BM_SkipToBlocks(benchmark::State& state) {
  auto lines = std::make_unique<bdtally::LogReader>();
  for (auto _ : state) {
    lines->start(g_log_bytes, 'M');
    bdtally::LogPiece piece;
    std::size_t pieces = 0;
    for (;;) {
      lines->skip_to_opening_piece();
      if (!lines->read_log_line(piece)) break;
      ++pieces;
    }
    benchmark::DoNotOptimize(pieces);
  }
  set_bytes_processed(state);
}
BENCHMARK(BM_SkipToBlocks);

void BM_ReadHeaders(benchmark::State& state) {
  auto reader = std::make_unique<bdtally::HeaderReader>();
  for (auto _ : state) {
    reader->start(g_log_bytes);
    bdtally::MessageHeader header;
    std::size_t headers = 0;
    while (reader->next_message_header(header)) ++headers;
    benchmark::DoNotOptimize(headers);
  }
  set_bytes_processed(state);
}
BENCHMARK(BM_ReadHeaders);

// The poster lookups of the log alone, its headers read beforehand, each ID
// asked ahead sixteen lookups before its own, as the scan's look-ahead holds
// from eight to 24 messages read.
void BM_PosterLookups(benchmark::State& state) {
  static std::vector<bdtally::MessageHeader> headers = [] {
    std::vector<bdtally::MessageHeader> all;
    auto reader = std::make_unique<bdtally::HeaderReader>();
    reader->start(g_log_bytes);
    bdtally::MessageHeader header;
    while (reader->next_message_header(header)) all.push_back(header);
    return all;
  }();
  bdtally::OwnedPosterTable table(bdtally::create_poster_table({1, 2}));
  bdtally::MessageDay day = bdtally::make_date_stamp(97, 5, 12);
  constexpr std::size_t kAhead = 16;
  const std::size_t count = headers.size();
  for (auto _ : state) {
    bdtally::clear_poster_table(*table);
    for (std::size_t i = 0; i < count && i < kAhead; ++i) {
      bdtally::ask_ahead(*table, headers[i].ID);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) bdtally::ask_ahead(*table, headers[i + kAhead].ID);
      const bdtally::MessageHeader& header = headers[i];
      benchmark::DoNotOptimize(bdtally::find_or_add_poster(
          *table, header.ID, header.HN, header.is_reply, day.stamp, day.day_number));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * headers.size()));
}
BENCHMARK(BM_PosterLookups);

void BM_WholeRun(benchmark::State& state) {
  auto run = std::make_unique<bdtally::Run>();
  if (!bdtally::obtain_poster_table(*run, {1, 2})) state.SkipWithError("no memory");
  for (auto _ : state) {
    std::string progress;
    std::string report;
    bdtally::testing_helpers::tally(*run, g_log_bytes, &progress, &report);
    benchmark::DoNotOptimize(report.data());
  }
  set_bytes_processed(state);
}
BENCHMARK(BM_WholeRun);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bdtally_perftest LOG [benchmark options]\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    g_log_bytes.append(buffer, got);
  std::fclose(file);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
