// The first posters of the ranking as bars of new posts and replies. Wide, each
// poster's name stands beside its bar; narrow, above it.
import { chartSvg, drawLegend, fitText, kNewColour, kReplyColour, kTextPx, svgElement, textWidth } from "./svg.js";
import { formatNumber, idText, t } from "../page/strings.js";

/// How many posters the ranking may show, and how many it shows at first.
export const kRankingSizes = [10, 20, 50];
export const kRankingSize = 20;
const kWideFrom = 520;  // CSS px

/// The ranking's title for `size` posters asked for, of a log of `posters`
/// (unknown while there is none): where the log has no more than are asked
/// for, it says that it shows them all.
export function rankingTitle(size, posters = Infinity) {
  return posters <= size ? t("ranking.title-all", { count: posters }) : t("ranking.title", { count: size });
}

const kLegend = 24;
const rowHeight = (wide) => (wide ? 24 : 38);

/// How tall the bars of `posters` are drawn at `width`, without a header.
export function rankingHeight(posters, width) {
  return kLegend + posters.length * rowHeight(width >= kWideFrom) + 4;
}

/// The bars of `posters` (ranked rows of the model) at `width`. Gives the
/// picture and its bars, each with its element, poster and readout.
export function drawRanking(posters, width, header) {
  const wide = width >= kWideFrom;
  const labelWidth = wide ? Math.min(240, Math.floor(width * 0.38)) : width;
  const countRoom = Math.ceil(Math.max(30, ...posters.map((p) => textWidth(formatNumber(p.posts))))) + 8;
  const barLeft = wide ? labelWidth + 8 : 0;
  const barWidth = Math.max(20, width - barLeft - countRoom);
  const barHeight = 14;
  const row = rowHeight(wide);
  const legend = kLegend;
  const height = rankingHeight(posters, width);
  const { svg, body } = chartSvg(width, height, header);

  drawLegend(body, [[kNewColour, t("ranking.new")], [kReplyColour, t("ranking.replies")]], 4);

  const most = Math.max(1, ...posters.map((p) => p.posts));
  const items = posters.map((poster, i) => {
    const y = legend + i * row;
    const barTop = wide ? y + 4 : y + kTextPx + 8;
    const g = svgElement("g", { "data-poster": poster.index });
    const name = `${poster.place}. ${idText(poster.id)} ${poster.hn.trim()}`;
    const label = fitText(name, labelWidth - 4);
    const wNew = (poster.fresh / most) * barWidth;
    const wReply = (poster.replies / most) * barWidth;
    g.append(svgElement("rect", { x: barLeft, y: barTop, width: wNew, height: barHeight, fill: kNewColour }));
    g.append(svgElement("rect", { x: barLeft + wNew, y: barTop, width: wReply, height: barHeight,
      fill: kReplyColour }));
    // The name and the count in one text, a blank between them, as it is read.
    const shown = svgElement("text", { x: 0, y: wide ? y + 16 : y + kTextPx + 2 }, `${label} `);
    shown.append(svgElement("tspan", { x: barLeft + wNew + wReply + 6, y: barTop + barHeight - 2 },
      formatNumber(poster.posts)));
    g.append(shown);
    body.append(g);
    // The bar's name begins with what it shows, and names the poster whole
    // where the label is cut.
    const text = t("ranking.bar", { label, count: poster.posts, fresh: poster.fresh, replies: poster.replies }) +
      (label === name ? "" : t("ranking.whole-name", { name }));
    return { element: g, poster, text };
  });
  return { svg, items };
}
