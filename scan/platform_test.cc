#include "scan/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#elif defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

namespace bdtally {
namespace {

#if !defined(__wasi__)
// A log is read ahead only from a regular file: a pipe's reads, or a device's,
// may wait on a writer for bytes the run never needs.
TEST(PlatformTest, OnlyAFileOnDiskIsARegularFile) {
  const std::string path = testing::TempDir() + "platform_test.LOG";
  std::FILE* file = std::fopen(path.c_str(), "wb+");
  ASSERT_NE(nullptr, file);
  EXPECT_TRUE(is_regular_file(file));
  std::fclose(file);
  std::remove(path.c_str());

  int ends[2];
#if defined(_WIN32)
  ASSERT_EQ(0, _pipe(ends, 4096, _O_BINARY));
  std::FILE* in = _fdopen(ends[0], "rb");
#else
  ASSERT_EQ(0, pipe(ends));
  std::FILE* in = fdopen(ends[0], "rb");
#endif
  ASSERT_NE(nullptr, in);
  EXPECT_FALSE(is_regular_file(in));
  std::fclose(in);
#if defined(_WIN32)
  _close(ends[1]);
  std::FILE* device = std::fopen("NUL", "rb");
#else
  close(ends[1]);
  std::FILE* device = std::fopen("/dev/null", "rb");
#endif
  ASSERT_NE(nullptr, device);
  EXPECT_FALSE(is_regular_file(device));
  std::fclose(device);
}
#endif

#if defined(__linux__)
// A process kept to one processor is told so, since reading ahead there only
// takes turns with the scan.
TEST(PlatformTest, UsableProcessorsAreThoseTheAffinityAllows) {
  cpu_set_t allowed;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
  if (CPU_COUNT(&allowed) > 1) {
    EXPECT_GT(usable_processors(), 1u);
  }
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
  EXPECT_EQ(1u, usable_processors());
  ASSERT_EQ(0, sched_setaffinity(0, sizeof allowed, &allowed));
}
#endif

}  // namespace
}  // namespace bdtally
