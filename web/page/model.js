// The core's result record as the page uses it: its texts decoded, its posters
// as rows, its months and dates with the constants the core counts them in.
// Nothing here computes a figure of the report; every one comes from the core.
const kSjis = new TextDecoder("shift_jis");
const kNotRead = "\ufffd";

// Whether `byte` begins a double-byte character of Shift_JIS.
const isLead = (byte) => (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);

/// The text of Shift_JIS `bytes` as the page shows it: a byte that reads as no
/// character is shown by its value, as ⟨A0⟩, so that two texts whose bytes
/// differ never look alike (U+27E8 and U+27E9 are no character of Shift_JIS).
export function readableText(bytes) {
  const text = kSjis.decode(bytes);
  if (!text.includes(kNotRead)) return text;
  let shown = "";
  for (let at = 0; at < bytes.length;) {
    const size = isLead(bytes[at]) && at + 1 < bytes.length ? 2 : 1;
    const character = kSjis.decode(bytes.subarray(at, at + size));
    if (character.includes(kNotRead)) {
      shown += `\u27e8${bytes[at].toString(16).toUpperCase().padStart(2, "0")}\u27e9`;
      at += 1;
    } else {
      shown += character;
      at += size;
    }
  }
  return shown;
}

function texts(bytes, ends, read = (b) => kSjis.decode(b)) {
  const list = [];
  let start = 0;
  for (const end of ends) {
    list.push(read(bytes.subarray(start, end)));
    start = end;
  }
  return list;
}

// Each text's bytes as a string of one character a byte: what tells two texts
// apart where their decoded forms are alike (87 54 and FA 4A are both "Ⅰ";
// every byte that Shift_JIS cannot read becomes U+FFFD).
function byteKeys(bytes, ends) {
  const list = [];
  let start = 0;
  for (const end of ends) {
    list.push(String.fromCharCode(...bytes.subarray(start, end)));
    start = end;
  }
  return list;
}

// The date the record gives as the fields `name`_year, _month, _month_day and
// _weekday, of item `at`.
function date(r, name, at = 0) {
  return { year: r[`${name}_year`][at], month: r[`${name}_month`][at], day: r[`${name}_month_day`][at],
    weekday: r[`${name}_weekday`][at] };
}

export function makeModel(record) {
  const r = record;
  const posterCount = r.poster_count[0];
  const ids = texts(r.ids, r.id_ends, readableText);
  const idKeys = byteKeys(r.ids, r.id_ends);
  const hns = texts(r.hns, r.hn_ends, readableText);
  const shares = texts(r.reply_share_texts, r.reply_share_text_ends);
  const perDay = texts(r.posts_per_day_texts, r.posts_per_day_text_ends);
  const placeOf = new Int32Array(posterCount);
  r.ranked.forEach((poster, at) => { placeOf[poster] = at + 1; });
  const posters = [];
  for (let p = 0; p < posterCount; ++p) {
    posters.push({
      index: p,
      place: placeOf[p],
      id: ids[p],
      key: idKeys[p],  // the ID's bytes, which the core tells posters apart by
      hn: hns[p],
      posts: r.post_count[p],
      fresh: r.new_post_count[p],
      replies: r.reply_count[p],
      share: r.reply_share[p],
      shareText: shares[p],
      firstDay: r.first_post_day[p],
      first: date(r, "first_post", p),
      days: r.elapsed_days[p],
      perDay: r.posts_per_day[p],
      perDayText: perDay[p],
      // The bytes of their messages' bodies, and the average of a message.
      bodyBytes: r.poster_body_bytes[p],
      bodyAverage: r.poster_body_average[p],
      bodyAverageText: averageText(r.poster_body_average[p]),
      // The topics the poster opened, and the replies those drew.
      opened: r.topics_opened[p],
      drawn: r.replies_drawn[p],
    });
  }
  return {
    status: r.status[0],
    report: r.report,
    firstYear: r.first_year[0],
    weekdays: r.weekdays[0],
    hours: r.hours[0],
    months: r.month_counts.length,
    posterCapacity: r.poster_capacity[0],
    mostPosterMonths: r.most_poster_months[0],
    weekdayNames: texts(r.weekday_names, r.weekday_name_ends),
    period: r.request_has_period[0] ? { first: r.request_first_month[0], last: r.request_last_month[0] } : null,
    dataBytes: r.data_bytes,
    endMarks: r.end_marks,
    messages: r.message_count[0],
    hasPeriod: r.has_period[0] === 1,
    periodDays: r.period_days[0],
    earliest: date(r, "earliest"),
    latest: date(r, "latest"),
    messagesPerDay: kSjis.decode(r.messages_per_day),
    weekdayCounts: r.weekday_counts,
    hourCounts: r.hour_counts,
    cells: r.cells,
    monthCounts: r.month_counts,
    dayCounts: r.day_counts,
    activePosters: r.active_posters,
    newPosters: r.new_posters,
    leftOutInNoMonth: r.left_out_in_no_month[0],
    outsideMonths: r.messages_outside_months[0],
    withoutPoster: r.messages_without_poster[0],
    restarts: r.restart_count[0],
    restartFiles: r.restart_files,
    posters,
    ranked: Array.from(r.ranked, (p) => posters[p]),
    posterCells: r.poster_cells,
    posterMonths: r.poster_month_counts,
    posterOutsideMonths: r.poster_messages_outside_months[0],
    lengths: lengthsOf(r, posters),
    ...topicsOf(r, posters),
  };
}

// The topics: each one's subject decoded, its figures and opener (a poster of
// `posters`, or null where none is known), in order of first appearance, and
// ranked as the core ranks them; with the table's room and what found none.
function topicsOf(r, posters) {
  const room = r.topic_subject_bytes[0];
  const topics = [];
  for (let at = 0; at < r.topic_count[0]; ++at) {
    const bytes = r.topic_subjects.subarray(at * room, at * room + r.topic_subject_sizes[at]);
    const opener = r.topic_opener[at];
    topics.push({
      index: at,
      subject: readableText(bytes),
      key: String.fromCharCode(...bytes),  // the subject's bytes, which the core tells topics apart by
      messages: r.topic_message_count[at],
      replies: r.topic_reply_count[at],
      posters: r.topic_poster_count[at],
      postersAtLeast: r.topic_posters_at_least[at] === 1,
      opener: opener >= 0 ? posters[opener] : null,
      first: date(r, "topic_first", at),
      last: date(r, "topic_last", at),
    });
  }
  r.topic_ranked.forEach((topic, at) => { topics[topic].place = at + 1; });
  return {
    topics,
    rankedTopics: Array.from(r.topic_ranked, (t) => topics[t]),
    topicCapacity: r.topic_capacity[0],
    topicsBeyondTable: r.topic_messages_beyond_table[0],
    withoutSubject: r.topic_messages_without_subject[0],
    topicPairsNotKept: r.topic_pairs_not_kept[0],
  };
}

/// An average length as the page writes it, to a tenth of a byte: digits and
/// a point, as the core writes its figures.
export function averageText(value) {
  return value.toFixed(1);
}

// The messages' lengths: the bytes and messages of all bodies, the messages by
// length in bins from each of `binStarts` on, and the longest, longest first.
function lengthsOf(r, posters) {
  const ids = texts(r.longest_ids, r.longest_id_ends, readableText);
  const subjects = texts(r.longest_subjects, r.longest_subject_ends, readableText);
  const longest = [];
  for (let i = 0; i < r.longest_count[0]; ++i) {
    const index = r.longest_posters[i];
    longest.push({ length: r.longest_lengths[i], number: r.longest_numbers[i], date: date(r, "longest", i),
      poster: index >= 0 ? posters[index] : null, id: ids[i], subject: subjects[i] });
  }
  return { messages: r.body_messages[0], bytes: r.body_bytes[0], binStarts: r.length_bin_starts,
    counts: r.length_counts, longest };
}

/// Poster `index`'s weekday-by-hour cells.
export function posterCells(model, index) {
  const cells = model.weekdays * model.hours;
  return model.posterCells.subarray(index * cells, (index + 1) * cells);
}

/// The first and last months with messages, or null.
export function usedMonths(counts) {
  let first = -1;
  let last = -1;
  counts.forEach((count, m) => {
    if (count > 0) {
      if (first < 0) first = m;
      last = m;
    }
  });
  return first < 0 ? null : { first, last };
}

export function sum(values) {
  let total = 0;
  for (const value of values) total += value;
  return total;
}
