// Every ranked poster in a table with the report's columns, sortable by each,
// filtered by ID or handle name, a page of rows at a time, found by place or by
// page; the poster shown below is marked in it, and the whole table is a CSV
// to download.
import { postersCsv } from "../page/csv.js";
import { formatDate, formatNumber, groupDigits, language, t, textIn } from "../page/strings.js";

const $ = (id) => document.getElementById(id);
const kRowsPerPage = [25, 100, 500];

// The columns: the key of their heading, how a row is sorted by them, and the
// text of a row's cell.
const kColumns = [
  { key: "place", sort: (p) => p.place, cell: (p) => formatNumber(p.place), numeric: true },
  { key: "id", text: (p) => p.id, cell: (p) => p.id },
  { key: "hn", text: (p) => p.hn.trim(), cell: (p) => p.hn.trim() },
  { key: "posts", sort: (p) => p.posts, cell: (p) => formatNumber(p.posts), numeric: true, down: true },
  { key: "fresh", sort: (p) => p.fresh, cell: (p) => formatNumber(p.fresh), numeric: true, down: true },
  { key: "replies", sort: (p) => p.replies, cell: (p) => formatNumber(p.replies), numeric: true, down: true },
  { key: "share", sort: (p) => p.share, cell: (p) => p.shareText, numeric: true, down: true },
  { key: "first", sort: (p) => p.firstDay, cell: (p, names) => formatDate(p.first, names) },
  { key: "days", sort: (p) => p.days, cell: (p) => formatNumber(p.days), numeric: true, down: true },
  { key: "perDay", sort: (p) => p.perDay, cell: (p) => p.perDayText, numeric: true, down: true },
  // The bytes of their messages' bodies, in all and on average.
  { key: "bytes", sort: (p) => p.bodyBytes, cell: (p) => formatNumber(p.bodyBytes), numeric: true, down: true },
  { key: "average", sort: (p) => p.bodyAverage, cell: (p) => groupDigits(p.bodyAverageText), numeric: true,
    down: true },
  // The topics the poster opened and the replies those drew.
  { key: "opened", sort: (p) => p.opened, cell: (p) => formatNumber(p.opened), numeric: true, down: true },
  { key: "drawn", sort: (p) => p.drawn, cell: (p) => formatNumber(p.drawn), numeric: true, down: true },
];

let model = null;
let keys = [];  // each poster's ID and handle name, as the filter matches them
let shown = [];  // the posters that match, in the order chosen
let sortBy = "place";
let descending = false;
let page = 0;
let rowsPerPage = kRowsPerPage[0];
let marked = null;  // the index of the poster shown below, or null
let composing = false;  // an input method is composing the filter's text
let csvName = () => "posters.csv";
let csvUrl = null;
let onChoose = () => {};

// The poster without an ID is found by what the table shows for it, in
// either language.
function noId() {
  return ["ja", "en"].map((l) => textIn(l, "posters.empty-id")).join("\n");
}

/// Folds what the filter matches alike: letters of either width and case, and
/// hiragana, katakana and half-width katakana (ほしぞら, ホシゾラ, ﾎｼｿﾞﾗ).
export function fold(text) {
  // NFKC makes half-width katakana full-width, their sound marks joined.
  return text.normalize("NFKC").toLowerCase()
    .replace(/[\u30a1-\u30f6\u30fd\u30fe]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0x60));
}

/// Shows the posters of `next`; `choose(poster)` is what choosing a row does,
/// `name()` the CSV's file name. With `keep` (the same log in another period)
/// the filter, the sort, the rows per page and the page stay as they are,
/// the page as far as there still are pages.
export function showPosters(next, choose, { keep = false, name } = {}) {
  model = next;
  onChoose = choose;
  csvName = name ?? csvName;
  keys = model.posters.map((p) => fold(`${p.id || noId()}\n${p.hn}`));
  marked = null;
  if (!keep) {
    sortBy = "place";
    descending = false;
    page = 0;
    $("poster-filter").value = "";
  }
  update();
  makeCsv();
}

/// Draws the table again in the page's language.
export function redrawPosters() {
  if (!model) return;
  draw();
  makeCsv();
}

/// Marks the row of poster `index` (of the posters shown) as the one shown
/// below, or none.
export function markPoster(index) {
  marked = index;
  for (const tr of $("posters").querySelectorAll("tbody tr")) {
    if (Number(tr.dataset.poster) === marked) tr.setAttribute("aria-current", "true");
    else tr.removeAttribute("aria-current");
  }
}

export function watchPosterTable() {
  const filter = $("poster-filter");
  // While an input method composes a word, its letters so far are no filter.
  filter.addEventListener("compositionstart", () => { composing = true; });
  filter.addEventListener("compositionend", () => {
    composing = false;
    page = 0;
    update();
  });
  filter.addEventListener("input", (event) => {
    if (composing || event.isComposing) return;
    page = 0;
    update();
  });
  $("posters-previous").addEventListener("click", () => turn(-1));
  $("posters-next").addEventListener("click", () => turn(1));
  $("posters-page").addEventListener("change", () => {
    const wanted = Math.round(Number($("posters-page").value));
    if (Number.isFinite(wanted)) page = Math.min(pageCount() - 1, Math.max(0, wanted - 1));
    draw();
  });
  const perPage = $("posters-per-page");
  perPage.replaceChildren(...kRowsPerPage.map((rows) => new Option(String(rows), String(rows))));
  perPage.addEventListener("change", () => {
    // The first row shown stays on the page shown.
    const first = page * rowsPerPage;
    rowsPerPage = Number(perPage.value);
    page = Math.floor(first / rowsPerPage);
    draw();
  });
  $("posters-rank-form").addEventListener("submit", (event) => {
    event.preventDefault();
    findPlace(Math.round(Number($("posters-rank").value)));
  });
}

function pageCount() {
  return Math.max(1, Math.ceil(shown.length / rowsPerPage));
}

// A step to the page before or after; where the button pressed has no page to
// go to any more, the other one takes the focus.
function turn(step) {
  page = Math.min(pageCount() - 1, Math.max(0, page + step));
  draw();
  const [pressed, other] = step < 0 ? ["posters-previous", "posters-next"] : ["posters-next", "posters-previous"];
  const lost = document.activeElement === $(pressed) || document.activeElement === document.body;
  if ($(pressed).disabled && lost && !$(other).disabled) $(other).focus();
}

// The page holding the poster at `place` among the rows that match, with the
// focus on their row.
function findPlace(place) {
  const at = shown.findIndex((p) => p.place === place);
  if (at < 0) {
    $("posters-count").textContent = t("posters.rank-missing", { place });
    return;
  }
  page = Math.floor(at / rowsPerPage);
  draw();
  $("posters").querySelector(`tbody tr[data-poster="${shown[at].index}"] button.poster`).focus();
}

// Filters, then sorts: ties keep the ranking's order.
function update() {
  const wanted = fold($("poster-filter").value.trim());
  const matching = wanted ? model.ranked.filter((p) => keys[p.index].includes(wanted)) : [...model.ranked];
  const column = kColumns.find((c) => c.key === sortBy);
  const sign = descending ? -1 : 1;
  if (column.text) {
    const collator = new Intl.Collator(language());
    matching.sort((a, b) => sign * collator.compare(column.text(a), column.text(b)) || a.place - b.place);
  } else if (sortBy !== "place" || descending) {
    matching.sort((a, b) => sign * (column.sort(a) - column.sort(b)) || a.place - b.place);
  }
  shown = matching;
  draw();
}

function makeCsv() {
  if (csvUrl) URL.revokeObjectURL(csvUrl);
  const text = postersCsv(model, (key) => t(`posters.${key}`));
  csvUrl = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8" }));
  $("posters-csv").href = csvUrl;
  $("posters-csv").download = csvName();
}

function draw() {
  const table = $("posters");
  table.dataset.rows = shown.length;
  const head = document.createElement("thead");
  const headRow = document.createElement("tr");
  for (const column of kColumns) {
    const th = document.createElement("th");
    th.scope = "col";
    if (column.numeric) th.className = "n";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = t(`posters.${column.key}`);
    button.title = t(`posters.${column.key}.title`);
    if (column.key === sortBy) th.setAttribute("aria-sort", descending ? "descending" : "ascending");
    button.addEventListener("click", () => {
      descending = column.key === sortBy ? !descending : Boolean(column.down);
      sortBy = column.key;
      page = 0;
      update();
      table.querySelector(`th:nth-child(${kColumns.indexOf(column) + 1}) button`).focus();
    });
    th.append(button);
    headRow.append(th);
  }
  head.append(headRow);
  const body = document.createElement("tbody");
  const pages = pageCount();
  page = Math.min(page, pages - 1);
  for (const poster of shown.slice(page * rowsPerPage, (page + 1) * rowsPerPage)) {
    const tr = document.createElement("tr");
    tr.dataset.poster = poster.index;
    if (poster.index === marked) tr.setAttribute("aria-current", "true");
    kColumns.forEach((column, i) => {
      const td = document.createElement("td");
      if (column.numeric) td.className = "n";
      const text = column.cell(poster, model.weekdayNames);
      if (column.key === "id") {
        // The ID is the row's button: the keyboard chooses a poster there.
        const button = document.createElement("button");
        button.type = "button";
        button.className = "poster";
        const bdi = document.createElement("bdi");
        bdi.textContent = text || t("posters.empty-id");
        button.append(bdi);
        button.addEventListener("click", () => onChoose(poster));
        td.append(button);
      } else if (i === 2) {
        const bdi = document.createElement("bdi");
        bdi.textContent = text;
        td.append(bdi);
      } else {
        td.textContent = text;
      }
      tr.append(td);
    });
    tr.addEventListener("click", (event) => {
      if (!event.target.closest("button")) onChoose(poster);
    });
    body.append(tr);
  }
  table.replaceChildren(head, body);
  $("posters-previous").disabled = page === 0;
  $("posters-next").disabled = page >= pages - 1;
  $("posters-page").max = pages;
  $("posters-page").value = page + 1;
  $("posters-pages").textContent = t("posters.pages", { pages });
  $("posters-per-page").value = String(rowsPerPage);
  $("posters-rank").max = model.posters.length;
  $("posters-count").textContent = shown.length === 0 ? t("posters.none")
    : t(shown.length === model.posters.length ? "posters.rows-all" : "posters.rows", { from: page * rowsPerPage + 1,
      to: Math.min(shown.length, (page + 1) * rowsPerPage), count: shown.length, all: model.posters.length });
}
