// Every ranked poster in a table with the report's columns, sortable by each,
// filtered by ID or handle name, a page of rows at a time, found by place or by
// page; the poster shown below is marked in it, and the whole table is a CSV
// to download.
import { postersCsv } from "../page/csv.js";
import { formatDate, formatNumber, groupDigits, t, textIn } from "../page/strings.js";
import { rowTable } from "./row_table.js";

const $ = (id) => document.getElementById(id);
const kRowsPerPage = [25, 100, 500];

// The ID is the row's button: the keyboard chooses a poster there.
function idButton(td, text, poster) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "poster";
  const bdi = document.createElement("bdi");
  bdi.textContent = text || t("posters.empty-id");
  button.append(bdi);
  button.addEventListener("click", () => onChoose(poster));
  td.append(button);
}

// The columns: the key of their heading, how a row is sorted by them, and the
// text of a row's cell.
const kColumns = [
  { key: "place", sort: (p) => p.place, cell: (p) => formatNumber(p.place), numeric: true },
  { key: "id", text: (p) => p.id, cell: (p) => p.id, fill: idButton },
  { key: "hn", text: (p) => p.hn.trim(), cell: (p) => p.hn.trim(), bdi: true },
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
let marked = null;  // the index of the poster shown below, or null
let onChoose = () => {};

// The poster without an ID is found by what the table shows for it, in
// either language.
function noId() {
  return ["ja", "en"].map((l) => textIn(l, "posters.empty-id")).join("\n");
}

const table = rowTable({
  ids: { table: "posters", filter: "poster-filter", count: "posters-count", previous: "posters-previous",
    next: "posters-next", csv: "posters-csv", page: "posters-page", pages: "posters-pages",
    perPage: "posters-per-page" },
  prefix: "posters",
  columns: kColumns,
  rowsPerPage: kRowsPerPage,
  foldKey: (p) => `${p.id || noId()}\n${p.hn}`,
  csv: postersCsv,
  row: (tr, poster) => {
    tr.dataset.poster = poster.index;
    if (poster.index === marked) tr.setAttribute("aria-current", "true");
    tr.addEventListener("click", (event) => {
      if (!event.target.closest("button")) onChoose(poster);
    });
  },
  drawn: () => { $("posters-rank").max = model.posters.length; },
});

/// Shows the posters of `next`; `choose(poster)` is what choosing a row does,
/// `name()` the CSV's file name. With `keep` (the same log in another period)
/// the filter, the sort, the rows per page and the page stay as they are,
/// the page as far as there still are pages.
export function showPosters(next, choose, { keep = false, name } = {}) {
  model = next;
  onChoose = choose;
  marked = null;
  table.show(model, model.ranked, { count: model.posters.length, keep, name });
}

/// Draws the table again in the page's language.
export function redrawPosters() {
  table.redraw();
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
  table.watch();
  $("posters-rank-form").addEventListener("submit", (event) => {
    event.preventDefault();
    findPlace(Math.round(Number($("posters-rank").value)));
  });
}

// The page holding the poster at `place` among the rows that match, with the
// focus on their row.
function findPlace(place) {
  const poster = table.turnTo((p) => p.place === place);
  if (!poster) {
    $("posters-count").textContent = t("posters.rank-missing", { place });
    return;
  }
  $("posters").querySelector(`tbody tr[data-poster="${poster.index}"] button.poster`).focus();
}
