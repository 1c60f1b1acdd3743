// What the board talked about: the topics with the most replies as bars, each
// with its opener, dates, replies and posters in its readout; and every topic
// in a table to sort, filter (as the posters' table filters) and save as CSV.
// Every figure is the core's; the subjects are the model's, decoded.
import { topicsCsv } from "../page/csv.js";
import { formatDate, formatNumber, idText, t } from "../page/strings.js";
import { rowTable } from "./row_table.js";
import { chartSvg, drawLegend, fitText, kReplyColour, kTextPx, svgElement, textWidth } from "./svg.js";

const $ = (id) => document.getElementById(id);
const kWideFrom = 520;  // CSS px
const kLegend = 24;
const kRowsPerPage = 100;
const rowHeight = (wide) => (wide ? 24 : 38);

/// The chart's title for `size` topics asked for, of a log of `topics`.
export function topicsTitle(size, topics = Infinity) {
  return topics <= size ? t("topics.title-all", { count: topics }) : t("topics.title", { count: size });
}

export function topicsHeight(topics, width) {
  return kLegend + topics.length * rowHeight(width >= kWideFrom) + 4;
}

/// A topic's subject as the page shows it.
export function subjectText(topic) {
  return topic.subject;
}

/// Who opened `topic`: their ID and handle name, or "unknown".
export function openerText(topic) {
  return topic.opener ? `${idText(topic.opener.id)} ${topic.opener.hn.trim()}` : t("topics.unknown");
}

/// A topic's distinct posters, as the page says them.
export function postersText(topic) {
  return t(topic.postersAtLeast ? "topics.posters-at-least" : "topics.posters-count", { count: topic.posters });
}

/// The bars of `topics` (ranked topics of the model) at `width`: the picture
/// and its bars, each with its element, topic and readout.
export function drawTopics(topics, width, header, weekdayNames) {
  const wide = width >= kWideFrom;
  const labelWidth = wide ? Math.min(300, Math.floor(width * 0.45)) : width;
  const countRoom = Math.ceil(Math.max(30, ...topics.map((topic) => textWidth(formatNumber(topic.replies))))) + 8;
  const barLeft = wide ? labelWidth + 8 : 0;
  const barWidth = Math.max(20, width - barLeft - countRoom);
  const barHeight = 14;
  const row = rowHeight(wide);
  const { svg, body } = chartSvg(width, topicsHeight(topics, width), header);
  drawLegend(body, [[kReplyColour, t("topics.replies")]], 4);
  const most = Math.max(1, ...topics.map((topic) => topic.replies));
  const items = topics.map((topic, i) => {
    const y = kLegend + i * row;
    const barTop = wide ? y + 4 : y + kTextPx + 8;
    const g = svgElement("g", { "data-topic": topic.index });
    const name = `${topic.place}. ${subjectText(topic)}`;
    const label = fitText(name, labelWidth - 4);
    const w = (topic.replies / most) * barWidth;
    g.append(svgElement("rect", { x: barLeft, y: barTop, width: w, height: barHeight, fill: kReplyColour }));
    const shown = svgElement("text", { x: 0, y: wide ? y + 16 : y + kTextPx + 2 }, `${label} `);
    shown.append(svgElement("tspan", { x: barLeft + w + 6, y: barTop + barHeight - 2 }, formatNumber(topic.replies)));
    g.append(shown);
    body.append(g);
    const text = t("topics.bar", { label, replies: topic.replies, messages: topic.messages,
      posters: postersText(topic), opener: openerText(topic), first: formatDate(topic.first, weekdayNames),
      last: formatDate(topic.last, weekdayNames) }) + (label === name ? "" : t("topics.whole-subject",
      { subject: subjectText(topic) }));
    return { element: g, topic, text };
  });
  return { svg, items };
}

// The table: its columns, each with the key of its heading, how rows are sorted
// by it and the text of its cell.
const dateKey = (d) => (d.year * 100 + d.month) * 100 + d.day;
const kColumns = [
  { key: "place", sort: (topic) => topic.place, cell: (topic) => formatNumber(topic.place), numeric: true },
  { key: "subject", text: subjectText, cell: subjectText, bdi: true },
  { key: "opener", text: openerText, cell: openerText, bdi: true },
  { key: "first", sort: (topic) => dateKey(topic.first), cell: (topic, names) => formatDate(topic.first, names) },
  { key: "last", sort: (topic) => dateKey(topic.last), cell: (topic, names) => formatDate(topic.last, names),
    down: true },
  { key: "messages", sort: (topic) => topic.messages, cell: (topic) => formatNumber(topic.messages), numeric: true,
    down: true },
  { key: "replies-column", sort: (topic) => topic.replies, cell: (topic) => formatNumber(topic.replies),
    numeric: true, down: true },
  { key: "posters", sort: (topic) => topic.posters, cell: postersText, numeric: true, down: true },
];

let model = null;

// What did not fit in the topics' tables, and the messages without a subject.
function notes() {
  const told = [];
  if (model.withoutSubject > 0) told.push(t("topics.without-subject", { count: model.withoutSubject }));
  if (model.topicsBeyondTable > 0) {
    told.push(t("topics.beyond-table", { count: model.topicsBeyondTable, most: model.topicCapacity }));
  }
  if (model.topicPairsNotKept > 0) told.push(t("topics.pairs-full"));
  return told;
}

const table = rowTable({
  ids: { table: "topic-table", filter: "topic-filter", count: "topic-count", previous: "topics-previous",
    next: "topics-next", csv: "topics-csv" },
  prefix: "topics",
  columns: kColumns,
  rowsPerPage: [kRowsPerPage],
  foldKey: (topic) => `${topic.subject}\n${topic.opener ? `${topic.opener.id}\n${topic.opener.hn}` : ""}`,
  csv: topicsCsv,
  row: (tr, topic) => { tr.dataset.topic = topic.index; },
  drawn: () => {
    $("topic-notes").replaceChildren(...notes().map((text) => {
      const li = document.createElement("li");
      li.textContent = text;
      return li;
    }));
  },
});

/// Shows the table of `next`'s topics and its notes; `name()` is the CSV's
/// file name. With `keep` (the same log in another period) the filter and the
/// sort stay.
export function showTopicTable(next, { keep = false, name } = {}) {
  model = next;
  table.show(model, model.rankedTopics, { count: model.topics.length, keep, keepPage: false, name });
}

/// Draws the table and its notes again in the page's language.
export function redrawTopicTable() {
  table.redraw();
}

export function watchTopicTable() {
  table.watch();
}
