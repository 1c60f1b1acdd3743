// The unit tests' main. With --marking=WAY every block is marked the way named
// (avx512, avx2, sse2, wasm-simd128, plain), so that one test binary runs the
// reader on each way the processor has; a way it lacks skips the run (status 77).
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "scan/byte_marks.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  constexpr std::string_view kMarking = "--marking=";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, kMarking.size()) != kMarking) continue;
    std::string_view way = arg.substr(kMarking.size());
    if (!bdtally::use_marking_variant(way)) {
      std::printf("this build or processor has no marking way %.*s\n",
                  static_cast<int>(way.size()), way.data());
      return 77;
    }
  }
  return RUN_ALL_TESTS();
}
