// The reader and the whole run over a generated log held in memory, beside a
// baseline that only counts its lines, all in one run:
//   build-bench/bench/bdtally_perftest bench/data/big.LOG
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "scan/run_driver.h"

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

void BM_ReadHeaders(benchmark::State& state) {
  auto log = std::make_unique<bdtally::LogReader>();
  for (auto _ : state) {
    bdtally::start_reading(*log, g_log_bytes);
    bdtally::MessageHeader header;
    std::size_t headers = 0;
    while (bdtally::next_message_header(*log, header)) ++headers;
    benchmark::DoNotOptimize(headers);
  }
  set_bytes_processed(state);
}
BENCHMARK(BM_ReadHeaders);

void BM_WholeRun(benchmark::State& state) {
  auto log = std::make_unique<bdtally::LogReader>();
  auto order = std::make_unique<bdtally::RankOrder>();
  auto progress = std::make_unique<bdtally::TextOut>();
  auto report = std::make_unique<bdtally::TextOut>();
  bdtally::PosterTable* table = bdtally::create_poster_table();
  bdtally::BoardTally tally;
  for (auto _ : state) {
    std::string progress_bytes;
    std::string report_bytes;
    bdtally::clear_poster_table(*table);
    bdtally::reset_tally(tally);
    bdtally::start_reading(*log, g_log_bytes);
    bdtally::start_writing(*progress, &progress_bytes);
    bdtally::start_writing(*report, &report_bytes);
    bdtally::tally_and_report(*log, *table, tally, *order, *progress, *report);
    benchmark::DoNotOptimize(report_bytes.data());
  }
  bdtally::release_poster_table(table);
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
