// The messages by weekday and hour as a heatmap, its margins the totals of its
// rows and columns (the report's own counts for the board), with the colour
// scale beside it. Wide, the hours run across; narrow, they run down, so that
// every label keeps its size on a phone.
import { chartSvg, kLine, kScale, kTextPx, shade, svgElement, textWidth } from "./svg.js";
import { formatNumber, t, weekdayName } from "../page/strings.js";

const kWideFrom = 600;  // CSS px: below this the hours run down

// Where everything of the heatmap at `width` goes.
function layout({ weekdayTotals, hourTotals, weekdayNames }, width) {
  const wide = width >= kWideFrom;
  // The core's days of a week and hours of a day, as many as it counts.
  const [weekdays, hours] = [weekdayTotals.length, hourTotals.length];
  const names = Array.from({ length: weekdays }, (_, w) => weekdayName(w, weekdayNames));
  const widest = (values) => Math.max(0, ...Array.from(values, (v) => textWidth(formatNumber(v))));
  // Across: the rows' labels and totals, then the columns.
  const rows = wide ? weekdays : hours;
  const columns = wide ? hours : weekdays;
  const rowLabels = wide ? names : Array.from({ length: hours }, (_, h) => String(h));
  const columnLabels = wide ? Array.from({ length: hours }, (_, h) => String(h)) : names;
  const rowTotals = wide ? weekdayTotals : hourTotals;
  const columnTotals = wide ? hourTotals : weekdayTotals;
  const left = Math.ceil(Math.max(...rowLabels.map((l) => textWidth(l)))) + 10;
  const right = Math.ceil(Math.max(30, widest(rowTotals))) + 10;
  const cell = Math.max(8, Math.min(44, Math.floor((width - left - right) / columns)));
  const rowHeight = wide ? Math.max(20, Math.min(cell, 30)) : 19;
  const top = 22;
  const gridBottom = top + rows * rowHeight;
  // Column totals take as many lines as they need not to touch each other.
  const lines = Math.min(4, Math.max(1, Math.ceil((widest(columnTotals) + 6) / cell)));
  const totalsBottom = gridBottom + 6 + lines * (kTextPx + 4);
  const legendTop = totalsBottom + 10;
  const height = legendTop + 38;
  return { wide, rows, columns, rowLabels, columnLabels, rowTotals, columnTotals, left, cell, rowHeight, top,
    gridBottom, lines, legendTop, height };
}

/// How tall the heatmap is drawn at `width`, without a header.
export function heatmapHeight(data, width) {
  return layout(data, width).height;
}

/// The heatmap of `cells` (by weekday, then hour) at `width`, margins
/// `weekdayTotals` and `hourTotals`. Gives the picture and its cells, each with
/// its element, weekday, hour and readout; `stepDown` is the step between rows,
/// `wide` whether the hours run across.
export function drawHeatmap(data, width, header) {
  const { cells, weekdayNames } = data;
  const [weekdays, hours] = [data.weekdayTotals.length, data.hourTotals.length];
  const { wide, rows, columns, rowLabels, columnLabels, rowTotals, columnTotals, left, cell, rowHeight, top,
    gridBottom, lines, legendTop, height } = layout(data, width);
  const longNames = Array.from({ length: weekdays }, (_, w) => weekdayName(w, weekdayNames, { long: true }));
  const { svg, body } = chartSvg(width, height, header);

  // Labels along the top: every one that has room, and always the first.
  const every = Math.max(1, Math.ceil((Math.max(...columnLabels.map((l) => textWidth(l))) + 4) / cell));
  columnLabels.forEach((label, c) => {
    if (c % every !== 0) return;
    body.append(svgElement("text", { x: left + c * cell + cell / 2, y: top - 8, "text-anchor": "middle" },
      label));
  });
  const most = Math.max(0, ...cells);
  const items = [];
  for (let r = 0; r < rows; ++r) {
    const y = top + r * rowHeight;
    body.append(svgElement("text", { x: left - 8, y: y + rowHeight / 2 + 4, "text-anchor": "end" },
      rowLabels[r]));
    for (let c = 0; c < columns; ++c) {
      const [w, h] = wide ? [r, c] : [c, r];
      const value = cells[w * hours + h];
      const rect = svgElement("rect", { x: left + c * cell + 1, y: y + 1, width: cell - 2,
        height: rowHeight - 2, fill: shade(value, most), stroke: kLine, "data-weekday": w, "data-hour": h,
        "data-count": value });
      body.append(rect);
      items.push({ element: rect, weekday: w, hour: h,
        text: t("heatmap.cell", { weekday: longNames[w], hour: h, count: value }) });
    }
    const [w, h] = wide ? [r, -1] : [-1, r];
    body.append(svgElement("text", { x: left + columns * cell + 8, y: y + rowHeight / 2 + 4,
      class: "margin", ...(w >= 0 ? { "data-weekday": w } : { "data-hour": h }) },
    formatNumber(rowTotals[r])));
  }
  for (let c = 0; c < columns; ++c) {
    const line = c % lines;
    body.append(svgElement("text", { x: left + c * cell + cell / 2, y: gridBottom + 6 + (line + 1) * (kTextPx + 4) - 4,
      "text-anchor": "middle", class: "margin", ...(wide ? { "data-hour": c } : { "data-weekday": c }) },
    formatNumber(columnTotals[c])));
  }

  // The scale: from white for none to the darkest for the most in a cell.
  const swatch = 18;
  body.append(svgElement("text", { x: 0, y: legendTop + 12 }, t("heatmap.scale")));
  let x = 0;
  body.append(svgElement("text", { x, y: legendTop + 31 }, "0"));
  x += textWidth("0") + 4;
  for (const colour of ["#ffffff", ...kScale]) {
    body.append(svgElement("rect", { x, y: legendTop + 18, width: swatch, height: swatch - 2, fill: colour,
      stroke: kLine }));
    x += swatch;
  }
  body.append(svgElement("text", { x: x + 4, y: legendTop + 31, class: "legend-most" }, formatNumber(most)));
  return { svg, items, stepDown: columns, wide };
}
