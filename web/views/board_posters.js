// The board's posters month by month: how many wrote at least once in each
// month, and how many of them wrote their first post in it, as two bars from
// the same base, the new posters' in front. Both counts are the core's.
import { kBarsHeight, yearLabels } from "./months.js";
import { chartSvg, drawLegend, kLine, kNewColour, kTextPx, svgElement } from "./svg.js";
import { t } from "../page/strings.js";

// The legend's line, then the line of the most, the bars and the years below
// them.
const kLegend = kTextPx + 10;
/// How tall the chart is drawn, without a header.
export const kBoardPostersHeight = kLegend + kTextPx + 8 + kBarsHeight + kTextPx + 12;

const kActiveColour = "#9ecae1";

/// Bars of `active` and `fresh` (posters by month) for months `first` ..
/// `last` at `width`; `label(m)` names month m. Gives the picture and its
/// months, each with its element, month and readout.
export function drawBoardPosters({ active, fresh, first, last, label }, width, header) {
  const n = last - first + 1;
  const left = 2;
  const right = 2;
  const top = kLegend + kTextPx + 8;
  const { svg, body } = chartSvg(width, kBoardPostersHeight, header);
  const bar = Math.min(40, (width - left - right) / n);
  let most = 0;
  for (let m = first; m <= last; ++m) most = Math.max(most, active[m] ?? 0, fresh[m] ?? 0);

  drawLegend(body, [[kActiveColour, t("board-posters.active")], [kNewColour, t("board-posters.new")]], 2);
  body.append(svgElement("text", { x: 0, y: kLegend + kTextPx }, t("board-posters.most", { count: most })));
  const base = top + kBarsHeight;
  body.append(svgElement("line", { x1: left, x2: width - right, y1: base + 0.5, y2: base + 0.5, stroke: kLine }));

  const items = [];
  for (let m = first; m <= last; ++m) {
    const at = left + (m - first) * bar;
    const [wrote, newcomers] = [active[m] ?? 0, fresh[m] ?? 0];
    const g = svgElement("g", { "data-month": m, "data-active": wrote, "data-new": newcomers });
    g.append(svgElement("rect", { x: at, y: top, width: bar, height: kBarsHeight, fill: "transparent" }));
    for (const [value, colour, kind] of [[wrote, kActiveColour, "active"], [newcomers, kNewColour, "new"]]) {
      if (value === 0) continue;
      const h = Math.max((value / most) * kBarsHeight, 1);
      g.append(svgElement("rect", { class: `bar ${kind}`, x: at + (bar > 3 ? 0.5 : 0), y: base - h,
        width: Math.max(bar - 1, 0.6), height: h, fill: colour }));
    }
    body.append(g);
    items.push({ element: g, month: m,
      text: t("board-posters.bar", { month: label(m), count: wrote, active: wrote, fresh: newcomers }) });
  }
  yearLabels(body, { first, last, bar, left, y: base + kTextPx + 6, width, label });
  return { svg, items };
}
