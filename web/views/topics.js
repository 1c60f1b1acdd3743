// What the board talked about: the topics with the most replies as bars, each
// with its opener, dates, replies and posters in its readout; and every topic
// in a table to sort, filter (as the posters' table filters) and save as CSV.
// Every figure is the core's; the subjects are the model's, decoded.
import { topicsCsv } from "../page/csv.js";
import { formatDate, formatNumber, idText, language, t } from "../page/strings.js";
import { fold } from "./posters.js";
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
  { key: "subject", text: subjectText, cell: subjectText },
  { key: "opener", text: openerText, cell: openerText },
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
let keys = [];  // each topic's subject and opener, as the filter matches them
let shown = [];
let sortBy = "place";
let descending = false;
let page = 0;
let composing = false;
let csvName = () => "topics.csv";
let csvUrl = null;

/// Shows the table of `next`'s topics and its notes; `name()` is the CSV's
/// file name. With `keep` (the same log in another period) the filter and the
/// sort stay.
export function showTopicTable(next, { keep = false, name } = {}) {
  model = next;
  csvName = name ?? csvName;
  keys = model.topics.map((topic) => fold(`${topic.subject}\n${topic.opener ? `${topic.opener.id}\n${topic.opener.hn}` : ""}`));
  if (!keep) {
    sortBy = "place";
    descending = false;
    $("topic-filter").value = "";
  }
  page = 0;
  update();
  makeCsv();
}

/// Draws the table and its notes again in the page's language.
export function redrawTopicTable() {
  if (!model) return;
  draw();
  makeCsv();
}

export function watchTopicTable() {
  const filter = $("topic-filter");
  filter.addEventListener("compositionstart", () => { composing = true; });
  filter.addEventListener("compositionend", () => {
    composing = false;
    page = 0;
    update();
  });
  filter.addEventListener("input", (event) => {
    if (composing || event.isComposing) return;
    page = 0;
    update();
  });
  $("topics-previous").addEventListener("click", () => turn(-1));
  $("topics-next").addEventListener("click", () => turn(1));
}

function pageCount() {
  return Math.max(1, Math.ceil(shown.length / kRowsPerPage));
}

function turn(step) {
  page = Math.min(pageCount() - 1, Math.max(0, page + step));
  draw();
  const [pressed, other] = step < 0 ? ["topics-previous", "topics-next"] : ["topics-next", "topics-previous"];
  const lost = document.activeElement === $(pressed) || document.activeElement === document.body;
  if ($(pressed).disabled && lost && !$(other).disabled) $(other).focus();
}

// Filters, then sorts: ties keep the chart's order.
function update() {
  const wanted = fold($("topic-filter").value.trim());
  const matching = wanted ? model.rankedTopics.filter((topic) => keys[topic.index].includes(wanted))
    : [...model.rankedTopics];
  const column = kColumns.find((c) => c.key === sortBy);
  const sign = descending ? -1 : 1;
  if (column.text) {
    const collator = new Intl.Collator(language());
    matching.sort((a, b) => sign * collator.compare(column.text(a), column.text(b)) || a.place - b.place);
  } else if (sortBy !== "place" || descending) {
    matching.sort((a, b) => sign * (column.sort(a) - column.sort(b)) || a.place - b.place);
  }
  shown = matching;
  draw();
}

function makeCsv() {
  if (csvUrl) URL.revokeObjectURL(csvUrl);
  const text = topicsCsv(model, (key) => t(`topics.${key}`));
  csvUrl = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8" }));
  $("topics-csv").href = csvUrl;
  $("topics-csv").download = csvName();
}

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

function draw() {
  $("topic-notes").replaceChildren(...notes().map((text) => {
    const li = document.createElement("li");
    li.textContent = text;
    return li;
  }));
  const table = $("topic-table");
  table.dataset.rows = shown.length;
  const headRow = document.createElement("tr");
  for (const column of kColumns) {
    const th = document.createElement("th");
    th.scope = "col";
    if (column.numeric) th.className = "n";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = t(`topics.${column.key}`);
    button.title = t(`topics.${column.key}.title`);
    if (column.key === sortBy) th.setAttribute("aria-sort", descending ? "descending" : "ascending");
    button.addEventListener("click", () => {
      descending = column.key === sortBy ? !descending : Boolean(column.down);
      sortBy = column.key;
      page = 0;
      update();
      table.querySelector(`th:nth-child(${kColumns.indexOf(column) + 1}) button`).focus();
    });
    th.append(button);
    headRow.append(th);
  }
  const head = document.createElement("thead");
  head.append(headRow);
  const body = document.createElement("tbody");
  const pages = pageCount();
  page = Math.min(page, pages - 1);
  for (const topic of shown.slice(page * kRowsPerPage, (page + 1) * kRowsPerPage)) {
    const tr = document.createElement("tr");
    tr.dataset.topic = topic.index;
    for (const column of kColumns) {
      const td = document.createElement("td");
      if (column.numeric) td.className = "n";
      const text = column.cell(topic, model.weekdayNames);
      if (column.key === "subject" || column.key === "opener") {
        const bdi = document.createElement("bdi");
        bdi.textContent = text;
        td.append(bdi);
      } else {
        td.textContent = text;
      }
      tr.append(td);
    }
    body.append(tr);
  }
  table.replaceChildren(head, body);
  $("topics-previous").disabled = page === 0;
  $("topics-next").disabled = page >= pages - 1;
  $("topic-count").textContent = shown.length === 0 ? t("topics.none")
    : t(shown.length === model.topics.length ? "topics.rows-all" : "topics.rows", { from: page * kRowsPerPage + 1,
      to: Math.min(shown.length, (page + 1) * kRowsPerPage), count: shown.length, all: model.topics.length });
}
