// The page: takes the logs the reader chooses or drops, runs the tool's core on
// them in a worker, and shows the board at a glance, its charts, every poster,
// one poster, any period of it, and the report with its downloads. Every rule
// of the log and of the report is the core's; the page does files, progress,
// display and pictures.
import { showBefore } from "../views/before.js";
import { drawBoardPosters, kBoardPostersHeight } from "../views/board_posters.js";
import { clearReadouts, drawCharts, fillChartSections, hideChart, kPictureWidth, redrawCharts, setPictureTitle,
  showChart, watchChartWidths } from "../views/charts.js";
import { daysOfMonths, drawDays, kDaysHeight, kMonthsByDay } from "../views/days.js";
import { canDrop, sniff } from "../page/files.js";
import { showOrder, watchChoices } from "../views/file_list.js";
import { drawHeatmap, heatmapHeight } from "../views/heatmap.js";
import { redrawLengths, showLengths } from "../views/lengths.js";
import { makeModel, usedMonths } from "../page/model.js";
import { drawMonths, kMonthsHeight, partialMonths } from "../views/months.js";
import { baseOfName } from "../page/names.js";
import { countedNothing, runNotes } from "../page/notes.js";
import { makeRunner } from "../page/runs.js";
import { filesChanged, filesChosen, filesSniffed, idleOnTouch, languageSwitched, monthAnchored, posterShown, rankingSized,
  runBegun, runEnded, runFailed, runProgressed, runStopped, state } from "../page/state.js";
import { chosenPeriod, monthKey, monthLabel, monthsText, resetPeriod, setPeriod, showPeriod, shownMonths,
  watchPeriod } from "../views/period.js";
import { hidePoster, redrawPoster, showFigures, showPoster, watchPosterView } from "../views/poster_view.js";
import { markPoster, redrawPosters, showPosters, watchPosterTable } from "../views/posters.js";
import { drawRanking, kRankingSize, kRankingSizes, rankingHeight, rankingTitle } from "../views/ranking.js";
import { drawTopics, redrawTopicTable, showTopicTable, topicsHeight, topicsTitle,
  watchTopicTable } from "../views/topics.js";
import { showRead, showReport } from "../views/report.js";
import { applyTexts, formatDate, formatNumber, fragment, groupDigits, otherLanguage,
  language, preferredLanguage, setLanguage, t } from "../page/strings.js";
import { boardPage, publishButton } from "../views/publish.js";
import { drawSummary } from "../views/summary.js";
import { pictureButtons } from "../views/svg.js";

const $ = (id) => document.getElementById(id);

const board = makeRunner();  // the board's runs: of the files chosen, in the period chosen
let pictures = null;  // how the pictures of the run shown name themselves and their files
let monthsShown = null;  // the months of the log shown that have messages ({ first, last }), or null

// ---- What the state shows beside the run ----

function showStatus() {
  const { key, values } = state.status;
  document.body.dataset.state = state.phase;
  // The months of a period's run by number: named here, in the page's language.
  $("status").replaceChildren(key === "status.reading-period"
    ? fragment(...monthsText(key, { first: values.from, last: values.to })) : fragment(key, values));
}

function showCount() {
  $("count").textContent = state.count === null ? "" : t("run.count", { count: state.count });
}

function showNotes() {
  $("notes").replaceChildren(...state.notes.map(([key, values, kind]) => {
    const li = document.createElement("li");
    li.dataset.kind = kind;
    li.append(fragment(key, values));
    return li;
  }));
}

function showRun() {
  showStatus();
  showCount();
  showNotes();
  const going = state.run !== null;
  $("stop").disabled = !going;
  if (going && !state.run.newFiles) $("results").setAttribute("aria-busy", "true");
  else $("results").removeAttribute("aria-busy");
  if (!state.model) {
    $("results").hidden = true;
    dropPoster();
  }
}

// ---- Choosing files ----

function take(chosen, folders) {
  filesChosen(chosen, folders);
  showOrder();
  if (chosen.length === 0) {
    board.stop();
    resetPeriod();
    showPeriod();
    showRun();
    return;
  }
  begin({ newFiles: true });
}

// ---- The run ----

// Whether each file is as big and as old as when the run shown read it.
function filesAsRead(files, stamps) {
  return files.length === stamps.length && files.every((file, i) =>
    file.size === stamps[i].size && file.lastModified === stamps[i].lastModified);
}

// Whether a run of another period read the files as the run shown did: every
// file to the same end, each read whole.
function readAsShown(result) {
  const { record } = result;
  const same = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);
  return !result.unreadable && same(record.data_bytes, state.model.dataBytes) &&
    same(record.end_marks, state.model.endMarks);
}

/// Runs the core on the chosen files: anew, or kept to the period chosen.
async function begin({ newFiles }) {
  const files = [...state.files];
  const read = files.map((file) => ({ size: file.size, lastModified: file.lastModified }));
  // Another period of the log shown reads the files as they were chosen; a
  // file changed since cannot be read beside what is shown.
  if (!newFiles && state.model && !filesAsRead(files, state.stamps)) {
    const asked = state.period;
    board.stop();
    filesChanged();
    ended(asked);
    return;
  }
  runBegun({ newFiles });
  if (newFiles) {
    resetPeriod();
    showPeriod();
  }
  $("progress").max = Math.max(files.reduce((total, f) => total + f.size, 0), 1);
  $("progress").value = 0;
  showRun();
  const { run } = state;
  const result = await board.start(files, { period: run.period, posterMonths: null }, {
    // What each file's first bytes tell, before the run; Stop already stops.
    before: async () => {
      const told = await Promise.all(files.map((file) => state.fileNotes.get(file) ?? sniff(file)));
      if (state.run !== run) return;
      filesSniffed(files, told);
      showNotes();
    },
    onProgress: (progress) => {
      runProgressed(progress);
      $("progress").value = progress.bytesRead;
      showCount();
    },
  });
  // Stopped, by Stop or by the run that follows: they say what stands.
  if (result.kind === "stopped" || result.kind === "replaced") return;
  if (result.kind === "error") {
    runFailed(result.reason === "memory" ? t("error.memory") : result.reason);
    ended(run.period);
    return;
  }
  if (!newFiles && state.model && !readAsShown(result)) {
    filesChanged();
    ended(run.period);
    return;
  }
  finish(files, result, { newFiles, read });
}

function stop() {
  const asked = state.run?.period ?? null;
  if (!board.stop()) return;
  runStopped();
  ended(asked);
  $("status").focus();
}

// A run of the period `asked` over without results of its own: what was
// shown stays, as it was, with the period it is of.
function ended(asked) {
  showRun();
  showPeriod(asked);
}

// `newFiles`: the run is of files newly chosen, not of another period of the
// log shown; `read`: each file's size and time as the run began.
function finish(files, result, { newFiles, read }) {
  const next = makeModel(result.record);
  const sameLog = !newFiles && state.model !== null;
  const nothing = countedNothing(next, result);
  const done = next.status === 0 && !result.unreadable ? { messages: next.messages, posters: next.posters.length,
    seconds: result.seconds.toFixed(2) } : null;
  runEnded(next, read, runNotes(files, next, result), { nothing, done });
  if (newFiles) {
    resetPeriod(next.monthCounts, next.firstYear);
    $("picture-title").value = logTitle(files);
  }
  $("progress").value = $("progress").max;
  showRun();
  showResults(files, { keep: sameLog, nothing });
}

// ---- Showing the results ----

// The start of the names of the files saved from the run shown: the log's
// name, cut, and the period's months.
function baseName(files) {
  const name = files.length === 1 ? baseOfName(files[0].name) : "joined";
  const { period } = state.model;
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
    period: () => periodText(state.model),
    title: () => pictureTitle(files),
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
  showLengths(state.model, pictures);
  showTopics();
  showTopicTable(state.model, { keep, name: () => `${baseName(files)}-topics.csv` });
  pictureButtons($("summary-svg"), $("summary-picture"), () => summaryPicture(files),
    () => `${pictures.base()}-summary`, (reason) => {
      $("summary-readout").textContent = t("picture.failed", { reason });
    });
  $("summary-readout").textContent = "";
  // The page to publish, of the run shown as it is shown when it is saved.
  publishButton($("publish-board"), () => boardPage({ title: pictureTitle(files), period: periodText(state.model),
    figures: glanceFigures().map(([key, value]) => [t(key), value]),
    before: $("glance-before").hidden ? null : $("glance-before").textContent, model: state.model,
    topics: state.model.rankedTopics.slice(0, state.rankingSize) }),
  () => `${pictures.base()}-report.html`);
  $("posters-section").hidden = state.model.posters.length === 0;
  showPosters(state.model, choosePoster, { keep, name: () => `${baseName(files)}-posters.csv` });
  showReport(baseName(files));
  showRead(files);
  drawCharts();
  // The poster shown before, in the period now shown, if they wrote in it: the
  // poster of the same ID's bytes, as the core tells them apart.
  const before = state.poster;
  const again = before && state.model.posters.find((p) => p.key === before.key);
  if (again) choosePoster(again, { moveTo: false });
  else dropPoster();
}

/// Shows `poster` below the table, marked in it; chosen by the reader, the
/// view comes into sight and takes the focus.
function choosePoster(poster, { moveTo = true } = {}) {
  posterShown(poster);
  showPoster(state.model, poster, { files: [...state.files], stamps: state.stamps, span: monthsShown, pictures });
  markPoster(poster.index);
  if (moveTo) {
    $("poster-view").scrollIntoView({ block: "nearest" });
    $("poster-title").focus({ preventScroll: true });
  }
}

function dropPoster() {
  posterShown(null);
  hidePoster();
}

function heatmapData() {
  return { cells: state.model.cells, weekdayTotals: state.model.weekdayCounts, hourTotals: state.model.hourCounts,
    weekdayNames: state.model.weekdayNames };
}

function glanceFigures() {
  return [
    ["glance.messages", formatNumber(state.model.messages)],
    ["glance.posters", formatNumber(state.model.posters.length)],
    ["glance.period", state.model.hasPeriod ? periodText(state.model) : "—"],
    ["glance.days", state.model.hasPeriod ? formatNumber(state.model.periodDays) : "—"],
    ["glance.per-day", state.model.hasPeriod ? groupDigits(state.model.messagesPerDay) : "—"],
  ];
}

function showGlance() {
  showFigures($("glance-figures"), glanceFigures());
  showBefore($("glance-before"), state.whole, state.model.period);
}

// The board in one picture: its figures (the period is in the header), its
// weekdays and hours, and its first posters as the ranking shows them.
function summaryPicture(files) {
  const figures = glanceFigures().filter(([key]) => key !== "glance.period").map(([key, value]) => [t(key), value]);
  const parts = [[t("heatmap.title"), (width) => drawHeatmap(heatmapData(), width, null)]];
  const ranked = state.model.ranked.slice(0, state.rankingSize);
  if (ranked.length > 0) {
    parts.push([rankingTitle(state.rankingSize, state.model.ranked.length), (width) => drawRanking(ranked, width, null)]);
  }
  return drawSummary({ figures, parts }, kPictureWidth, { title: pictureTitle(files), chart: t("glance.title"),
    period: periodText(state.model) }).svg;
}

function showRanking() {
  const ranked = state.model.ranked.slice(0, state.rankingSize);
  $("ranking-section").hidden = ranked.length === 0;
  $("ranking-title").textContent = rankingTitle(state.rankingSize, state.model.ranked.length);
  showChart("ranking", {
    draw: (width, header) => drawRanking(ranked, width, header),
    title: () => rankingTitle(state.rankingSize, state.model.ranked.length),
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
  list.value = String(state.rankingSize);
  $("ranking-title").textContent = rankingTitle(state.rankingSize, state.model?.ranked.length);
  showTopicsSizes();
}

// ---- The topics ----

// The topics with the most replies, as many as the ranking shows: one choice
// of size for both, made at either chart.
function showTopics() {
  const ranked = state.model.rankedTopics.slice(0, state.rankingSize);
  $("topics-section").hidden = ranked.length === 0;
  $("topic-table-section").hidden = state.model.topics.length === 0;
  $("topics-title").textContent = topicsTitle(state.rankingSize, state.model.topics.length);
  showChart("topics", {
    draw: (width, header) => drawTopics(ranked, width, header, state.model.weekdayNames),
    title: () => topicsTitle(state.rankingSize, state.model.topics.length),
    period: pictures.period,
    file: () => `${pictures.base()}-topics`,
    lazy: true,
    height: (width) => topicsHeight(ranked, width),
  });
}

function showTopicsSizes() {
  const list = $("topics-size");
  list.replaceChildren(...kRankingSizes.map((size) => new Option(t("topics.size.option", { count: size }),
    String(size))));
  list.value = String(state.rankingSize);
  $("topics-title").textContent = topicsTitle(state.rankingSize, state.model?.topics.length);
}

// The state.whole log's months, to choose a period on; a log of a few months has its
// days instead.
function showMonthsChart(months) {
  const span = usedMonths(state.whole.monthCounts);
  const byDay = span && span.last - span.first < kMonthsByDay;
  $("months-section").hidden = span === null || byDay;
  if (!span || byDay) {
    hideChart("months");
    return;
  }
  showChart("months", {
    draw: (width, header) => {
      if (!header) {
        return drawMonths({ counts: state.whole.monthCounts, first: span.first, last: span.last, range: chosenPeriod(),
          label: monthLabel, partial: partialMonths(state.whole.dayCounts, state.whole.firstYear) }, width, header);
      }
      // A picture shows the months of the period shown, the page all of them.
      const { period } = state.model;
      const drawn = months ?? { first: period.first, last: Math.min(period.last, period.first + 1199) };
      return drawMonths({ counts: state.model.monthCounts, first: drawn.first, last: drawn.last, range: null,
        label: monthLabel, partial: partialMonths(state.whole.dayCounts, state.whole.firstYear) }, width, header);
    },
    title: () => t("months.title"),
    period: pictures.period,
    file: () => `${pictures.base()}-months`,
    // A tap after a month alone was chosen makes a run of months, as Shift does.
    choose: (item, event) => chooseMonth(item.month, event.shiftKey || (event.pointerType === "touch"
      && chosenPeriod()?.first === chosenPeriod()?.last)),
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
  const days = daysOfMonths(state.model.firstYear, months.first, months.last);
  showChart("days", {
    draw: (width, header) => drawDays({ counts: state.model.dayCounts, first: days.first, last: days.last,
      firstYear: state.model.firstYear, weekdayNames: state.model.weekdayNames }, width, header),
    title: () => t("days.title"),
    period: pictures.period,
    file: () => `${pictures.base()}-days`,
    lazy: true,
    height: () => kDaysHeight,
  });
}

// The posters who wrote in each month of the log shown, and those new to the
// board in it. A period's run knows a poster's first post in the period only,
// which would make everyone new in its first month: both counts are the state.whole
// log's, which for a month of the period counts the same messages.
function showBoardPosters(months) {
  $("board-posters-section").hidden = months === null;
  if (!months) {
    hideChart("board-posters");
    return;
  }
  const board = state.whole;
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
    const anchor = state.monthAnchor ?? period.first;
    setPeriod({ first: Math.min(anchor, month), last: Math.max(anchor, month) });
    return;
  }
  monthAnchored(month);
  setPeriod({ first: month, last: month });
}

// ---- The language ----

function render() {
  applyTexts(document);
  showCount();
  $("language").textContent = t("language.other");
  $("language").lang = otherLanguage();
  showStatus();
  showNotes();
  showOrder();
  showRankingSizes();
  if (state.model) {
    showGlance();
    showPeriod();
    redrawCharts();
    redrawPosters();
    redrawPoster();
    redrawLengths();
    redrawTopicTable();
    showRead([...state.files]);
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

function switchLanguage(next) {
  setLanguage(next);
  languageSwitched(language());
  render();
}

fillChartSections();
rankingSized(kRankingSize);
if (!canDrop()) idleOnTouch();
switchLanguage(preferredLanguage(navigator.languages));
checkReportFont();
watchChoices(take, () => begin({ newFiles: true }));
watchPosterTable();
watchPosterView();
watchChartWidths($("results"));
$("stop").addEventListener("click", stop);
$("language").addEventListener("click", () => switchLanguage(otherLanguage()));
watchPeriod((next) => {
  // A Shift-chosen run of months starts where the last month chosen on the
  // chart was, while that month is in the period.
  const anchor = state.monthAnchor;
  if (anchor !== null && !(next && anchor >= next.first && anchor <= next.last)) monthAnchored(null);
  // A period is of the log shown: there is none while new files are read.
  if (state.whole) begin({ newFiles: false });
});
$("ranking-size").addEventListener("change", () => {
  rankingSized(Number($("ranking-size").value));
  showTopicsSizes();
  if (!state.model) return;
  showRanking();
  showTopics();
  drawCharts();
});
watchTopicTable();
$("topics-size").addEventListener("change", () => {
  rankingSized(Number($("topics-size").value));
  showRankingSizes();
  if (!state.model) return;
  showRanking();
  showTopics();
  drawCharts();
});
$("report-whole").addEventListener("click", () => {
  const shownWhole = $("report-box").classList.toggle("whole");
  $("report-whole").setAttribute("aria-expanded", String(shownWhole));
});
