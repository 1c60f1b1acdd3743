// Every poster of a run as CSV, a row for each in the ranking's order with the
// report's columns, in UTF-8 with a byte-order mark, so that a spreadsheet
// opens it as it is, Japanese and all.

// A text cell that begins as a formula would (=, +, -, @, or a tab or CR before
// one) is a formula to a spreadsheet, which would run it: such a cell begins
// with an apostrophe instead, which the spreadsheet shows as text.
const kFormulaStart = /^[=+\-@\t\r]/;

// A control character in a cell is shown by its picture, as the pictures
// show it (U+2400 on, DEL as U+2421): raw, ESC or BS would act on a terminal
// the file is shown on, and a spreadsheet shows them as nothing.
const kControls = /[\u0000-\u001f\u007f]/g;

function textCell(text) {
  const safe = kFormulaStart.test(text) ? `'${text}` : text;
  const shown = safe.replace(kControls, (c) => (c === "\u007f" ? "\u2421" : String.fromCharCode(0x2400 + c.charCodeAt(0))));
  return `"${shown.replaceAll("\"", "\"\"")}"`;
}

function isoDate({ year, month, day }) {
  const two = (n) => String(n).padStart(2, "0");
  return `${String(year).padStart(4, "0")}-${two(month)}-${two(day)}`;
}

// The columns: each one's heading key and its cell.
const kColumns = [
  ["place", (p) => String(p.place)],
  ["id", (p) => textCell(p.id)],
  ["hn", (p) => textCell(p.hn.trim())],
  ["posts", (p) => String(p.posts)],
  ["fresh", (p) => String(p.fresh)],
  ["replies", (p) => String(p.replies)],
  ["share", (p) => p.shareText],
  ["first", (p) => isoDate(p.first)],
  ["days", (p) => String(p.days)],
  ["perDay", (p) => p.perDayText],
  // The bytes of their messages' bodies, in all and on average.
  ["bytes", (p) => String(p.bodyBytes)],
  ["average", (p) => p.bodyAverageText],
  ["opened", (p) => String(p.opened)],
  ["drawn", (p) => String(p.drawn)],
];

/// The CSV of `model`'s posters, with a heading row of `heading(key)` for each
/// column (the keys of posters.js), lines ended by CR LF.
export function postersCsv(model, heading) {
  const lines = [kColumns.map(([key]) => textCell(heading(key))).join(",")];
  for (const poster of model.ranked) lines.push(kColumns.map(([, cell]) => cell(poster)).join(","));
  return `\uFEFF${lines.join("\r\n")}\r\n`;
}

// Every topic as CSV, a row for each in the chart's order, as the posters'.
const kTopicColumns = [
  ["place", (topic) => String(topic.place)],
  ["subject", (topic) => textCell(topic.subject)],
  ["opener-id", (topic) => textCell(topic.opener ? topic.opener.id : "")],
  ["opener-hn", (topic) => textCell(topic.opener ? topic.opener.hn.trim() : "")],
  ["first", (topic) => isoDate(topic.first)],
  ["last", (topic) => isoDate(topic.last)],
  ["messages", (topic) => String(topic.messages)],
  ["replies-column", (topic) => String(topic.replies)],
  // A count that is a lower bound says so: 12+.
  ["posters", (topic) => `${topic.posters}${topic.postersAtLeast ? "+" : ""}`],
];

/// The CSV of `model`'s topics, with a heading row of `heading(key)` for each
/// column (the keys of topics.js), lines ended by CR LF.
export function topicsCsv(model, heading) {
  const lines = [kTopicColumns.map(([key]) => textCell(heading(key))).join(",")];
  for (const topic of model.rankedTopics) lines.push(kTopicColumns.map(([, cell]) => cell(topic)).join(","));
  return `\uFEFF${lines.join("\r\n")}\r\n`;
}
