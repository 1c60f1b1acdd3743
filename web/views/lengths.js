// The messages by the length of their bodies, as bars of the core's bins, and
// the board's longest messages as a short table. Every count is the core's.
import { hideChart, showChart } from "./charts.js";
import { chartSvg, fitText, kNewColour, kTextPx, svgElement, textWidth } from "./svg.js";
import { formatDate, formatNumber, groupDigits, idText, t } from "../page/strings.js";

const $ = (id) => document.getElementById(id);
const kRow = 24;
const kBarHeight = 14;
const kTop = kTextPx + 10;  // the line of the most

let shown = null;  // the model whose lengths are shown

/// How tall the chart of `bins` bins is drawn, without a header.
export function lengthsHeight(bins) {
  return kTop + bins * kRow + 4;
}

/// The name of bin `b` of bins starting at `starts`: the empty body, a range
/// of bytes, or the last one's bytes and more.
export function binLabel(starts, b) {
  if (starts[b] === 0 && starts[b + 1] === 1) return t("lengths.empty");
  if (b === starts.length - 1) return t("lengths.from", { from: starts[b] });
  return t("lengths.range", { from: starts[b], to: starts[b + 1] - 1 });
}

/// Bars of `counts` (messages by length, in bins from each of `starts` on) at
/// `width`. Gives the picture and its bars, each with its element and readout.
export function drawLengths({ starts, counts }, width, header) {
  const labels = Array.from(starts, (_, b) => binLabel(starts, b));
  const labelWidth = Math.min(Math.ceil(Math.max(...labels.map((l) => textWidth(l)))) + 8, Math.floor(width * 0.45));
  const countRoom = Math.ceil(Math.max(30, ...Array.from(counts, (c) => textWidth(formatNumber(c))))) + 8;
  const barWidth = Math.max(20, width - labelWidth - countRoom);
  const { svg, body } = chartSvg(width, lengthsHeight(starts.length), header);
  const most = Math.max(0, ...counts);
  body.append(svgElement("text", { x: 0, y: kTextPx }, t("lengths.most", { count: most })));
  const items = labels.map((label, b) => {
    const y = kTop + b * kRow;
    const g = svgElement("g", { "data-bin": b, "data-count": counts[b] });
    const w = most > 0 ? (counts[b] / most) * barWidth : 0;
    g.append(svgElement("rect", { x: 0, y, width, height: kRow, fill: "transparent" }));
    g.append(svgElement("text", { x: 0, y: y + 16 }, fitText(label, labelWidth - 4)));
    if (counts[b] > 0) {
      g.append(svgElement("rect", { class: "bar", x: labelWidth, y: y + 4, width: Math.max(w, 1), height: kBarHeight,
        fill: kNewColour }));
    }
    g.append(svgElement("text", { x: labelWidth + w + 6, y: y + 16 }, formatNumber(counts[b])));
    body.append(g);
    return { element: g, text: t("lengths.bar", { label, count: counts[b] }) };
  });
  return { svg, items };
}

/// Shows the lengths of `model`, whose pictures `pictures` names ({ base,
/// period }); none where no message was counted.
export function showLengths(model, pictures) {
  shown = model;
  const { lengths } = model;
  const none = lengths.messages === 0;
  $("lengths-section").hidden = none;
  $("longest-section").hidden = none;
  if (none) {
    hideChart("lengths");
    return;
  }
  const data = { starts: lengths.binStarts, counts: lengths.counts };
  showChart("lengths", {
    draw: (width, header) => drawLengths(data, width, header),
    title: () => t("lengths.title"),
    period: pictures.period,
    file: () => `${pictures.base()}-lengths`,
    lazy: true,
    height: () => lengthsHeight(data.starts.length),
  });
  drawLongest();
}

/// Draws the table of the longest messages again in the page's language.
export function redrawLengths() {
  if (shown && shown.lengths.messages > 0) drawLongest();
}

function cell(tag, text, { numeric = false, isolate = false } = {}) {
  const element = document.createElement(tag);
  if (numeric) element.className = "n";
  if (isolate) {
    const bdi = document.createElement("bdi");
    bdi.title = text;
    bdi.textContent = text;
    element.append(bdi);
  } else {
    element.textContent = text;
  }
  return element;
}

function drawLongest() {
  const { longest } = shown.lengths;
  $("longest-caption").textContent = t("longest.caption", { count: longest.length });
  const head = document.createElement("thead");
  const headRow = document.createElement("tr");
  for (const key of ["place", "number", "date", "poster", "subject", "length"]) {
    const th = cell("th", t(`longest.${key}`), { numeric: ["place", "number", "length"].includes(key) });
    th.scope = "col";
    headRow.append(th);
  }
  head.append(headRow);
  const body = document.createElement("tbody");
  longest.forEach((message, i) => {
    const tr = document.createElement("tr");
    tr.dataset.length = message.length;
    const poster = message.poster ? `${idText(message.poster.id)}${message.poster.hn}` : idText(message.id);
    tr.append(cell("td", formatNumber(i + 1), { numeric: true }),
      cell("td", groupDigits(String(message.number)), { numeric: true }),
      cell("td", formatDate(message.date, shown.weekdayNames)),
      cell("td", poster, { isolate: true }),
      cell("td", message.subject || t("longest.no-subject"), { isolate: message.subject !== "" }),
      cell("td", formatNumber(message.length), { numeric: true }));
    body.append(tr);
  });
  $("longest").replaceChildren(head, body);
}
