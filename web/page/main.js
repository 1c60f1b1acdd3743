// The page: takes the logs the reader chooses or drops, runs the tool's core on
// them in a worker, and shows the board at a glance, its charts, every poster,
// one poster, any period of it, and the report with its downloads. Every rule
// of the log and of the report is the core's; the page does files, progress,
// display and pictures.
import { runCore } from "./bridge.js";
import { drawBoardPosters, kBoardPostersHeight } from "../views/board_posters.js";
import { clearReadouts, drawCharts, hideChart, kPictureWidth, redrawCharts, setPictureTitle, showChart,
  watchChartWidths } from "../views/charts.js";
import { daysOfMonths, drawDays, kDaysHeight, kMonthsByDay } from "../views/days.js";
import { canDrop, chosenFiles, fileName, setFiles, showOrder, sniff, watchChoices } from "./files.js";
import { drawHeatmap, heatmapHeight } from "../views/heatmap.js";
import { makeModel, usedMonths } from "./model.js";
import { drawMonths, kMonthsHeight } from "../views/months.js";
import { baseOfName, fileName as downloadName } from "./names.js";
import { countedNothing, runNotes } from "./notes.js";
import { chosenPeriod, monthKey, monthLabel, resetPeriod, setPeriod, showPeriod, shownMonths,
  watchPeriod } from "../views/period.js";
import { hidePoster, redrawPoster, showFigures, showPoster, shownPoster, watchPosterView } from "../views/poster_view.js";
import { markPoster, redrawPosters, showPosters, watchPosterTable } from "../views/posters.js";
import { drawRanking, kRankingSize, kRankingSizes, rankingHeight } from "../views/ranking.js";
import { applyTexts, formatBytes, formatDate, formatNumber, fragment, isolated, otherLanguage,
  preferredLanguage, setLanguage, t } from "./strings.js";
import { drawSummary } from "../views/summary.js";
import { pictureButtons } from "../views/svg.js";

const $ = (id) => document.getElementById(id);

let current = null;  // the AbortController of the run going on, which stop() aborts
let counted = 0;  // the messages the run going on has counted so far
let countShown = null;  // the count of messages shown beside the progress, if any
let status = { key: "status.idle", values: {} };
let notes = [];  // [key, values, kind] of the notes shown
let fileNotes = new Map();  // what each chosen file's first bytes told
let folderNotes = [];
let whole = null;  // the model of the whole log: its months and their bounds
let model = null;  // the model shown
let downloads = [];
let monthAnchor = null;  // the month a Shift-chosen run of months starts at
let pictures = null;  // how the pictures of the run shown name themselves and their files
let stamps = [];  // each file's size and time when the run shown read it
let rankingSize = kRankingSize;
let monthsShown = null;  // the months of the log shown that have messages ({ first, last }), or null

function setState(state, key, values = {}) {
  document.body.dataset.state = state;
  status = { key, values };
  $("status").replaceChildren(fragment(key, values));
}

function showCount(count) {
  countShown = count;
  $("count").textContent = count === null ? "" : t("run.count", { count });
}

function showNotes() {
  $("notes").replaceChildren(...notes.map(([key, values, kind]) => {
    const li = document.createElement("li");
    li.dataset.kind = kind;
    li.append(fragment(key, values));
    return li;
  }));
}

// ---- Choosing files ----

function take(chosen, folders) {
  folderNotes = folders.map((name) => ["note.folder", { name: isolated(name) }, "folder"]);
  if (chosen.length === 0) {
    stopCurrent();
    setFiles([]);
    showNothing();
    notes = [...folderNotes];
    showNotes();
    setState("failed", "status.folder");
    return;
  }
  setFiles(chosen);
  fileNotes = new Map();
  begin({ newFiles: true });
}

// ---- The run ----

function stopCurrent() {
  current?.abort();
  current = null;
}

function showNothing() {
  $("results").hidden = true;
  resetPeriod();
  showPeriod();
  hidePoster();
  whole = null;
  model = null;
}

/// Runs the core on the chosen files: anew, or kept to the period chosen.
async function begin({ newFiles }) {
  stopCurrent();
  const controller = new AbortController();
  current = controller;
  const { signal } = controller;
  const files = [...chosenFiles()];
  const read = files.map((file) => ({ size: file.size, lastModified: file.lastModified }));
  if (newFiles) {
    showNothing();
  } else {
    $("results").setAttribute("aria-busy", "true");
  }
  $("progress").max = Math.max(files.reduce((total, f) => total + f.size, 0), 1);
  $("progress").value = 0;
  counted = 0;
  showCount(null);
  notes = [...folderNotes];
  showNotes();
  $("stop").disabled = false;
  const period = chosenPeriod();
  if (period) {
    setState("running", "status.reading-period", { from: monthLabel(period.first), to: monthLabel(period.last) });
  } else if (files.length === 1) {
    setState("running", "status.reading-one", { name: isolated(files[0].name) });
  } else {
    setState("running", "status.reading-many", { count: files.length });
  }
  // What each file's first bytes tell, before the run; Stop already stops.
  const told = await Promise.all(files.map((file) => fileNotes.get(file) ?? sniff(file)));
  if (signal.aborted) return;
  files.forEach((file, i) => fileNotes.set(file, told[i]));
  notes.push(...told.flat());
  showNotes();
  let result;
  try {
    result = await runCore(files, { period, posterMonths: null }, { signal, onProgress: (progress) => {
      $("progress").value = progress.bytesRead;
      counted = progress.messages;
      showCount(counted);
    } });
  } catch (error) {
    // Stopped, by Stop or by the run that follows: what they show stands.
    if (signal.aborted) return;
    throw error;
  }
  current = null;
  finish(files, result, { newFiles, read });
}

function stop() {
  if (!current) return;
  stopCurrent();
  $("stop").disabled = true;
  $("results").removeAttribute("aria-busy");
  // What was shown belongs to another run: none stands for this one.
  $("results").hidden = true;
  hidePoster();
  setState("stopped", "status.stopped", { count: counted });
  $("status").focus();
}

// `newFiles`: the run is of files newly chosen, not of another period of the
// log shown; `read`: each file's size and time as the run began.
function finish(files, result, { newFiles, read }) {
  $("stop").disabled = true;
  $("results").removeAttribute("aria-busy");
  if (result.kind === "error") {
    $("results").hidden = true;
    hidePoster();
    setState("failed", "status.failed", { reason: result.reason === "memory" ? t("error.memory") : result.reason });
    return;
  }
  const next = makeModel(result.record);
  const sameLog = !newFiles && model !== null;
  if (!next.period) whole = next;
  model = next;
  stamps = read;
  if (newFiles) {
    resetPeriod(next.monthCounts, next.firstYear);
    $("picture-title").value = logTitle(files);
  }
  $("progress").value = $("progress").max;
  // What the core's memory was once the run was ready, and at its end: a log of
  // any size reads in the same memory.
  document.body.dataset.memoryStart = result.memoryBefore;
  document.body.dataset.memoryEnd = result.memoryAfter;
  document.body.dataset.runSeconds = result.seconds;
  document.body.dataset.reading = result.reading;
  showCount(model.messages);
  notes.push(...runNotes(files, model, result));
  showNotes();
  const nothing = countedNothing(model, result);
  showResults(files, { keep: sameLog, nothing });
  if (nothing) {
    setState("nothing", "status.nothing");
  } else if (model.status === 0 && !result.unreadable) {
    setState("done", "status.done", { messages: model.messages, posters: model.posters.length,
      seconds: result.seconds.toFixed(2) });
  } else {
    setState("failed", "status.read-error");
  }
}

// ---- Showing the results ----

// The start of the names of the files saved from the run shown: the log's
// name, cut, and the period's months.
function baseName(files) {
  const name = files.length === 1 ? baseOfName(files[0].name) : "joined";
  const { period } = model;
  return period ? `${name}-${monthKey(period.first)}-${monthKey(period.last)}` : name;
}

function periodText(shown) {
  return shown.hasPeriod
    ? t("picture.period", { from: formatDate(shown.earliest, shown.weekdayNames),
      to: formatDate(shown.latest, shown.weekdayNames) })
    : t("picture.no-period");
}

// The log's name, or how many files were joined into it.
function logTitle(files) {
  return files.length === 1 ? files[0].name : t("picture.joined", { count: files.length });
}

// The title of every picture: what the reader typed, else the log's name.
function pictureTitle(files) {
  return $("picture-title").value.trim() || logTitle(files);
}

// `keep`: the table of posters keeps its filter, sort and page, for the same
// log in another period. `nothing`: nothing was counted, and the views of the
// messages, all empty, are left out.
function showResults(files, { keep, nothing }) {
  $("results").hidden = false;
  for (const id of ["glance-title", "heatmap-title"]) $(id).closest("section").hidden = nothing;
  pictures = {
    base: () => baseName(files),
    period: () => periodText(model),
  };
  setPictureTitle(() => pictureTitle(files));
  clearReadouts();
  showGlance();
  showPeriod();
  const heatmap = heatmapData();
  showChart("heatmap", {
    draw: (width, header) => drawHeatmap(heatmap, width, header),
    title: () => t("heatmap.title"),
    period: pictures.period,
    file: () => `${pictures.base()}-heatmap`,
    lazy: true,
    height: (width) => heatmapHeight(heatmap, width),
  });
  monthsShown = shownMonths();
  showRanking();
  showMonthsChart(monthsShown);
  showDays(monthsShown);
  showBoardPosters(monthsShown);
  pictureButtons($("summary-svg"), $("summary-picture"), () => summaryPicture(files),
    () => `${pictures.base()}-summary`, (reason) => {
      $("summary-readout").textContent = t("picture.failed", { reason });
    });
  $("summary-readout").textContent = "";
  $("posters-section").hidden = model.posters.length === 0;
  showPosters(model, choosePoster, { keep, name: () => `${baseName(files)}-posters.csv` });
  showReport(files);
  showRead(files);
  drawCharts();
  // The poster shown before, in the period now shown, if they wrote in it: the
  // poster of the same ID's bytes, as the core tells them apart.
  const before = shownPoster();
  const again = before && model.posters.find((p) => p.key === before.key);
  if (again) choosePoster(again, { moveTo: false });
  else hidePoster();
}

/// Shows `poster` below the table, marked in it; chosen by the reader, the
/// view comes into sight and takes the focus.
function choosePoster(poster, { moveTo = true } = {}) {
  showPoster(model, poster, { files: [...chosenFiles()], stamps, span: monthsShown, pictures });
  markPoster(poster.index);
  if (moveTo) {
    $("poster-view").scrollIntoView({ block: "nearest" });
    $("poster-title").focus({ preventScroll: true });
  }
}

function heatmapData() {
  return { cells: model.cells, weekdayTotals: model.weekdayCounts, hourTotals: model.hourCounts,
    weekdayNames: model.weekdayNames };
}

function glanceFigures() {
  return [
    ["glance.messages", formatNumber(model.messages)],
    ["glance.posters", formatNumber(model.posters.length)],
    ["glance.period", model.hasPeriod ? `${formatDate(model.earliest, model.weekdayNames)} – ` +
      formatDate(model.latest, model.weekdayNames) : "—"],
    ["glance.days", model.hasPeriod ? formatNumber(model.periodDays) : "—"],
    ["glance.per-day", model.hasPeriod ? model.messagesPerDay : "—"],
  ];
}

function showGlance() {
  showFigures($("glance-figures"), glanceFigures());
}

// The board in one picture: its figures (the period is in the header), its
// weekdays and hours, and its first posters as the ranking shows them.
function summaryPicture(files) {
  const figures = glanceFigures().filter(([key]) => key !== "glance.period").map(([key, value]) => [t(key), value]);
  const parts = [[t("heatmap.title"), (width) => drawHeatmap(heatmapData(), width, null)]];
  const ranked = model.ranked.slice(0, rankingSize);
  if (ranked.length > 0) {
    parts.push([t("ranking.title", { count: rankingSize }), (width) => drawRanking(ranked, width, null)]);
  }
  return drawSummary({ figures, parts }, kPictureWidth, { title: pictureTitle(files), chart: t("glance.title"),
    period: periodText(model) }).svg;
}

function showRanking() {
  const ranked = model.ranked.slice(0, rankingSize);
  $("ranking-section").hidden = ranked.length === 0;
  $("ranking-title").textContent = t("ranking.title", { count: rankingSize });
  showChart("ranking", {
    draw: (width, header) => drawRanking(ranked, width, header),
    title: () => t("ranking.title", { count: rankingSize }),
    period: pictures.period,
    file: () => `${pictures.base()}-ranking`,
    choose: (item) => choosePoster(item.poster),
    lazy: true,
    height: (width) => rankingHeight(ranked, width),
  });
}

function showRankingSizes() {
  const list = $("ranking-size");
  list.replaceChildren(...kRankingSizes.map((size) => new Option(t("ranking.size.option", { count: size }),
    String(size))));
  list.value = String(rankingSize);
  $("ranking-title").textContent = t("ranking.title", { count: rankingSize });
}

// The whole log's months, to choose a period on; a log of a few months has its
// days instead.
function showMonthsChart(months) {
  const span = usedMonths(whole.monthCounts);
  const byDay = span && span.last - span.first < kMonthsByDay;
  $("months-section").hidden = span === null || byDay;
  if (!span || byDay) {
    hideChart("months");
    return;
  }
  showChart("months", {
    draw: (width, header) => {
      if (!header) {
        return drawMonths({ counts: whole.monthCounts, first: span.first, last: span.last, range: chosenPeriod(),
          label: monthLabel }, width, header);
      }
      // A picture shows the months of the period shown, the page all of them.
      const { period } = model;
      const drawn = months ?? { first: period.first, last: Math.min(period.last, period.first + 1199) };
      return drawMonths({ counts: model.monthCounts, first: drawn.first, last: drawn.last, range: null,
        label: monthLabel }, width, header);
    },
    title: () => t("months.title"),
    period: pictures.period,
    file: () => `${pictures.base()}-months`,
    choose: (item, event) => chooseMonth(item.month, event.shiftKey),
    lazy: true,
    height: () => kMonthsHeight,
  });
}

// The days of a log or period of a few months.
function showDays(months) {
  const byDay = months && months.last - months.first < kMonthsByDay;
  $("days-section").hidden = !byDay;
  if (!byDay) {
    hideChart("days");
    return;
  }
  const days = daysOfMonths(model.firstYear, months.first, months.last);
  showChart("days", {
    draw: (width, header) => drawDays({ counts: model.dayCounts, first: days.first, last: days.last,
      firstYear: model.firstYear, weekdayNames: model.weekdayNames }, width, header),
    title: () => t("days.title"),
    period: pictures.period,
    file: () => `${pictures.base()}-days`,
    lazy: true,
    height: () => kDaysHeight,
  });
}

// The posters who wrote in each month of the log shown, and those new to the
// board in it. A period's run knows a poster's first post in the period only,
// which would make everyone new in its first month: both counts are the whole
// log's, which for a month of the period counts the same messages.
function showBoardPosters(months) {
  $("board-posters-section").hidden = months === null;
  if (!months) {
    hideChart("board-posters");
    return;
  }
  const board = whole;
  showChart("board-posters", {
    draw: (width, header) => drawBoardPosters({ active: board.activePosters, fresh: board.newPosters,
      first: months.first, last: months.last, label: monthLabel }, width, header),
    title: () => t("board-posters.title"),
    period: pictures.period,
    file: () => `${pictures.base()}-board-posters`,
    lazy: true,
    height: () => kBoardPostersHeight,
  });
}

// A month chosen on the chart: alone, or with Shift from the start of the
// period chosen to it.
function chooseMonth(month, extend) {
  const period = chosenPeriod();
  if (extend && period) {
    const anchor = monthAnchor ?? period.first;
    setPeriod({ first: Math.min(anchor, month), last: Math.max(anchor, month) });
    return;
  }
  monthAnchor = month;
  setPeriod({ first: month, last: month });
}

function showReport(files) {
  for (const url of downloads) URL.revokeObjectURL(url);
  downloads = [];
  const text = new TextDecoder("shift_jis").decode(model.report);
  $("report").textContent = text.replace(/\r\n/g, "\n");
  const base = baseName(files);
  link($("download-sjis"), new Blob([model.report], { type: "text/plain;charset=shift_jis" }),
    downloadName(`${base}-report.txt`));
  link($("download-utf8"), new Blob([text], { type: "text/plain;charset=utf-8" }),
    downloadName(`${base}-report-utf8.txt`));
}

function link(a, blob, name) {
  const url = URL.createObjectURL(blob);
  downloads.push(url);
  a.href = url;
  a.download = name;
}

function showRead(files) {
  const table = $("read");
  const row = (cells, header) => {
    const tr = document.createElement("tr");
    for (const [value, numeric] of cells) {
      const cell = document.createElement(header ? "th" : "td");
      if (header) cell.scope = "col";
      cell.append(value);
      if (numeric) cell.className = "n";
      tr.append(cell);
    }
    return tr;
  };
  const rows = [row([[t("read.file")], [t("read.size"), true], [t("read.read")]], true)];
  files.forEach((file, i) => {
    const data = model.dataBytes[i];
    const after = file.size - data - 1;
    const key = !model.endMarks[i] ? (data < file.size ? "read.cut" : "read.all")
      : after > 0 ? "read.early-end" : "read.end-mark";
    rows.push(row([[fileName(file.name)], [formatBytes(file.size), true],
      [fragment(key, { count: data, after })]]));
  });
  table.replaceChildren(...rows);
}

// ---- The language ----

function render() {
  applyTexts(document);
  showCount(countShown);
  $("language").textContent = t("language.other");
  $("language").lang = otherLanguage();
  $("status").replaceChildren(fragment(status.key, status.values));
  showNotes();
  showOrder();
  showRankingSizes();
  if (model) {
    showGlance();
    showPeriod();
    redrawCharts();
    redrawPosters();
    redrawPoster();
    showRead([...chosenFiles()]);
  }
}

// ---- The report's font ----

// The report's columns line up only where a double-byte character is drawn
// twice as wide as a single-byte one.
function checkReportFont() {
  const context = document.createElement("canvas").getContext("2d");
  context.font = `13px ${getComputedStyle($("report")).fontFamily}`;
  const narrow = context.measureText("a").width;
  const wide = context.measureText("漢").width;
  const even = Math.abs(wide - 2 * narrow) <= 0.05 * wide;
  $("font-note").hidden = even;
  document.body.dataset.reportFont = even ? "even" : "uneven";
}

// ---- Start ----

setLanguage(preferredLanguage(navigator.languages));
if (!canDrop()) status = { key: "status.idle-touch", values: {} };
render();
checkReportFont();
watchChoices(take, () => begin({ newFiles: true }));
watchPosterTable();
watchPosterView();
watchChartWidths($("results"));
$("stop").addEventListener("click", stop);
$("language").addEventListener("click", () => {
  setLanguage(otherLanguage());
  render();
});
watchPeriod((next) => {
  // A Shift-chosen run of months starts where the last month chosen on the
  // chart was, while that month is in the period.
  if (monthAnchor !== null && !(next && monthAnchor >= next.first && monthAnchor <= next.last)) monthAnchor = null;
  begin({ newFiles: false });
});
$("ranking-size").addEventListener("change", () => {
  rankingSize = Number($("ranking-size").value);
  if (!model) return;
  showRanking();
  drawCharts();
});
$("report-whole").addEventListener("click", () => {
  const shownWhole = $("report-box").classList.toggle("whole");
  $("report-whole").setAttribute("aria-expanded", String(shownWhole));
});
