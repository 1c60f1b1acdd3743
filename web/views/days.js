// The messages of each day, as bars, for a log or a period of a few months,
// where bars of months would be one or two: the days of its months from the
// first to the last, each labelled by its date, the months' starts marked.
import { drawBars, kBarsChartHeight } from "./months.js";
import { kMuted, kNewColour, kTextPx, svgElement, textWidth } from "./svg.js";
import { formatDate, formatMonth, t } from "../page/strings.js";

/// How tall the chart is drawn, without a header.
export const kDaysHeight = kBarsChartHeight;

const kDayMs = 24 * 60 * 60 * 1000;
/// The most months whose days are shown one by one.
export const kMonthsByDay = 3;

/// The date of day `d` after the first of January of `firstYear`.
export function dayDate(firstYear, d) {
  const date = new Date(Date.UTC(firstYear, 0, 1) + d * kDayMs);
  return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate(),
    weekday: date.getUTCDay() };
}

/// The days of months `first` .. `last` (from 0 for January of `firstYear`),
/// as days after the first of January of `firstYear`: { first, last }.
export function daysOfMonths(firstYear, first, last) {
  const start = (m) => (Date.UTC(firstYear + Math.floor(m / 12), ((m % 12) + 12) % 12, 1) -
    Date.UTC(firstYear, 0, 1)) / kDayMs;
  return { first: start(first), last: start(last + 1) - 1 };
}

/// Bars of `counts` (by day after the first of January of `firstYear`) for
/// days `first` .. `last` at `width`; `weekdayNames` are the core's. Gives the
/// picture and its days, each with its element, day and readout.
export function drawDays({ counts, first, last, firstYear, weekdayNames }, width, header) {
  const items = [];
  let lastEnd = -Infinity;
  const drawn = ({ element, at: d, x, value }, { body, base }) => {
    const date = dayDate(firstYear, d);
    items.push({ element, day: d, text: t("days.bar", { date: formatDate(date, weekdayNames), count: value }) });
    // The first of each month and the first day shown are labelled by their
    // month, the 8th, 15th and 22nd by their day, as many as have room.
    if (date.day === 1 || d === first || date.day % 7 === 1) {
      const text = date.day === 1 || d === first ? formatMonth(date.year, date.month) : String(date.day);
      const w = textWidth(text);
      const at = Math.min(x, width - w);
      if (at >= lastEnd + 6) {
        body.append(svgElement("text", { x: at, y: base + kTextPx + 6, fill: kMuted }, text));
        lastEnd = at + w;
      }
    }
  };
  const { svg } = drawBars({ counts, first, last, kind: "day",
    most: (count) => t("days.most", { count }), colourOf: () => kNewColour, drawn }, width, header);
  return { svg, items };
}
