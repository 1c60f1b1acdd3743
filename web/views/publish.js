// The statistics as one web page to publish: the board's, a period's or one
// poster's figures, pictures and ranking (and the board's or a period's
// topics) in one HTML file an operator can put on the board's home page or
// send to members. The file holds no script, no
// handler and no address of anything to load; it is written as markup that
// reads alike as HTML and as XML, so that no browser has to repair it, and it
// holds nothing of the log but what it shows: the charts are the pictures the
// page saves, without the live page's focus and readouts, and with no data
// attributes, each drawn for a narrow window and for a wide one with the same
// figures, the window's width choosing which is shown.
import { chartPicture, kPictureWidth } from "./charts.js";
import { kPictureMargin, save, xmlText } from "./svg.js";
import { openerText, postersText, subjectText } from "./topics.js";
import { formatDate, formatNumber, idText, language, t } from "../page/strings.js";

const kXhtml = "http://www.w3.org/1999/xhtml";
const kSjis = new TextDecoder("shift_jis");

// A C1 control character (Shift_JIS reads 0x80 as U+0080) is an error in
// HTML's input, though not in XML's: it is shown by its value, as the page
// shows a byte it cannot read.
const kC1 = /[\u0080-\u009f]/g;
const byValue = (c) => `\u27e8${c.charCodeAt(0).toString(16).toUpperCase()}\u27e9`;

// The markup's own characters as references.
const markup = (text) => text.replace(/[&<>"']/g, (c) =>
  ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;", "'": "&#39;" })[c]);

/// `text` as the text or an attribute's value in the saved page: what XML
/// cannot hold shown by its picture (see xmlText), and the markup's own
/// characters as references.
export function escapeText(text) {
  return markup(xmlText(text).replace(kC1, byValue));
}

// The report's text as it is shown, its lines as the tool wrote them: of the
// control characters, only its tabs and line ends are kept as they are.
function reportText(bytes) {
  return markup(kSjis.decode(bytes).replace(/\r\n/g, "\n")
    .replace(/[\u0000-\u0008\u000b-\u001f\u007f\ufffe\uffff]/g, (c) => xmlText(c)).replace(kC1, byValue));
}

// An element of the saved page: `attributes` escaped, `inner` markup as it is.
function element(name, attributes, inner) {
  const written = Object.entries(attributes).map(([key, value]) => ` ${key}="${escapeText(value)}"`).join("");
  return `<${name}${written}>${inner}</${name}>`;
}

// A picture as a plain one: its data attributes taken out (they number bars
// and cells for the live page), its title and what it shows said first, of
// the class `kind` (which drawing it is, see kStyle).
function pictureMarkup(picture, kind) {
  const svg = picture.svg;
  for (const node of [svg, ...svg.querySelectorAll("*")]) {
    for (const name of node.getAttributeNames()) if (name.startsWith("data-")) node.removeAttribute(name);
  }
  const owner = svg.ownerDocument;
  const title = owner.createElementNS(svg.namespaceURI, "title");
  title.textContent = xmlText(picture.title);
  const desc = owner.createElementNS(svg.namespaceURI, "desc");
  desc.textContent = xmlText(picture.period);
  svg.prepend(title, desc);
  svg.setAttribute("role", "img");
  svg.setAttribute("class", kind);
  return new XMLSerializer().serializeToString(svg).replace(kC1, byValue);
}

// A section of the saved page under its heading.
function section(heading, inner) {
  return `${element("section", {}, `${element("h2", {}, escapeText(heading))}\n${inner}`)}\n`;
}

// The body's padding on either side of the saved page's column (kStyle).
const kPagePadding = 16;
// A picture for a window of 390 px is drawn 360 px wide, its margins and all,
// so that in the column of 390 - 2 * 16 = 358 px its text keeps nearly its
// size; the wide one is shown where the column holds it at its own size.
const kNarrowWidth = 360 - 2 * kPictureMargin;
const kNarrowBelow = kPictureWidth + 2 * kPictureMargin + 2 * kPagePadding;

// The place `name`'s chart as { title, markup }: a figure of its two
// drawings, the wide one and the narrow one, with the same figures, of which
// one is shown; or null where the place has no chart.
function chartFigure(name) {
  const wide = chartPicture(name);
  if (!wide) return null;
  const narrow = chartPicture(name, kNarrowWidth);
  return { title: wide.title,
    markup: element("figure", {}, pictureMarkup(wide, "wide") + pictureMarkup(narrow, "narrow")) };
}

// The place `name`'s chart, as the page shows it, in a section of its own.
function chartSection(name) {
  const figure = chartFigure(name);
  return figure ? section(figure.title, figure.markup) : "";
}

function figuresList(figures) {
  return element("dl", {}, figures.map(([name, value]) =>
    element("div", {}, element("dt", {}, escapeText(name)) + element("dd", {}, escapeText(value)))).join(""));
}

// A table's columns: each the key of its heading, its cell's text, and its
// class: "n" for a figure, "w" for a text that wraps in its cell.

// The columns of the ranking, as the report has them.
const kRankingColumns = [
  ["posters.place", (p) => formatNumber(p.place), "n"],
  ["posters.id", (p) => idText(p.id)],
  ["posters.hn", (p) => p.hn.trim()],
  ["posters.posts", (p) => formatNumber(p.posts), "n"],
  ["posters.fresh", (p) => formatNumber(p.fresh), "n"],
  ["posters.replies", (p) => formatNumber(p.replies), "n"],
  ["posters.share", (p) => p.shareText, "n"],
  ["posters.first", (p, names) => formatDate(p.first, names)],
  ["posters.days", (p) => formatNumber(p.days), "n"],
  ["posters.perDay", (p) => p.perDayText, "n"],
];

// The columns of the topics, as the page's table of topics has them.
const kTopicColumns = [
  ["topics.place", (topic) => formatNumber(topic.place), "n"],
  ["topics.subject", subjectText, "w"],
  ["topics.opener", openerText],
  ["topics.first", (topic, names) => formatDate(topic.first, names)],
  ["topics.last", (topic, names) => formatDate(topic.last, names)],
  ["topics.replies-column", (topic) => formatNumber(topic.replies), "n"],
  ["topics.posters", postersText, "n"],
];

// `rows` in `columns` as a table in a box of its own that scrolls sideways
// where the page is narrower than the table.
function table(columns, rows, weekdayNames, label) {
  const kind = (name) => (name ? { class: name } : {});
  const head = element("tr", {}, columns.map(([key, , name]) =>
    element("th", { scope: "col", ...kind(name) }, escapeText(t(key)))).join(""));
  const body = rows.map((row) => element("tr", {}, columns.map(([, cell, name]) =>
    element("td", kind(name), escapeText(cell(row, weekdayNames)))).join(""))).join("\n");
  return element("div", { class: "scroll", tabindex: "0", role: "region", "aria-label": label },
    element("table", {}, `${element("thead", {}, head)}\n${element("tbody", {}, `\n${body}\n`)}`));
}

// ---- The sections of each page ----
//
// Each takes what is shown (see boardPage and posterPage) and gives its
// markup, or "" where it has nothing to show.

function glanceSection(shown) {
  const before = shown.before ? element("p", {}, escapeText(shown.before)) : "";
  return section(t("glance.title"), figuresList(shown.figures) + before);
}

function rankingSection(shown) {
  const ranked = shown.model.ranked;
  if (ranked.length === 0) return "";
  const figure = chartFigure("ranking");
  const label = t("publish.ranking-table", { count: ranked.length });
  return section(figure.title, `${figure.markup}\n` +
    `${element("h3", {}, escapeText(label))}\n${table(kRankingColumns, ranked, shown.model.weekdayNames, label)}`);
}

// The topics the chart shows, as it shows them and as a table.
function topicsSection(shown) {
  if (shown.topics.length === 0) return "";
  const figure = chartFigure("topics");
  const label = t("publish.topics-table", { count: shown.topics.length });
  return section(figure.title, `${figure.markup}\n` +
    `${element("h3", {}, escapeText(label))}\n${table(kTopicColumns, shown.topics, shown.model.weekdayNames, label)}`);
}

function reportSection(shown) {
  const label = t("report.title");
  return section(label, element("div", { class: "scroll", tabindex: "0", role: "region", "aria-label": label },
    element("pre", { lang: "ja" }, element("code", {}, reportText(shown.model.report)))));
}

function posterRowSection(shown) {
  const label = t("publish.poster-row");
  return section(label, table(kRankingColumns, [shown.poster], shown.model.weekdayNames, label));
}

// The board's page, or a period's, in order.
const kBoardSections = [glanceSection, () => chartSection("heatmap"), rankingSection, () => chartSection("months"),
  () => chartSection("days"), () => chartSection("board-posters"), topicsSection, reportSection];

// One poster's page.
const kPosterSections = [(shown) => section(t("publish.poster-figures"), figuresList(shown.figures)),
  posterRowSection, () => chartSection("poster-heatmap"), () => chartSection("poster-months")];

// ---- The page as a whole ----

// How the saved page is laid out: one column that holds at 320 px, pictures
// that shrink to it, each picture's narrow drawing on a screen narrower than
// its wide one and the wide one elsewhere and in print, wide tables and the
// report scrolling in their own boxes; and on A4, no picture or row cut across
// pages, the table's headings on every page. (No character here that XML
// would read as markup.)
const kStyle = `
:root { color: #1d1d1f; background: #fff; }
* { box-sizing: border-box; }
body { font: 15px/1.5 system-ui, "Noto Sans CJK JP", "IPAPGothic", "Hiragino Sans", "Meiryo", sans-serif;
  margin: 0 auto; max-width: 62rem; padding: 0.75rem ${kPagePadding}px 2rem; overflow-wrap: anywhere; }
h1 { font-size: 1.4rem; margin: 0.4rem 0 0.2rem; }
h2 { font-size: 1.15rem; margin: 1.6rem 0 0.5rem; border-bottom: 1px solid #d0d3d8; }
h3 { font-size: 1rem; margin: 1rem 0 0.3rem; }
p.period { margin: 0; color: #4a4f55; }
dl { display: flex; flex-wrap: wrap; gap: 0.4rem 1.6rem; margin: 0.4rem 0; }
dl div { min-width: 6rem; }
dt { color: #4a4f55; font-size: 0.85rem; }
dd { margin: 0; font-size: 1.3rem; font-weight: 600; font-variant-numeric: tabular-nums; overflow-wrap: normal; }
figure { margin: 0; }
svg { display: block; max-width: 100%; height: auto; }
svg.narrow { display: none; }
@media screen and (max-width: ${kNarrowBelow - 1}px) {
  svg.wide { display: none; }
  svg.narrow { display: block; }
}
.scroll { overflow-x: auto; max-width: 100%; }
.scroll:focus-visible { outline: 2px solid #0b57d0; }
table { border-collapse: collapse; font-size: 0.9rem; }
th, td { text-align: left; padding: 0.15rem 0.45rem; border-bottom: 1px solid #d0d3d8; white-space: nowrap; }
th.n, td.n { text-align: right; font-variant-numeric: tabular-nums; }
td.w { white-space: normal; min-width: 12rem; max-width: 28rem; }
thead th { background: #f3f4f6; }
pre { margin: 0; padding: 0.7rem; background: #fafafa; border: 1px solid #d0d3d8; font-size: 13px; line-height: 1.35;
  font-family: "Noto Sans Mono CJK JP", "Noto Sans Mono CJK", "IPAGothic", "MS Gothic", "Osaka-Mono", monospace;
  white-space: pre; overflow-wrap: normal; }
footer { margin-top: 2rem; color: #4a4f55; font-size: 0.85rem; }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  h2 { break-after: avoid; }
  figure, svg, tr, dl { break-inside: avoid; }
  thead { display: table-header-group; }
  .scroll { overflow: visible; }
  table { font-size: 8pt; }
  pre { font-size: 7.5pt; white-space: pre-wrap; border: none; padding: 0; }
}
`;

// The whole page: `heading` and `period` above its sections, in the page's
// language, with nothing after its last element.
function wholePage({ title, heading, period, sections }) {
  return "<!DOCTYPE html>\n" +
    `<html xmlns="${kXhtml}" lang="${language()}"><head><meta charset="utf-8"/>` +
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>" +
    `${element("title", {}, escapeText(title))}<style>${kStyle}</style></head>` +
    `<body>\n${element("header", {}, `${element("h1", {}, escapeText(heading))}\n` +
      element("p", { class: "period" }, escapeText(period)))}\n` +
    `${element("main", {}, `\n${sections.join("")}`)}\n` +
    `${element("footer", {}, element("p", {}, escapeText(t("publish.made"))))}\n</body></html>`;
}

/// The page of the board or of a period: `shown` is { title (the pictures'),
/// period (its text), figures ([name, value] of the glance), before (the
/// period against the one before, or null), model, topics (the ranked topics
/// of the model that the chart of topics shows) }.
export function boardPage(shown) {
  return wholePage({ title: t("publish.title", { title: shown.title }), heading: shown.title, period: shown.period,
    sections: kBoardSections.map((make) => make(shown)) });
}

/// The page of one poster: `shown` is { title (the pictures'), name (the
/// poster's as the page shows it), period, figures, model, poster }.
export function posterPage(shown) {
  return wholePage({ title: t("publish.poster-title", { name: shown.name, title: shown.title }), heading: shown.name,
    period: t("publish.poster-period", { title: shown.title, period: shown.period }),
    sections: kPosterSections.map((make) => make(shown)) });
}

/// Wires `button` to save the page `page()` gives as the file `name()`.
export function publishButton(button, page, name) {
  button.onclick = () => save(button, new Blob([page()], { type: "text/html;charset=utf-8" }), name());
}
