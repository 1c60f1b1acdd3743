// The tool's core for the browser page, built as a WASI reactor: the page hands
// it the bytes of the chosen logs a block at a time and reads back one result
// record: the report, the tool's standard output byte for byte, and the numbers
// the page shows beside it, with the sizes and constants they are counted in.
// Every rule of the log and of the report is the tool's own, in Run and its
// step for each message; this file joins the files, drives the page's scan
// (page_scan.h) and hands the results on.
//
// Memory: everything is obtained once, by the first bdtally_ready, and never
// again: the run (its 256 KiB block and buffers), the poster table (1.3 MiB),
// the picture with every poster's weekday-by-hour counts and months written
// and the counts of the posters' months asked for (16.2 MiB), the report's 2
// MiB, and the record's texts and figures (1.7 MiB), the messages' lengths
// and their figures in the record (0.25 MiB), the topics' table with its
// index and the (topic, poster) pairs (4.6 MiB) and their figures in the
// record (0.5 MiB). The core is linked to grow to 32 MiB at most, whatever the
// log.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "report/report_writer.h"
#include "report/texts.h"
#include "scan/run_driver.h"
#include "web/core/board_picture.h"
#include "web/core/message_lengths.h"
#include "web/core/page_scan.h"
#include "web/core/topics.h"

// What the page gives the core (module "bdtally").
extern "C" {
/// Copies up to `capacity` further bytes of file `file` to `into`; gives how
/// many, 0 at the file's end, -1 when the file cannot be read, or -2 when they
/// are still being read: then wait_for_file comes back once they are there.
__attribute__((import_module("bdtally"), import_name("read_file"))) std::int32_t
page_read_file(std::int32_t file, char* into, std::int32_t capacity);
/// Waits for the further bytes of file `file` that read_file gave -2 for. The
/// page reads the files ahead in a worker of its own where the browser lets
/// the core wait for them, and this is where the core waits.
__attribute__((import_module("bdtally"), import_name("wait_for_file"))) void
page_wait_for_file(std::int32_t file);
/// Told before every block: the messages counted so far.
__attribute__((import_module("bdtally"), import_name("messages_counted"))) void
page_messages_counted(double messages);
}

namespace bdtally {
namespace {

// The longest report a run can write: the fixed sections and the history in
// a few KiB, and a row for each of at most 10,000 posters of at most 30 bytes
// of ID, 30 of HN and 19 digits for each count.
constexpr std::size_t kMostReportBytes = 2 * 1024 * 1024;
// What read_file gives for a file that cannot be read, and for bytes that are
// still being read.
constexpr std::int32_t kCannotBeRead = -1;
constexpr std::int32_t kStillBeingRead = -2;
// The files a run reads, as many as anyone would choose at once.
constexpr int kMostFiles = 4096;
// The longest fixed-point text of a ranking row: 19 digits of posts per day,
// the point and three decimals.
constexpr std::size_t kMostFigureBytes = 24;

// The record the page reads: a directory of named arrays in the core's memory,
// each with the name of its element type and its count. The page reads
// whatever it names, and knows the element types by these names alone.
constexpr std::string_view kInt32 = "int32";
constexpr std::string_view kInt64 = "int64";
constexpr std::string_view kFloat64 = "float64";
constexpr std::string_view kByte = "byte";

struct ResultEntry {
  const char* name;
  std::uint32_t name_size;
  const char* element;
  std::uint32_t element_size;
  std::uint32_t count;
  const void* data;
};

// More than the entries make_record adds (some 130), each field by its name.
constexpr int kMostEntries = 160;

// Dates as the record gives them, a field to an array, item by item: the
// entries `name`_year, _month, _month_day and _weekday.
template <std::size_t N>
struct DateColumns {
  std::int32_t year[N], month[N], month_day[N], weekday[N];

  void set(std::size_t at, const DateStamp& date) {
    year[at] = date.year;
    month[at] = date.month;
    month_day[at] = date.day;
    weekday[at] = date.weekday;
  }
};

// The names of the four entries of some dates.
struct DateNames {
  const char* year;
  const char* month;
  const char* month_day;
  const char* weekday;
};

struct ResultRecord {
  std::uint32_t entry_count;
  std::uint32_t entry_bytes;  // so that the page steps through the entries
  ResultEntry entries[kMostEntries];
};

// Texts one after the other, and where each ends.
struct TextList {
  std::string bytes;
  std::vector<std::int32_t> ends;

  void reserve(std::size_t texts, std::size_t bytes_each) {
    bytes.reserve(texts * bytes_each);
    ends.reserve(texts);
  }
  void clear() {
    bytes.clear();
    ends.clear();
  }
  void add(std::string_view text) {
    bytes.append(text);
    ends.push_back(static_cast<std::int32_t>(bytes.size()));
  }
};

// A poster's figures as the ranking table has them, by poster index.
struct PosterFigures {
  std::int64_t post_count[kPosterCapacity];
  std::int64_t reply_count[kPosterCapacity];
  std::int64_t new_post_count[kPosterCapacity];
  std::int32_t first_post_day[kPosterCapacity];
  DateColumns<kPosterCapacity> first_post;
  std::int32_t elapsed_days[kPosterCapacity];
  double reply_share[kPosterCapacity];
  double posts_per_day[kPosterCapacity];
  std::int32_t ranked[kPosterCapacity];  // the poster index at each place
};

// The messages' lengths as the record gives them: each poster's average, by
// poster index, and the longest messages' fields, each to an array.
struct LengthFigures {
  double poster_average[kPosterCapacity];
  std::int64_t bin_starts[kLengthBins];
  std::int32_t longest_count;
  std::int64_t longest_length[kLongestKept];
  std::int32_t longest_poster[kLongestKept];  // the poster index, -1 for none
  std::int32_t longest_number[kLongestKept];
  DateColumns<kLongestKept> longest_date;
  TextList longest_ids, longest_subjects;
};

// The topics' figures as the record has them: their dates field by field,
// their order on the page's chart, and each poster's topics opened and the
// replies those drew, by poster index.
struct TopicFigures {
  std::int32_t capacity, subject_bytes, count;
  DateColumns<kTopicCapacity> first, last;
  std::int32_t ranked[kTopicCapacity];
  std::int64_t topics_opened[kPosterCapacity];
  std::int64_t replies_drawn[kPosterCapacity];
};

struct PageRun {
  Run run;
  BoardPicture picture;
  MessageLengths lengths;
  LengthFigures length_figures;
  TopicTable topics;
  TopicFigures topic_figures;
  std::string progress;  // the tool's standard error, handed on as a count
  std::string report;
  // Of each file: the bytes read as data, up to its first 0x1A, and whether
  // such an end mark ended it.
  std::int64_t data_bytes[kMostFiles];
  std::int32_t end_marks[kMostFiles];
  std::int32_t files = 0;
  std::int32_t file = 0;  // the file being read
  std::int32_t status = 0;

  PosterFigures posters;
  TextList ids, hns, reply_shares, posts_per_day, weekday_names, figures;
  std::string scratch;  // where a figure's text is written first
  TextOut figure_out;
  std::int32_t restart_files[kRestartsKept];
  // In the record from the start of a run on: what read_file gives for a file
  // that cannot be read and for bytes still being read, the first year, the
  // poster capacity, the most posters' months a run counts, the days of a
  // week and the hours of a day the counts are kept by.
  struct {
    std::int32_t cannot_be_read, still_being_read, first_year, poster_capacity,
        most_poster_months, weekdays, hours;
  } constants;
  std::int32_t summary[2];  // has a period, its days
  DateColumns<1> earliest, latest;
  // The next run's request, which the page writes by name (the record's ask_
  // fields) before bdtally_start.
  struct {
    std::int32_t file_count, has_period, first_month, last_month, months_first_poster,
        months_posters, months_first_month, months_months;
  } ask;
  // The run's request as the core took it.
  struct {
    std::int32_t has_period, first_month, last_month, months_first_poster, months_posters,
        months_first_month, months_months;
  } request;
  std::int64_t new_posters[kPictureMonths];
  std::int32_t first_day;
  ResultRecord record;
};

PageRun* g_page = nullptr;

// The files one after the other, each up to its first 0x1A and none of it
// after: the way the host's own system joins text files, so that the
// report is what the tool writes for the files joined that way.
std::size_t next_joined_block(void*, char* buffer, bool& failed) {
  PageRun& page = *g_page;
  page.progress.clear();
  page_messages_counted(static_cast<double>(page.run.tally.message_count));
  std::size_t used = 0;
  while (used < kBlockBytes && page.file < page.files) {
    std::int32_t got = page_read_file(page.file, buffer + used,
                                      static_cast<std::int32_t>(kBlockBytes - used));
    if (got == kStillBeingRead) {
      page_wait_for_file(page.file);
      continue;
    }
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) {
      ++page.file;
      continue;
    }
    const std::size_t arrived = static_cast<std::size_t>(got);
    const std::size_t data = data_bytes(std::string_view(buffer + used, arrived));
    page.data_bytes[page.file] += static_cast<std::int64_t>(data);
    used += data;
    if (data < arrived) page.end_marks[page.file++] = 1;
  }
  return used;
}

// The file whose data holds the byte before `end` of the joined data: the file
// a block that ends there ended in.
std::int32_t file_ending_at(const PageRun& page, std::uint64_t end) {
  std::uint64_t start = 0;
  for (std::int32_t file = 0; file < page.files; ++file) {
    start += static_cast<std::uint64_t>(page.data_bytes[file]);
    if (end <= start) return file;
  }
  return page.files - 1;
}

// A figure as the report writes it, without its blanks, added to `list`.
template <typename Figure, typename Value>
void add_figure(PageRun& page, TextList& list, Figure put_figure, Value value) {
  page.scratch.clear();
  start_writing(page.figure_out, &page.scratch);
  put_figure(page.figure_out, value);
  flush(page.figure_out);
  list.add(page.scratch);
}

class RecordWriter {
 public:
  explicit RecordWriter(ResultRecord& record) : record_(record) {
    record_.entry_count = 0;
    record_.entry_bytes = sizeof(ResultEntry);
  }
  void add(std::string_view name, const std::int32_t* data, std::size_t count) {
    entry(name, kInt32, data, count);
  }
  void add(std::string_view name, const std::int64_t* data, std::size_t count) {
    entry(name, kInt64, data, count);
  }
  void add(std::string_view name, const double* data, std::size_t count) {
    entry(name, kFloat64, data, count);
  }
  void add(std::string_view name, std::string_view bytes) {
    entry(name, kByte, bytes.data(), bytes.size());
  }
  /// The first `count` of `dates`, as the four entries `names` names.
  template <std::size_t N>
  void add(const DateNames& names, const DateColumns<N>& dates, std::size_t count) {
    add(names.year, dates.year, count);
    add(names.month, dates.month, count);
    add(names.month_day, dates.month_day, count);
    add(names.weekday, dates.weekday, count);
  }
  /// The texts as `name`, and where each ends as `name` + "_ends".
  void add(std::string_view name, std::string_view ends_name, const TextList& texts) {
    add(name, texts.bytes);
    add(ends_name, texts.ends.data(), texts.ends.size());
  }

 private:
  void entry(std::string_view name, std::string_view element, const void* data,
             std::size_t count) {
    if (record_.entry_count == kMostEntries) std::abort();
    record_.entries[record_.entry_count++] = {name.data(),
                                              static_cast<std::uint32_t>(name.size()),
                                              element.data(),
                                              static_cast<std::uint32_t>(element.size()),
                                              static_cast<std::uint32_t>(count),
                                              data};
  }
  ResultRecord& record_;
};

// What the page needs to know from the start of a run on.
void add_constants(PageRun& page, RecordWriter& record) {
  record.add("cannot_be_read", &page.constants.cannot_be_read, 1);
  record.add("still_being_read", &page.constants.still_being_read, 1);
  record.add("first_year", &page.constants.first_year, 1);
  record.add("poster_capacity", &page.constants.poster_capacity, 1);
  record.add("most_poster_months", &page.constants.most_poster_months, 1);
  record.add("weekdays", &page.constants.weekdays, 1);
  record.add("hours", &page.constants.hours, 1);
  record.add("ask_file_count", &page.ask.file_count, 1);
  record.add("ask_has_period", &page.ask.has_period, 1);
  record.add("ask_first_month", &page.ask.first_month, 1);
  record.add("ask_last_month", &page.ask.last_month, 1);
  record.add("ask_months_first_poster", &page.ask.months_first_poster, 1);
  record.add("ask_months_posters", &page.ask.months_posters, 1);
  record.add("ask_months_first_month", &page.ask.months_first_month, 1);
  record.add("ask_months_months", &page.ask.months_months, 1);
}

// The messages' lengths: each poster's bytes, messages and average (by poster
// index), the messages by length and the longest of them.
void add_lengths(PageRun& page, RecordWriter& record) {
  const MessageLengths& lengths = page.lengths;
  LengthFigures& figures = page.length_figures;
  const std::size_t n = static_cast<std::size_t>(page.run.table->poster_count);
  for (std::size_t p = 0; p < n; ++p) {
    const std::int64_t messages = lengths.poster_messages[p];
    figures.poster_average[p] =
        messages > 0 ? static_cast<double>(lengths.poster_bytes[p]) / messages : 0.0;
  }
  for (int b = 0; b < kLengthBins; ++b) figures.bin_starts[b] = kLengthBinStarts[b];
  figures.longest_count = lengths.longest_count;
  figures.longest_ids.clear();
  figures.longest_subjects.clear();
  for (int i = 0; i < lengths.longest_count; ++i) {
    const LongMessage& message = lengths.longest[i];
    figures.longest_length[i] = message.length;
    figures.longest_poster[i] = message.poster_number - 1;
    figures.longest_number[i] = message.message_number;
    figures.longest_date.set(i, message.date);
    figures.longest_ids.add(message.ID.view());
    figures.longest_subjects.add(message.subject_text());
  }
  const std::size_t longest = static_cast<std::size_t>(lengths.longest_count);
  record.add("poster_body_bytes", lengths.poster_bytes, n);
  record.add("poster_body_messages", lengths.poster_messages, n);
  record.add("poster_body_average", figures.poster_average, n);
  record.add("length_bin_starts", figures.bin_starts, kLengthBins);
  record.add("length_counts", lengths.length_counts, kLengthBins);
  record.add("body_messages", &lengths.messages, 1);
  record.add("body_bytes", &lengths.bytes, 1);
  record.add("longest_count", &figures.longest_count, 1);
  record.add("longest_lengths", figures.longest_length, longest);
  record.add("longest_posters", figures.longest_poster, longest);
  record.add("longest_numbers", figures.longest_number, longest);
  record.add({"longest_year", "longest_month", "longest_month_day", "longest_weekday"},
             figures.longest_date, longest);
  record.add("longest_ids", "longest_id_ends", figures.longest_ids);
  record.add("longest_subjects", "longest_subject_ends", figures.longest_subjects);
}

// The topics, each field an array by topic index, their subjects each in a
// room of topic_subject_bytes, topic_subject_sizes of it used.
void add_topics(PageRun& page, RecordWriter& record) {
  const TopicTable& topics = page.topics;
  TopicFigures& f = page.topic_figures;
  const int posters = page.run.table->poster_count;
  f.capacity = kTopicCapacity;
  f.subject_bytes = static_cast<std::int32_t>(kSubjectBytes);
  f.count = topics.topic_count;
  for (int t = 0; t < topics.topic_count; ++t) {
    f.first.set(t, topics.first_date[t]);
    f.last.set(t, topics.last_date[t]);
  }
  rank_topics(topics, f.ranked);
  count_openers(topics, posters, f.topics_opened, f.replies_drawn);
  const std::size_t n = static_cast<std::size_t>(topics.topic_count);
  const std::size_t p = static_cast<std::size_t>(posters);
  record.add("topic_capacity", &f.capacity, 1);
  record.add("topic_count", &f.count, 1);
  record.add("topic_subject_bytes", &f.subject_bytes, 1);
  record.add("topic_subjects",
             std::string_view(&topics.subjects[0][0], n * kSubjectBytes));
  record.add("topic_subject_sizes", topics.subject_size, n);
  record.add("topic_message_count", topics.message_count, n);
  record.add("topic_reply_count", topics.reply_count, n);
  record.add("topic_poster_count", topics.poster_count, n);
  record.add("topic_posters_at_least", topics.posters_at_least, n);
  record.add("topic_opener", topics.opener, n);
  record.add({"topic_first_year", "topic_first_month", "topic_first_month_day",
              "topic_first_weekday"},
             f.first, n);
  record.add({"topic_last_year", "topic_last_month", "topic_last_month_day",
              "topic_last_weekday"},
             f.last, n);
  record.add("topic_ranked", f.ranked, n);
  record.add("topic_messages_beyond_table", &topics.messages_beyond_table, 1);
  record.add("topic_messages_without_subject", &topics.messages_without_subject, 1);
  record.add("topic_pairs_not_kept", &topics.pairs_not_kept, 1);
  record.add("topics_opened", f.topics_opened, p);
  record.add("replies_drawn", f.replies_drawn, p);
}

// Everything the page shows, once the report is written.
void make_record(PageRun& page) {
  const Run& run = page.run;
  const PosterTable& table = *run.table;
  const BoardTally& tally = run.tally;
  const BoardPicture& picture = page.picture;
  PosterFigures& posters = page.posters;
  const int count = table.poster_count;

  for (TextList* list : {&page.ids, &page.hns, &page.reply_shares, &page.posts_per_day,
                         &page.weekday_names, &page.figures}) {
    list->clear();
  }
  for (int p = 0; p < count; ++p) {
    const PosterRecord& poster = table.records[p];
    const RankingFigures figures = ranking_figures(poster, tally.latest_day);
    posters.post_count[p] = poster.post_count;
    posters.reply_count[p] = poster.reply_count;
    posters.new_post_count[p] = figures.new_post_count;
    posters.first_post_day[p] = poster.first_post_day;
    posters.first_post.set(p, poster.first_post_date);
    posters.elapsed_days[p] = figures.poster_elapsed_days;
    posters.reply_share[p] = figures.reply_share;
    posters.posts_per_day[p] = figures.posts_per_day;
    page.ids.add(poster.ID.view());
    page.hns.add(poster.HN.view());
    add_figure(page, page.reply_shares, put_reply_share, figures.reply_share);
    add_figure(page, page.posts_per_day, put_posts_per_day, figures.posts_per_day);
  }
  for (int place = 0; place < count; ++place)
    posters.ranked[place] = run.order.entries[place];
  for (const SjisText& name : weekday_names) page.weekday_names.add(name.bytes);

  const SummaryFigures summary = summary_figures(tally);
  page.summary[0] = summary.has_period;
  page.summary[1] = summary.period_days;
  page.earliest.set(0, tally.earliest_date);
  page.latest.set(0, tally.latest_date);
  add_figure(page, page.figures, put_messages_per_day, summary.messages_per_day);

  count_new_posters(table, page.new_posters);
  page.first_day = kFirstPictureDay;
  const std::int64_t kept_restarts =
      picture.restart_count < kRestartsKept ? picture.restart_count : kRestartsKept;
  for (std::int64_t i = 0; i < kept_restarts; ++i) {
    page.restart_files[i] = file_ending_at(page, picture.restart_ends[i]);
  }

  const PictureRequest& request = picture.request;
  page.request = {request.has_period,
                  request.first_month,
                  request.last_month,
                  request.poster_months.first_poster,
                  request.poster_months.posters,
                  request.poster_months.first_month,
                  request.poster_months.months};

  const std::size_t files = static_cast<std::size_t>(page.files);
  const std::size_t n = static_cast<std::size_t>(count);
  RecordWriter record(page.record);
  add_constants(page, record);
  record.add("status", &page.status, 1);
  record.add("report", page.report);
  record.add("weekday_names", "weekday_name_ends", page.weekday_names);
  record.add("request_has_period", &page.request.has_period, 1);
  record.add("request_first_month", &page.request.first_month, 1);
  record.add("request_last_month", &page.request.last_month, 1);
  record.add("request_months_first_poster", &page.request.months_first_poster, 1);
  record.add("request_months_posters", &page.request.months_posters, 1);
  record.add("request_months_first_month", &page.request.months_first_month, 1);
  record.add("request_months_months", &page.request.months_months, 1);
  record.add("data_bytes", page.data_bytes, files);
  record.add("end_marks", page.end_marks, files);
  record.add("message_count", &tally.message_count, 1);
  record.add("has_period", &page.summary[0], 1);
  record.add("period_days", &page.summary[1], 1);
  record.add(
      {"earliest_year", "earliest_month", "earliest_month_day", "earliest_weekday"},
      page.earliest, 1);
  record.add({"latest_year", "latest_month", "latest_month_day", "latest_weekday"},
             page.latest, 1);
  record.add("messages_per_day", page.figures.bytes);
  record.add("weekday_counts", tally.weekday_counts, kWeekdays);
  record.add("hour_counts", tally.hour_counts, kHours);
  record.add("cells", &picture.weekday_hour_counts[0][0], kCells);
  record.add("month_counts", picture.month_counts, kPictureMonths);
  record.add("first_day", &page.first_day, 1);
  record.add("day_counts", picture.day_counts, kPictureDays);
  record.add("active_posters", picture.active_posters, kPictureMonths);
  record.add("new_posters", page.new_posters, kPictureMonths);
  record.add("left_out_in_no_month", &picture.left_out_in_no_month, 1);
  record.add("messages_outside_months", &picture.messages_outside_months, 1);
  record.add("messages_without_poster", &picture.messages_without_poster, 1);
  record.add("restart_count", &picture.restart_count, 1);
  record.add("restart_files", page.restart_files,
             static_cast<std::size_t>(kept_restarts));
  record.add("poster_count", &table.poster_count, 1);
  record.add("ranked", posters.ranked, n);
  record.add("ids", "id_ends", page.ids);
  record.add("hns", "hn_ends", page.hns);
  record.add("post_count", posters.post_count, n);
  record.add("reply_count", posters.reply_count, n);
  record.add("new_post_count", posters.new_post_count, n);
  record.add("first_post_day", posters.first_post_day, n);
  record.add({"first_post_year", "first_post_month", "first_post_month_day",
              "first_post_weekday"},
             posters.first_post, n);
  record.add("elapsed_days", posters.elapsed_days, n);
  record.add("reply_share", posters.reply_share, n);
  record.add("posts_per_day", posters.posts_per_day, n);
  record.add("reply_share_texts", "reply_share_text_ends", page.reply_shares);
  record.add("posts_per_day_texts", "posts_per_day_text_ends", page.posts_per_day);
  record.add("poster_cells", &picture.poster_cells[0][0][0], kCells * n);
  const PictureRequest::PosterMonths& months = request.poster_months;
  const std::size_t asked_posters =
      months.months > 0 ? static_cast<std::size_t>(months.posters) : 0;
  record.add("poster_month_counts", picture.poster_month_counts,
             asked_posters * static_cast<std::size_t>(months.months));
  record.add("poster_messages_outside_months", picture.poster_messages_outside_months,
             asked_posters);
  add_lengths(page, record);
  add_topics(page, record);
}

bool ready_page() {
  g_page = new (std::nothrow) PageRun;
  if (g_page == nullptr) return false;
  PageRun& page = *g_page;
  page.constants = {kCannotBeRead,   kStillBeingRead,   kFirstPictureYear,
                    kPosterCapacity, kMostPosterMonths, kWeekdays,
                    kHours};
  page.report.reserve(kMostReportBytes);
  // The progress lines between two blocks, flushed at most a buffer at a time.
  page.progress.reserve(2 * kOutBufferBytes);
  page.ids.reserve(kPosterCapacity, kTextBytes);
  page.hns.reserve(kPosterCapacity, kTextBytes);
  page.reply_shares.reserve(kPosterCapacity, 3);
  page.posts_per_day.reserve(kPosterCapacity, kMostFigureBytes);
  page.weekday_names.reserve(kWeekdays, 2);
  page.figures.reserve(1, kMostFigureBytes);
  page.scratch.reserve(kOutBufferBytes);
  page.length_figures.longest_ids.reserve(kLongestKept, kTextBytes);
  page.length_figures.longest_subjects.reserve(kLongestKept, kPieceBytes);
  return true;
}

}  // namespace
}  // namespace bdtally

using bdtally::g_page;

extern "C" {

/// Readies the core for runs: its storage, and the record with its constants
/// and the ask_ fields of the next run's request. False when the storage is not
/// there (the tool's "Too few memory.").
__attribute__((export_name("bdtally_ready"))) bool bdtally_ready() {
  using namespace bdtally;
  if (g_page == nullptr && !ready_page()) return false;
  RecordWriter record(g_page->record);
  add_constants(*g_page, record);
  return true;
}

/// Readies a run as the record's ask_ fields ask: over ask_file_count files,
/// kept to the months ask_first_month .. ask_last_month (from 0 for January of
/// first_year; any others are months in which no message is dated) when
/// ask_has_period is not 0, and counting by month the messages of the
/// ask_months_posters posters from index ask_months_first_poster on over the
/// ask_months_months months from ask_months_first_month on (at most
/// most_poster_months counts in all). False before bdtally_ready, or when there
/// are more files than it reads at once or more posters' months than it counts.
__attribute__((export_name("bdtally_start"))) bool bdtally_start() {
  using namespace bdtally;
  if (g_page == nullptr) return false;
  PageRun& page = *g_page;
  const auto& ask = page.ask;
  const std::int32_t file_count = ask.file_count;
  if (file_count < 0 || file_count > kMostFiles) return false;
  // Keyed afresh for every run, as the tool's index is; the table's storage is
  // obtained once, so that the memory stays as it is from the first run on.
  const SipKey key = {random_word(), random_word()};
  if (page.run.table == nullptr) {
    if (!obtain_poster_table(page.run, key)) return false;
  } else {
    page.run.table->hash_key = key;
  }
  PictureRequest& request = page.picture.request;
  request = PictureRequest{};
  if (ask.has_period != 0) {
    request.has_period = true;
    request.first_month = ask.first_month;
    request.last_month = ask.last_month;
  }
  request.poster_months = {ask.months_first_poster, ask.months_posters,
                           ask.months_first_month, ask.months_months};
  if (!fits_a_run(request.poster_months)) return false;
  reset_run(page.run);
  reset_picture(page.picture, request);
  reset_lengths(page.lengths);
  reset_topics(page.topics, {random_word(), random_word()});
  start_writing(page.run.errors, &page.progress);
  start_writing(page.run.report, &page.report);
  page.files = file_count;
  for (std::int32_t file = 0; file < file_count; ++file) {
    page.data_bytes[file] = 0;
    page.end_marks[file] = 0;
  }
  page.file = 0;
  page.run.headers.start(BlockSource{next_joined_block, nullptr});
  RecordWriter record(page.record);
  add_constants(page, record);
  return true;
}

/// The scan, the ranking and the report; gives the tool's exit status: 1 when
/// a file could not be read to its end (the tool's "Read error."), else 0.
__attribute__((export_name("bdtally_run"))) std::int32_t bdtally_run() {
  using namespace bdtally;
  PageRun& page = *g_page;
  Run& run = page.run;
  PageScan scan(run, page.picture, page.lengths, page.topics);
  scan_and_report(run, scan);
  flush(run.report);
  page.status = run.headers.read_failed() ? 1 : 0;
  make_record(page);
  return page.status;
}

/// The record of the run: its entry count, the bytes of an entry, then the
/// entries, each a name (address and size), the name of its element type
/// ("int32", "int64", "float64" or "byte": address and size), a count and the
/// address of the elements; null before bdtally_ready. From bdtally_ready on
/// it holds the constants (cannot_be_read, still_being_read, first_year,
/// poster_capacity, most_poster_months, weekdays, hours) and the ask_ fields
/// of the next run's request; after bdtally_run, everything the page shows.
__attribute__((export_name("bdtally_result"))) const bdtally::ResultRecord*
bdtally_result() {
  return g_page != nullptr ? &g_page->record : nullptr;
}

}  // extern "C"
