// The messages of every month, from the first month with a message to the
// last, as bars; the period the page shows is marked on it, and a month or a
// run of months can be chosen on it with the pointer or the keyboard.
import { chartSvg, kLine, kMuted, kNewColour, kTextPx, svgElement, textWidth } from "./svg.js";
import { partOfMonth, t } from "../page/strings.js";

/// How tall the bars are at the most.
export const kBarsHeight = 120;
/// How tall a chart of bars is drawn, without a header.
export const kBarsChartHeight = kTextPx + 8 + kBarsHeight + kTextPx + 12;
/// How tall the chart is drawn, without a header.
export const kMonthsHeight = kBarsChartHeight;

const kChosenColour = "#0b57d0";
const kOtherColour = "#b8c4d6";
/// How strong a bar of a month the log covers only in part is drawn.
const kPartOpacity = 0.45;
const kDayMs = 24 * 60 * 60 * 1000;

/// The months the log of `dayCounts` (messages by day after the first of
/// January of `firstYear`) covers only in part: its first month where its
/// first message is after the 1st, and its last where its last message is
/// before the month's last day. A month of a period inside the log is covered
/// whole, a quiet first day being a quiet day. Gives a Map from the month
/// (from 0 for January of `firstYear`) to { from, to }, the days of the month
/// it is covered from and to, either left out where the month runs on.
export function partialMonths(dayCounts, firstYear) {
  const partial = new Map();
  let first = -1;
  let last = -1;
  for (let d = 0; d < dayCounts.length; ++d) {
    if (Number(dayCounts[d]) === 0) continue;
    if (first < 0) first = d;
    last = d;
  }
  if (first < 0) return partial;
  const dateOf = (d) => {
    const date = new Date(Date.UTC(firstYear, 0, 1) + d * kDayMs);
    const year = date.getUTCFullYear();
    const month = date.getUTCMonth();
    return { month: (year - firstYear) * 12 + month, day: date.getUTCDate(),
      days: new Date(Date.UTC(year, month + 1, 0)).getUTCDate() };
  };
  const start = dateOf(first);
  const end = dateOf(last);
  if (start.day > 1) partial.set(start.month, { from: start.day });
  if (end.day < end.days) partial.set(end.month, { ...partial.get(end.month), to: end.day });
  return partial;
}

/// Bars of `counts` for months `first` .. `last` at `width`; `range`, when
/// given ({ first, last }), is marked, and the months of `partial`, where
/// given (see partialMonths), drawn lighter and said to be covered in part.
/// Gives the picture and its months, each with its element, month index and
/// readout.
export function drawMonths({ counts, first, last, range, label, partial = new Map() }, width, header) {
  const inRange = (m) => !range || (m >= range.first && m <= range.last);
  const { svg, body, bars, bar, left, base } = drawBars({ counts, first, last, kind: "month",
    most: (count) => t("months.most", { count }),
    colourOf: (m) => (range ? (inRange(m) ? kChosenColour : kOtherColour) : kNewColour),
    classOf: (m) => (range && inRange(m) ? "chosen" : ""), lighter: (m) => partial.has(m) }, width, header);
  const items = bars.map(({ element, at, value }) => ({ element, month: at, text: partial.has(at)
    ? t("months.bar-part", { month: label(at), count: value, part: partOfMonth(partial.get(at)) })
    : t("months.bar", { month: label(at), count: value }) }));
  yearLabels(body, { first, last, bar, left, y: base + kTextPx + 6, width, label });
  return { svg, items };
}

/// Bars of `counts` for `first` .. `last` at `width`, kBarsChartHeight tall,
/// the most of them said above as `most(count)`. Each bar is a group whose
/// whole height is its target, however thin the bar, marked data-`kind` and
/// data-count; `colourOf` colours a bar, `classOf`, where given, marks its
/// target, `lighter`, where given, says which bars are drawn lighter (marked
/// data-partial), and `drawn`, where given, is told of each bar ({ element, at, x,
/// value }) once it is drawn, with the body and the base line, to draw what
/// goes with it. Gives the picture,
/// its body, the bars, their width, where the first begins and the base line.
export function drawBars({ counts, first, last, kind, most, colourOf, classOf, lighter, drawn }, width, header) {
  const left = 2;
  const right = 2;
  const top = kTextPx + 8;
  const { svg, body } = chartSvg(width, kBarsChartHeight, header);
  const bar = Math.min(40, (width - left - right) / (last - first + 1));
  let tallest = 0;
  for (let i = first; i <= last; ++i) tallest = Math.max(tallest, counts[i] ?? 0);
  body.append(svgElement("text", { x: 0, y: kTextPx }, most(tallest)));
  const base = top + kBarsHeight;
  body.append(svgElement("line", { x1: left, x2: width - right, y1: base + 0.5, y2: base + 0.5, stroke: kLine }));

  const bars = [];
  for (let i = first; i <= last; ++i) {
    const x = left + (i - first) * bar;
    const value = counts[i] ?? 0;
    const h = tallest > 0 ? (value / tallest) * kBarsHeight : 0;
    const g = svgElement("g", { [`data-${kind}`]: i, "data-count": value });
    const target = { x, y: top, width: bar, height: kBarsHeight, fill: "transparent" };
    if (classOf) target.class = classOf(i);
    const part = lighter?.(i) ?? false;
    if (part) g.setAttribute("data-partial", "");
    g.append(svgElement("rect", target));
    if (value > 0) {
      const shape = { class: "bar", x: x + (bar > 3 ? 0.5 : 0), y: base - Math.max(h, 1),
        width: Math.max(bar - 1, 0.6), height: Math.max(h, 1), fill: colourOf(i) };
      if (part) shape["fill-opacity"] = kPartOpacity;
      g.append(svgElement("rect", shape));
    }
    body.append(g);
    bars.push({ element: g, at: i, x, value });
    drawn?.(bars.at(-1), { body, base });
  }
  return { svg, body, bars, bar, left, base };
}

/// Labels of the years along bars of months `first` .. `last`, `bar` wide from
/// `left` on: at their Januaries, as many as have room, and always the first;
/// `label(m)` names month m, its year its first four characters.
export function yearLabels(body, { first, last, bar, left, y, width, label }) {
  const yearWidth = textWidth("0000") + 10;
  const every = Math.max(1, Math.ceil(yearWidth / (12 * bar)));
  let lastEnd = -Infinity;
  for (let m = first; m <= last; ++m) {
    const isJanuary = ((m % 12) + 12) % 12 === 0;
    const year = Math.floor(m / 12);
    if (!(isJanuary && year % every === 0) && m !== first) continue;
    let x = left + (m - first) * bar;
    const text = label(m).slice(0, 4);
    const w = textWidth(text);
    if (x + w > width) x = width - w;
    if (x < lastEnd + 6) continue;
    body.append(svgElement("text", { x, y, fill: kMuted }, text));
    lastEnd = x + w;
  }
}
