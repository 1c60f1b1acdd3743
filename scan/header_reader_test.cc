#include "scan/header_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bdtally {
namespace {

std::vector<MessageHeader> headers_of(const std::string& log_bytes) {
  auto log = std::make_unique<LogReader>();
  start_reading(*log, log_bytes);
  std::vector<MessageHeader> headers;
  MessageHeader header;
  while (next_message_header(*log, header)) headers.push_back(header);
  return headers;
}

// "Message  #" and the number's five columns, then columns 15..23, then the
// poster from column 24.
std::string message_line(const std::string& number, const std::string& poster) {
  return "Message  #" + number + "  From:  " + poster + "\r\n";
}
const std::string kMessage = message_line("  123", "abc Taro");
const std::string kTime = "Time: 97/05/12 14:23:05\r\n";
const std::string kSubject = "Subj: hello\r\n";
const std::string kBlock = kMessage + kTime + kSubject;

TEST(HeaderReaderTest, TakesTheFieldsApart) {
  std::vector<MessageHeader> headers =
      headers_of("body\r\n" + message_line("  123", "abc Taro") + kTime +
                 "Subj: Re: hello\r\n" + "text\r\n");
  ASSERT_EQ(1u, headers.size());
  const MessageHeader& h = headers[0];
  EXPECT_EQ(123, h.message_number);
  EXPECT_EQ("abc", h.ID.view());
  EXPECT_EQ(" Taro", h.HN.view());
  EXPECT_EQ(97, h.yy);
  EXPECT_EQ(5, h.month);
  EXPECT_EQ(12, h.day);
  EXPECT_EQ(14, h.hour);
  EXPECT_TRUE(h.is_reply);
}

TEST(HeaderReaderTest, CountsOnlyWholeBlocks) {
  const struct {
    const char* name;
    std::string log;
    int blocks;
  } cases[] = {
      {"one block", kBlock, 1},
      {"LF line ends read like CR LF",
       "Message  #    1  From:  a b\nTime: 97/05/12 14\nSubj: x\n", 1},
      {"two blocks around text", kBlock + "text\r\n\r\n" + kBlock, 2},
      {"last line without LF", kMessage + kTime + "Subj: x", 1},
      {"one blank before the number sign",
       "Message #  123  From:  abc\r\n" + kTime + kSubject, 0},
      {"letter case", "MESSAGE  #  123  From:  abc\r\n" + kTime + kSubject, 0},
      {"blank line before the time line", kMessage + "\r\n" + kTime + kSubject, 0},
      {"blank line before the subject line", kMessage + kTime + "\r\n" + kSubject, 0},
      {"two message lines: the second is used up as line 2", kMessage + kBlock, 0},
      {"a message line used up as line 3", kMessage + kTime + kBlock, 0},
      {"ends after the message line", kMessage, 0},
      {"ends after the time line", kMessage + kTime, 0},
      {"everything after 0x1A is ignored", kBlock + "\x1A" + kBlock, 1},
      {"0x1A inside the time line",
       kMessage +
           "Time: 9\x1A"
           "7/05/12 14\r\n" +
           kSubject,
       0},
      {"CR inside a prefix vanishes",
       "Mess\rage  #  123  From:  abc\r\nTi\rme:\r 97/05/12 14\r\n" + kSubject, 1},
      {"subject line of 200 bytes and more still counts",
       kMessage + kTime + "Subj: " + std::string(300, 'x') + "\r\n", 1},
      {"the rest of a long subject line opens a block",
       kMessage + kTime + "Subj:" + std::string(194, 'x') + kBlock, 2},
      {"the rest of a long message line is its line 2",
       message_line("  123", "abc " + std::string(180, 'x')) + kTime + kSubject, 0},
      {"the rest of a long message line can be a time line",
       "Message  #  123  From:  abc" + std::string(172, 'x') + kTime + kSubject, 1},
      {"prefix on a shorter line", "Message  \r\n" + kTime + kSubject, 0},
      {"time prefix only", kMessage + "Time:" + "\r\n" + "Subj:\r\n", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::size_t>(c.blocks), headers_of(c.log).size()) << c.name;
  }
}

TEST(HeaderReaderTest, MessageNumber) {
  const struct {
    std::string columns;  // the five bytes of columns 10..14
    std::int32_t number;
  } cases[] = {
      {"  123", 123},
      {"00042", 42},
      {"     ", 0},
      {"-0001", -1},
      {"+0001", 1},
      {"32767", 32767},
      {"32768", 32768},
      {"65537", 65537},
      {"99999", 99999},
      {"  1x2", 1},
      {"\t  12", 12},
      {" - 12", 0},
      {"   1-", 1},
      {std::string(" 1\0"
                   "2 ",
                   5),
       1},
  };
  for (const auto& c : cases) {
    std::vector<MessageHeader> headers =
        headers_of("Message  #" + c.columns + "  From:  abc Taro\r\n" + kTime + kSubject);
    ASSERT_EQ(1u, headers.size()) << c.columns;
    EXPECT_EQ(c.number, headers[0].message_number) << "'" << c.columns << "'";
  }
  // Digits run on to column 14 only; the rest is cut off.
  EXPECT_EQ(
      12345,
      headers_of("Message  #123456 From:  abc\r\n" + kTime + kSubject)[0].message_number);
  EXPECT_EQ(12, headers_of("Message  #  12\r\n" + kTime + kSubject)[0].message_number);
}

TEST(HeaderReaderTest, IdAndHandleName) {
  const std::string thirty(30, 'i');
  const std::string kanji = "\x8E\x52\x93\x63";  // 山田, two double-byte characters
  const struct {
    const char* name;
    std::string message_line;
    std::string id;
    std::string hn;
  } cases[] = {
      {"blank ends the ID", message_line("  123", "abc Taro"), "abc", " Taro"},
      {"blank in column 24", message_line("  123", " Taro Yamada"), "", " Taro Yamada"},
      {"tab does not end the ID", message_line("  123", "ab\tc Taro"), "ab\tc", " Taro"},
      {"line ends before column 24", "Message  #  123  From\r\n", "", ""},
      {"line ends at column 24", "Message  #  123  From:  \r\n", "", ""},
      {"no blank up to the end", message_line("  123", "abcdef"), "abcdef", ""},
      {"ID of exactly 30 bytes", message_line("  123", thirty), thirty, ""},
      {"ID of 30 bytes, then a blank", message_line("  123", thirty + " Taro"), thirty,
       " Taro"},
      {"ID cut at 30 bytes", message_line("  123", thirty + "jk Taro"), thirty,
       "jk Taro"},
      {"HN of 30 bytes kept whole", message_line("  123", "a " + std::string(29, 'h')),
       "a", " " + std::string(29, 'h')},
      {"HN cut to 30 bytes", message_line("  123", "a " + std::string(40, 'h')), "a",
       " " + std::string(29, 'h')},
      {"HN cut before a double-byte character",
       message_line("  123", "a " + std::string(28, 'h') + kanji), "a",
       " " + std::string(28, 'h')},
      {"HN of double-byte characters cut between them",
       message_line("  123",
                    "a " + kanji + kanji + kanji + kanji + kanji + kanji + kanji + kanji),
       "a", " " + kanji + kanji + kanji + kanji + kanji + kanji + kanji},
      {"zero bytes are bytes", message_line("  123", std::string("a\0b \0c", 6)),
       std::string("a\0b", 3), std::string(" \0c", 3)},
  };
  for (const auto& c : cases) {
    std::vector<MessageHeader> headers = headers_of(c.message_line + kTime + kSubject);
    ASSERT_EQ(1u, headers.size()) << c.name;
    EXPECT_EQ(c.id, headers[0].ID.view()) << c.name;
    EXPECT_EQ(c.hn, headers[0].HN.view()) << c.name;
  }
}

TEST(HeaderReaderTest, DateAndHourColumns) {
  const struct {
    std::string time_line;
    int yy;
    int month;
    int day;
    int hour;
  } cases[] = {
      {"Time: 97/05/12 14:23", 97, 5, 12, 14},
      {"Time: 00/12/31 23", 0, 12, 31, 23},
      {"Time: 97/05/12  7:00", 97, 5, 12, 7},
      {"Time: 97/05/12 07:00", 97, 5, 12, 7},
      {"Time: 97/00/00 00", 97, 0, 0, 0},
      {"Time: 97/13/99 24", 97, 13, 99, 24},
      {"Time: 97/99/05 99", 97, 99, 5, 99},
      // Bytes that are no digits still give values, meaningless but fixed.
      {"Time: 9a/05/12 1x", 9 * 10 + ('a' - '0'), 5, 12, 10 + ('x' - '0')},
      {"Time: 97/05/12 -1", 97, 5, 12, 10 * ('-' - '0') + 1},
      // Columns past the end of the line read as zero bytes.
      {"Time: 97/05/12", 97, 5, 12, 11 * -48},
      {"Time:", static_cast<std::uint16_t>(11 * -48), static_cast<std::uint8_t>(11 * -48),
       static_cast<std::uint8_t>(11 * -48), 11 * -48},
      {std::string("Time: 97/0\0/12 1\0", 17), 97, static_cast<std::uint8_t>(-48), 12,
       10 - 48},
  };
  for (const auto& c : cases) {
    std::vector<MessageHeader> headers =
        headers_of(kMessage + c.time_line + "\r\n" + kSubject);
    ASSERT_EQ(1u, headers.size()) << c.time_line;
    EXPECT_EQ(c.yy, headers[0].yy) << c.time_line;
    EXPECT_EQ(c.month, headers[0].month) << c.time_line;
    EXPECT_EQ(c.day, headers[0].day) << c.time_line;
    EXPECT_EQ(c.hour, headers[0].hour) << c.time_line;
  }
}

TEST(HeaderReaderTest, ReplyMark) {
  const struct {
    std::string subject_bytes;  // the whole end of the log
    bool is_reply;
  } cases[] = {
      {"Subj: Re: hello\r\n", true},
      {"Subj: Re:\r\n", true},
      {"Subj: Re:", false},  // no LF: the colon is removed as the last byte
      {"Subj: Re:x", true},
      {"Subj: RE: hello\r\n", false},
      {"Subj: re: hello\r\n", false},
      {"Subj:Re: hello\r\n", false},
      {"Subj:  Re: hello\r\n", false},
      {"Subj: Re\r\n", false},
      {"Subj: R\re: hello\r\n", true},
  };
  for (const auto& c : cases) {
    std::vector<MessageHeader> headers = headers_of(kMessage + kTime + c.subject_bytes);
    ASSERT_EQ(1u, headers.size()) << c.subject_bytes;
    EXPECT_EQ(c.is_reply, headers[0].is_reply) << c.subject_bytes;
  }
}

}  // namespace
}  // namespace bdtally
