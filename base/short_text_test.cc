#include "base/short_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace bdtally {
namespace {

// Two texts are equal exactly when their 32 bytes are: every byte after the
// text must be zero, whichever way made it and whatever followed it in the log.
TEST(ShortTextTest, EveryWayLeavesZerosAfterTheText) {
  const std::string log(64, '\xFF');
  for (std::size_t size = 0; size <= kTextBytes; ++size) {
    const struct {
      const char* way;
      ShortText text;
    } made[] = {
        {"from a view", short_text(std::string_view(log.data(), size))},
        // From a line of the log, which may be read past its end: copied a
        // vector at a time where the build has vectors.
        {"from a line", short_text(log.data(), size)},
    };
    for (const auto& m : made) {
      const std::size_t kept = size;
      EXPECT_EQ(kept, m.text.size) << m.way << ", " << size;
      EXPECT_EQ(std::string(kept, '\xFF'), std::string(m.text.view()))
          << m.way << ", " << size;
      EXPECT_EQ(std::string(kTextBytes - kept, '\0'),
                std::string(m.text.bytes + kept, kTextBytes - kept))
          << m.way << ", " << size;
      EXPECT_EQ(0, m.text.padding) << m.way << ", " << size;
      EXPECT_TRUE(m.text == made[0].text) << m.way << ", " << size;
    }
  }
  // A longer view is cut to the first 30 bytes, zeros after none of them.
  EXPECT_EQ(std::string(kTextBytes, '\xFF'), std::string(short_text(log).view()));
  EXPECT_EQ(0, short_text(log).padding);
}

}  // namespace
}  // namespace bdtally
