#include "scan/look_ahead.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/helpers.h"
#include "tests/plain_reader.h"
#include "tests/random_log.h"

namespace bdtally {
namespace {

// What a look-ahead tells ahead, kept: the IDs in the order told.
struct ToldIds {
  std::vector<std::string> ids;
};
void ask_ahead(ToldIds& told, const ShortText& id) {
  told.ids.push_back(std::string(id.view()));
}

// Whatever the number of messages, the look-ahead gives each one once, in the
// order of the log, its ID told ahead once and in the same order before the
// message is given; then nothing more.
TEST(LookAheadTest, GivesEveryMessageOnceInOrderItsIdToldBefore) {
  std::vector<std::string> logs;
  std::string log;
  // Every count up to one past two refills of the ring, and then some.
  for (int n = 0; n <= 100; ++n) {
    if (n <= 41 || n == 100) logs.push_back(log);
    log += "Message  #" + std::to_string(n + 1) + "  From:  id" + std::to_string(n % 3) +
           " Taro\r\nTime: 97/05/12 14:10:00\r\nSubj: x\r\nbody\r\n";
  }
  std::mt19937 random(9);
  for (int i = 0; i < 3; ++i) logs.push_back(plain::random_log(random));
  auto reader = std::make_unique<HeaderReader>();
  for (const std::string& bytes : logs) {
    const std::vector<plain::Header> expected = plain::headers(bytes);
    reader->start(bytes);
    ToldIds told;
    LookAhead<ToldIds> messages(*reader, told);
    std::size_t at = 0;
    while (const MessageHeader* h = messages.next()) {
      ASSERT_LT(at, expected.size());
      // The block's end is not known here: the reader has read on.
      plain::Header want = expected[at];
      want.end_offset = 0;
      ASSERT_EQ(want, testing_helpers::as_plain(*h, 0));
      ASSERT_LT(at, told.ids.size());
      EXPECT_EQ(want.id, told.ids[at]) << at;
      ++at;
    }
    EXPECT_EQ(expected.size(), at);
    EXPECT_EQ(expected.size(), told.ids.size());
    EXPECT_EQ(nullptr, messages.next());
  }
}

}  // namespace
}  // namespace bdtally
