// One poster: their figures from the ranking, their messages by weekday and
// hour (counted in the run itself, so shown at once) and by month. The months
// are counted in a second pass over the files, with its own progress and Stop:
// one pass counts the months of as many posters as the core's memory holds
// (every poster of most logs), so that the next poster's months are there at
// once. The counts belong to the run they were counted for, and the pass must
// find the files as that run read them: where a file has changed or gone, the
// view says so instead of showing months that are not the run's.
import { makeRunner } from "../page/runs.js";
import { drawCharts, hideChart, showChart } from "./charts.js";
import { drawHeatmap } from "./heatmap.js";
import { posterCells } from "../page/model.js";
import { drawMonths } from "./months.js";
import { monthLabel } from "./period.js";
import { idInName } from "../page/names.js";
import { posterPage, publishButton } from "./publish.js";
import { monthsPassBegun, monthsPassChanged, monthsPassDropped, monthsPassEnded, monthsPassFailed, monthsPassStopped,
  state } from "../page/state.js";
import { formatDate, formatNumber, groupDigits, idText, t } from "../page/strings.js";

const $ = (id) => document.getElementById(id);

// { model, poster, run }: the poster shown, of the run `model`, whose files,
// their sizes and times when it read them, months drawn and pictures `run`
// gives (see showPoster).
let view = null;
const passes = makeRunner();  // the months passes (the pass counted is state.monthsPass)

/// Shows `poster` of `model`; `run` is { files, stamps, span, pictures }: the
/// files the run read, each one's { size, lastModified } then, the months
/// drawn ({ first, last } or null when no message is dated in any) and how the
/// pictures name themselves.
export function showPoster(model, poster, run) {
  view = { model, poster, run };
  const section = $("poster-view");
  section.hidden = false;
  section.dataset.messages = poster.posts;
  section.dataset.poster = poster.index;
  drawPoster();
  const pass = state.monthsPass;
  if (run.span && !(covers(pass, model, poster.index) && pass.state !== "stopped" && pass.state !== "failed")) {
    countMonths();
  }
  showMonthsState();
}

export function hidePoster() {
  dropPass();
  view = null;
  $("poster-view").hidden = true;
  hideChart("poster-heatmap");
  hideChart("poster-months");
}

/// Draws the view again in the page's language.
export function redrawPoster() {
  if (!view) return;
  drawPoster();
  showMonthsState();
}

/// Figures as terms of `list`, each [key of its name, value], under
/// data-figure names that its key ends in.
export function showFigures(list, figures) {
  list.replaceChildren(...figures.map(([key, value]) => {
    const div = document.createElement("div");
    div.dataset.figure = key.slice(key.indexOf(".") + 1);
    const dt = document.createElement("dt");
    dt.textContent = t(key);
    const dd = document.createElement("dd");
    dd.textContent = value;
    div.append(dt, dd);
    return div;
  }));
}

function drawPoster() {
  const { model, poster, run: { pictures } } = view;
  $("poster-name").textContent = `${idText(poster.id)}${poster.hn}`;
  $("poster-place").textContent = t("poster.place", { place: poster.place });
  const figures = [
    ["poster.messages", formatNumber(poster.posts)],
    ["poster.new", formatNumber(poster.fresh)],
    ["poster.replies", formatNumber(poster.replies)],
    ["poster.share", `${poster.shareText}%`],
    ["poster.first", formatDate(poster.first, model.weekdayNames)],
    ["poster.per-day", poster.perDayText],
    ["poster.bytes", formatNumber(poster.bodyBytes)],
    ["poster.average", groupDigits(poster.bodyAverageText)],
    ["poster.opened", formatNumber(poster.opened)],
    ["poster.drawn", formatNumber(poster.drawn)],
  ];
  showFigures($("poster-figures"), figures);
  publishButton($("publish-poster"), () => posterPage({ title: pictures.title(),
    name: `${idText(poster.id)}${poster.hn}`, period: pictures.period(),
    figures: figures.map(([key, value]) => [t(key), value]), model, poster }),
  () => `${pictures.base()}-${idInName(poster.id)}-report.html`);
  const cells = posterCells(model, poster.index);
  const { weekdays, hours } = model;
  const weekdayTotals = Array.from({ length: weekdays }, (_, w) =>
    cells.subarray(w * hours, (w + 1) * hours).reduce((a, b) => a + b, 0));
  const hourTotals = Array.from({ length: hours }, (_, h) =>
    weekdayTotals.reduce((total, _, w) => total + cells[w * hours + h], 0));
  $("poster-heatmap").dataset.total = weekdayTotals.reduce((a, b) => a + b, 0);
  showChart("poster-heatmap", {
    draw: (width, header) => drawHeatmap({ cells, weekdayTotals, hourTotals,
      weekdayNames: model.weekdayNames }, width, header),
    title: () => t("poster.heatmap-picture", { name: `${idText(poster.id)}${poster.hn}` }),
    period: pictures.period,
    file: () => `${pictures.base()}-${idInName(poster.id)}-heatmap`,
  });
  drawCharts();
}

// Whether `counted` holds the months of poster `index` of the run `model`.
function covers(counted, model, index) {
  return counted !== null && counted.model === model && index >= counted.first &&
    index < counted.first + counted.count;
}

function dropPass() {
  passes.stop();
  monthsPassDropped();
}

// Whether each file is as big and as old as when the run read it.
function filesAsRead(files, stamps) {
  return files.every((file, i) => file.size === stamps[i].size && file.lastModified === stamps[i].lastModified);
}

// Whether the months pass read the same messages as the run it belongs to:
// every file to the same end, and the same report of them.
function sameAsRun(model, result) {
  const record = result.record;
  const same = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);
  return !result.unreadable && record.status[0] === model.status &&
    record.message_count[0] === model.messages && same(record.data_bytes, model.dataBytes) &&
    same(record.end_marks, model.endMarks) && same(record.report, model.report);
}

// Counts the months of the posters around the one shown: all of them where
// the core's memory holds every poster over every month drawn, else the run of
// posters by index that holds the one shown and fits.
function countMonths() {
  dropPass();
  const { model, poster, run: { files, stamps, span } } = view;
  const months = span.last - span.first + 1;
  const perRun = Math.min(model.posters.length, Math.floor(model.mostPosterMonths / months));
  const first = Math.floor(poster.index / perRun) * perRun;
  const me = monthsPassBegun({ model, first, count: Math.min(perRun, model.posters.length - first),
    firstMonth: span.first, months });
  if (!filesAsRead(files, stamps)) {
    monthsPassChanged();
    return;
  }
  $("poster-progress").max = Math.max(1, files.reduce((sum, f) => sum + f.size, 0));
  $("poster-progress").value = 0;
  passes.start(files, { period: model.period, posterMonths: { firstPoster: me.first, posters: me.count,
    firstMonth: me.firstMonth, months } }, {
    onProgress: (progress) => { $("poster-progress").value = progress.bytesRead; },
  }).then((result) => {
    // Stopped, by Stop or by a pass that follows: what they show stands.
    if (state.monthsPass !== me || result.kind === "stopped" || result.kind === "replaced") return;
    if (result.kind !== "done") {
      monthsPassFailed(result.reason === "memory" ? t("error.memory") : result.reason);
    } else if (!sameAsRun(model, result)) {
      monthsPassChanged();
    } else {
      monthsPassEnded(result.record.poster_month_counts, result.record.poster_messages_outside_months);
    }
    if (view && covers(me, view.model, view.poster.index)) showMonthsState();
  });
}

export function watchPosterView() {
  $("poster-stop").addEventListener("click", () => {
    if (state.monthsPass?.state !== "counting") return;
    passes.stop();
    monthsPassStopped();
    showMonthsState();
    $("poster-months-status").focus();
  });
  $("poster-months-again").addEventListener("click", () => {
    if (!view) return;
    countMonths();
    showMonthsState();
    $("poster-months-status").focus();
  });
}

// The months of the poster shown: being counted, counted, or why not.
function showMonthsState() {
  const { model, poster, run: { span, pictures } } = view;
  // A log without a month dated has none to draw: every message is outside.
  const counted = span ? state.monthsPass : { state: "done" };
  const phase = counted.state;
  $("poster-view").dataset.state = phase;
  $("poster-months-run").hidden = phase !== "counting";
  $("poster-stop").disabled = phase !== "counting";
  $("poster-months-again").hidden = phase !== "stopped" && phase !== "failed";
  $("poster-months-status").textContent = phase === "done" ? ""
    : t(`poster.months-${phase}`, { reason: counted.failure ?? "" });
  const drawn = phase === "done" && span !== null;
  $("poster-months-pictures").hidden = !drawn;
  if (!drawn) {
    hideChart("poster-months");
    if (phase === "done" && poster.posts > 0) {
      $("poster-months-status").textContent = t("poster.months-outside", { count: poster.posts });
    }
    return;
  }
  const at = poster.index - counted.first;
  const counts = new Int32Array(span.last + 1);
  counts.set(counted.counts.subarray(at * counted.months, (at + 1) * counted.months), counted.firstMonth);
  const outside = counted.outside[at];
  showChart("poster-months", {
    draw: (width, header) => drawMonths({ counts, first: span.first, last: span.last,
      range: null, label: monthLabel }, width, header),
    title: () => t("poster.months-picture", { name: `${idText(poster.id)}${poster.hn}` }),
    period: pictures.period,
    file: () => `${pictures.base()}-${idInName(poster.id)}-months`,
  });
  drawCharts();
  $("poster-months-status").textContent = outside > 0 ? t("poster.months-outside", { count: outside }) : "";
}
