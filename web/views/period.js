// The months the page is kept to: two fields that take a month however it is
// typed, ready periods (the whole log, each of its years, its last 12 months),
// a grid of months to choose from with a finger, and the way back to the whole
// log. A run starts only once a value is complete and left, never per keystroke.
// Months count from 0 for January of the core's first year, a hundred years of
// them; a month outside them is said where it is typed, and never taken.
import { canDrop } from "../page/files.js";
import { periodChosen, state } from "../page/state.js";
import { formatMonth, fragment, isolated, language, t } from "../page/strings.js";

const $ = (id) => document.getElementById(id);
const kEnds = ["from", "to"];

// The typed forms: 2001-03, 2001/3, 2001.3, 2001年3月, 200103; a year alone is
// its first month as a start and its last as an end. Full-width digits and
// signs are read as their ASCII forms first. Also: the log's own 97/05 (or
// 97年5月), its two digits in the hundred years the core reads them in; an
// era's year as 平成9年5月, H9.5, H9/5, 昭和63年, 令和元年 (元 for its first
// year); and May 1997, 1997 May, Jan 1997 in English, in any case.
const kSign = String.raw`[-/.\u2010-\u2015\u2212\u30fc]`;
const kYearMonth = new RegExp(String.raw`^(\d{4})\s*(?:${kSign}|年)\s*(\d{1,2})\s*月?$`);
const kPacked = /^(\d{4})(\d{2})$/;
const kYear = /^(\d{4})\s*年?$/;
const kShortYearMonth = new RegExp(String.raw`^(\d{2})\s*(?:${kSign}|年)\s*(\d{1,2})\s*月?$`);
const kEraYear = new RegExp(String.raw`^(明治|大正|昭和|平成|令和|[MTSHR])\s*(\d{1,2}|元)\s*(?:(?:${kSign}|年)\s*(\d{1,2})\s*月?|年)?$`, "i");
const kNamedMonth = /^([a-z]{3,9})\.?,?\s*(\d{4})$|^(\d{4})\s*([a-z]{3,9})\.?$/i;
const kMonthNames = ["january", "february", "march", "april", "may", "june", "july", "august", "september",
  "october", "november", "december"];

// The eras as their first and last months (year, month), the last open: a
// month names an era's year only where the era holds at least one of its days
// (昭和64年1月, 平成元年1月, 平成31年4月 and 令和元年5月 are months;
// 平成31年5月, 平成32年 and 令和元年4月 are not, and are said to be none), and a
// year alone is cut to the months the era holds in it (令和元年 starts in May).
const kEras = new Map([
  ["M", { first: [1868, 1], last: [1912, 7] }], ["T", { first: [1912, 7], last: [1926, 12] }],
  ["S", { first: [1926, 12], last: [1989, 1] }], ["H", { first: [1989, 1], last: [2019, 4] }],
  ["R", { first: [2019, 5], last: null }]]);
const kEraLetters = { 明治: "M", 大正: "T", 昭和: "S", 平成: "H", 令和: "R" };

let firstYear = null;  // the core's first year, as the log shown's record gives it
let span = null;  // the first and last months of the whole log with messages
let years = [];  // the years of the whole log with messages
let onChange = () => {};
let picking = null;  // the end whose months the picker shows, and the year it shows
let browsing = false;  // the list of ready periods is being moved through by keys

/// The month `text` names as the end `end` ("from" or "to"): { month }, {
/// empty: true } for no text, or { invalid: true }; a month outside the
/// hundred years from January of `first` is { month, outside: true }.
export function parseMonth(text, end = "from", first = firstYear) {
  const read = readMonth(text, end, first);
  if (read.month !== undefined && (read.month < 0 || read.month >= kWindowMonths)) read.outside = true;
  return read;
}

function readMonth(text, end, first) {
  const typed = String(text ?? "").normalize("NFKC").trim();
  if (typed === "") return { empty: true };
  const ofMonth = (year, month) => (month < 1 || month > 12 ? { invalid: true } : { month: (year - first) * 12 + month - 1 });
  const found = kYearMonth.exec(typed) ?? kPacked.exec(typed);
  if (found) return ofMonth(Number(found[1]), Number(found[2]));
  const year = kYear.exec(typed);
  if (year) return { month: (Number(year[1]) - first) * 12 + (end === "from" ? 0 : 11) };
  const short = kShortYearMonth.exec(typed);
  if (short) return ofMonth(fullYear(Number(short[1]), first), Number(short[2]));
  const named = kNamedMonth.exec(typed);
  if (named) {
    const name = (named[1] ?? named[4]).toLowerCase();
    const month = kMonthNames.findIndex((full) => full.startsWith(name) && (name.length >= 3));
    return month < 0 ? { invalid: true } : ofMonth(Number(named[2] ?? named[3]), month + 1);
  }
  const era = kEraYear.exec(typed);
  if (era) return eraMonth(era, end, first);
  return { invalid: true };
}

// A two-digit year in the hundred years from `first`, as the core reads the
// log's own two digits.
function fullYear(yy, first) {
  const year = first - (first % 100) + yy;
  return year < first ? year + 100 : year;
}

// The month an era's year (and month) names, or none where the era does not
// hold it.
function eraMonth([, name, yearText, monthText], end, first) {
  const era = kEras.get(kEraLetters[name] ?? name.toUpperCase());
  const eraYear = yearText === "元" ? 1 : Number(yearText);
  if (eraYear < 1) return { invalid: true };
  const year = era.first[0] + eraYear - 1;
  const index = (y, m) => y * 12 + m - 1;
  const lowest = index(...era.first);
  const highest = era.last ? index(...era.last) : Infinity;
  let month;
  if (monthText !== undefined) {
    const number = Number(monthText);
    if (number < 1 || number > 12) return { invalid: true };
    month = index(year, number);
  } else {
    month = end === "from" ? Math.max(index(year, 1), lowest) : Math.min(index(year, 12), highest);
  }
  if (month < lowest || month > highest) return { invalid: true };
  return { month: month - first * 12 };
}

function yearOf(m, first = firstYear) {
  return first + Math.floor(m / 12);
}

function monthNumberOf(m) {
  return (((m % 12) + 12) % 12) + 1;
}

/// Month `m` as the page shows it: 1999年4月, or 1999-04.
export function monthLabel(m) {
  return formatMonth(yearOf(m), monthNumberOf(m));
}

/// Month `m` as YYYY-MM, for file names (from 0 for January of `first`, the
/// log shown's first year unless given).
export function monthKey(m, first = firstYear) {
  return `${String(yearOf(m, first)).padStart(4, "0")}-${String(monthNumberOf(m)).padStart(2, "0")}`;
}

// The month the period chosen ends with at `end` ("from" or "to"), or null
// for the whole log.
function periodEnd(end) {
  return state.period ? state.period[end === "from" ? "first" : "last"] : null;
}

// The texts that name a run of months, and their forms for one month alone.
const kOneMonth = { "status.reading-period": "status.reading-month", "period.shown": "period.shown-one",
  "period.preset.chosen": "period.preset.chosen-one" };
// The core counts the months of a hundred years from its first: a month
// outside them can hold no message, and is said, not taken.
const kWindowMonths = 100 * 12;

/// The text `key` for the months `first` to `last`, as [key, values]: a month
/// alone is named once, not as a run from it to itself.
export function monthsText(key, { first, last }) {
  if (first === last && kOneMonth[key]) return [kOneMonth[key], { month: monthLabel(first) }];
  return [key, { from: monthLabel(first), to: monthLabel(last) }];
}

/// The period chosen, or null for the whole log.
export function chosenPeriod() {
  return state.period;
}

/// The months of the log shown: the whole log's months, or the period's that
/// have any of them; null when they are none.
export function shownMonths() {
  if (!span) return null;
  if (!state.period) return span;
  const first = Math.max(state.period.first, span.first);
  const last = Math.min(state.period.last, span.last);
  return first <= last ? { first, last } : null;
}

/// Calls `change(period)` when the reader chooses a period (null for the
/// whole log).
export function watchPeriod(change) {
  onChange = change;
  // A finger holds no Shift: a second month tapped on the chart makes the run.
  if (!canDrop()) {
    $("months-caption").dataset.text = "months.caption-touch";
    $("months-caption").textContent = t("months.caption-touch");
  }
  for (const end of kEnds) {
    const field = $(end);
    // Read once the field is left or Enter is pressed, whether or not it
    // changed since: a value retyped as it was is said again if it is no month.
    field.addEventListener("blur", () => commit(end));
    field.addEventListener("keydown", (event) => {
      // An Enter that ends an input method's word is the method's, not ours.
      if (event.isComposing || event.keyCode === 229) return;
      if (event.key === "Enter") commit(end);
      if (event.key === "Escape" && (field.value !== shownValue(end) || $(`${end}-error`).dataset.typed !== undefined)) {
        event.preventDefault();
        field.value = shownValue(end);
        showError(end, null);
      }
    });
    field.addEventListener("input", () => showError(end, null));
    $(`${end}-pick`).addEventListener("click", () => (picking?.end === end ? closePicker() : openPicker(end)));
  }
  // A closed list changes with each arrow key: what it is moved to is chosen
  // once Enter is pressed or the list is left, as a field's value is.
  const list = $("period-preset");
  const kBrowsing = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End"]);
  list.addEventListener("keydown", (event) => {
    if (kBrowsing.has(event.key)) browsing = true;
    else if (event.key === "Enter") choosePreset();
  });
  list.addEventListener("change", () => {
    if (!browsing) choosePreset();
  });
  list.addEventListener("blur", () => {
    if (browsing) choosePreset();
  });
  $("whole-log").addEventListener("click", () => {
    setPeriod(null);
    $("from").focus();
  });
  $("picker-previous").addEventListener("click", () => turnPicker(-1));
  $("picker-next").addEventListener("click", () => turnPicker(1));
  $("month-picker").addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    const end = picking.end;
    closePicker();
    $(`${end}-pick`).focus();
  });
}

/// A new log: the whole of it shown, its months `months` (the core's counts of
/// each month, from January of `first` on; none while there is no log).
export function resetPeriod(months = [], first = firstYear) {
  firstYear = first;
  let low = -1;
  let high = -1;
  const withMessages = new Set();
  months.forEach((count, m) => {
    if (count === 0) return;
    if (low < 0) low = m;
    high = m;
    withMessages.add(yearOf(m));
  });
  span = low < 0 ? null : { first: low, last: high };
  years = [...withMessages];
  browsing = false;
  // What was typed for the log before is no period of this one: left after
  // the files are chosen, it would choose one.
  for (const end of kEnds) {
    showError(end, null);
    $(end).value = "";
  }
  closePicker();
}

/// Chooses `next` as the period, as the reader would.
export function setPeriod(next) {
  closePicker();
  const same = next === state.period || (next && state.period && next.first === state.period.first && next.last === state.period.last);
  periodChosen(next);
  showPeriod();
  if (!same) onChange(state.period);
}

// The value of the end left: a period once both ends are months or empty; a
// value that is not a month is said beside its field and changes nothing.
function commit(changed) {
  const values = Object.fromEntries(kEnds.map((end) => [end, parseMonth($(end).value, end)]));
  if (values[changed].invalid || values[changed].outside) {
    showError(changed, $(changed).value);
    return;
  }
  showError(changed, null);
  const other = kEnds.find((end) => end !== changed);
  if (values[other].invalid || values[other].outside) return;
  let first = values.from.month ?? null;
  let last = values.to.month ?? null;
  if (first === null && last === null) {
    setPeriod(null);
    return;
  }
  // An end set past the other brings the other along.
  if (first !== null && last !== null && first > last) {
    if (changed === "from") last = first;
    else first = last;
  }
  // An empty field is an open end: the log's first or last month.
  if (first === null) first = Math.min(span.first, last);
  if (last === null) last = Math.max(span.last, first);
  setPeriod({ first, last });
}

function showError(end, text) {
  const field = $(end);
  const error = $(`${end}-error`);
  if (text === null) {
    field.removeAttribute("aria-invalid");
    error.replaceChildren();
    delete error.dataset.typed;
    return;
  }
  field.setAttribute("aria-invalid", "true");
  // Not data-text, which names a text of the page's own to put in place.
  error.dataset.typed = text;
  error.replaceChildren(parseMonth(text, end).outside
    ? fragment("period.outside", { text: isolated(text), ...windowEnds() })
    : fragment("period.not-a-month", { text: isolated(text) }));
}

// The first and last months that can be counted.
function windowEnds() {
  return { first: monthLabel(0), last: monthLabel(kWindowMonths - 1) };
}

// What the field of the end `end` shows of the period chosen.
function shownValue(end) {
  const month = periodEnd(end);
  return month === null ? "" : monthLabel(month);
}

function choosePreset() {
  browsing = false;
  const value = $("period-preset").value;
  const next = presets().find((preset) => preset.value === value);
  if (next) setPeriod(next.period);
}

// The ready periods: the whole log, its last 12 months, each of its years.
function presets() {
  if (!span) return [];
  const list = [{ value: "whole", period: null, text: t("period.preset.whole") }];
  // A log of 12 months or fewer has no last 12 months but the whole of it.
  if (span.last - span.first >= 12) {
    list.push({ value: "last-12", period: { first: span.last - 11, last: span.last },
      text: t("period.preset.last-12", { from: monthLabel(span.last - 11), to: monthLabel(span.last) }) });
  }
  for (const year of years) {
    const first = (year - firstYear) * 12;
    list.push({ value: `year-${year}`, period: { first, last: first + 11 }, text: t("period.preset.year", { year: String(year) }) });
  }
  return list;
}

/// Shows the period chosen in the fields, the list and the line below them,
/// in the page's language; a field being typed in keeps what it holds, unless
/// it holds the end of `given` up, a period chosen whose run did not end.
export function showPeriod(given = null) {
  $("period-box").hidden = span === null;
  if (!span) return;
  // The forms a month may be typed in, in full below the fields: the fields'
  // own examples are too narrow for them.
  $("period-forms").replaceChildren(fragment("period.forms", { forms: { code: [t("period.forms.list")] } }));
  for (const end of kEnds) {
    const field = $(end);
    field.placeholder = t("period.example");
    const month = periodEnd(end);
    const typed = parseMonth(field.value, end);
    const left = given ? given[end === "from" ? "first" : "last"] : null;
    const editing = document.activeElement === field && (typed.invalid ||
      ((typed.month ?? null) !== month && (typed.month ?? null) !== left));
    if (!editing && !(typed.invalid && $(`${end}-error`).dataset.typed === field.value)) {
      field.value = month === null ? "" : monthLabel(month);
    }
    if ($(`${end}-error`).dataset.typed !== undefined) showError(end, $(`${end}-error`).dataset.typed);
  }
  const ready = presets();
  const options = ready.map((preset) => new Option(preset.text, preset.value));
  const matching = ready.find((preset) => (preset.period === null ? state.period === null
    : state.period && preset.period.first === state.period.first && preset.period.last === state.period.last));
  if (!matching) {
    const chosen = new Option(t(...monthsText("period.preset.chosen", state.period)), "chosen");
    chosen.disabled = true;
    options.push(chosen);
  }
  const list = $("period-preset");
  // A list being moved through keeps its place.
  if (!browsing) {
    list.replaceChildren(...options);
    list.value = matching ? matching.value : "chosen";
  }
  $("whole-log").disabled = !state.period;
  // What is shown, which a run of another period replaces only once it ends.
  const shown = state.model?.period ?? null;
  $("period-shown").replaceChildren(fragment(...(shown ? monthsText("period.shown", shown) : ["period.whole"])));
  $("period-box").dataset.period = state.period ? `${state.period.first}..${state.period.last}` : "";
  if (picking) drawPicker();
}

// ---- The months to choose with a finger ----

function openPicker(end) {
  const month = parseMonth($(end).value, end).month ?? periodEnd(end) ?? (end === "from" ? span.first : span.last);
  const inWindow = Math.min(Math.max(month, 0), kWindowMonths - 1);
  picking = { end, year: yearOf(inWindow) };
  for (const other of kEnds) $(`${other}-pick`).setAttribute("aria-expanded", String(other === end));
  $("month-picker").hidden = false;
  drawPicker();
  ($("picker-months").querySelector("[aria-pressed='true']") ?? $("picker-months").firstElementChild).focus();
}

function closePicker() {
  picking = null;
  $("month-picker").hidden = true;
  for (const end of kEnds) $(`${end}-pick`).setAttribute("aria-expanded", "false");
}

function turnPicker(step) {
  picking.year = Math.min(Math.max(picking.year + step, yearOf(0)), yearOf(kWindowMonths - 1));
  drawPicker();
}

function drawPicker() {
  const { end, year } = picking;
  $("month-picker").setAttribute("aria-label", t(end === "from" ? "period.picker.from" : "period.picker.to"));
  $("picker-year").textContent = t("period.preset.year", { year: String(year) });
  $("picker-previous").setAttribute("aria-label", t("period.picker.previous"));
  $("picker-next").setAttribute("aria-label", t("period.picker.next"));
  // The picker's years are those that can be counted, and it says so.
  $("picker-previous").disabled = year <= yearOf(0);
  $("picker-next").disabled = year >= yearOf(kWindowMonths - 1);
  $("picker-window").textContent = t("period.window", windowEnds());
  const held = periodEnd(end);
  const shortMonth = new Intl.DateTimeFormat(language() === "ja" ? "ja-JP" : "en-GB", { month: "short", timeZone: "UTC" });
  const buttons = [];
  for (let i = 0; i < 12; ++i) {
    const m = (year - firstYear) * 12 + i;
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = shortMonth.format(Date.UTC(2000, i, 1));
    // Its name holds the text it shows, as a voice control would say it.
    button.setAttribute("aria-label", language() === "ja" ? monthLabel(m) : `${button.textContent} ${year}`);
    button.setAttribute("aria-pressed", String(m === held));
    button.dataset.month = m;
    if (m >= span.first && m <= span.last) button.className = "in-log";
    button.addEventListener("click", () => {
      $(end).value = monthLabel(m);
      showError(end, null);
      commit(end);
      $(`${end}-pick`).focus();
    });
    buttons.push(button);
  }
  $("picker-months").replaceChildren(...buttons);
}
