// A table of rows to sort by each of its columns, filter by folded text, see
// a page of rows at a time and download as CSV: the posters' table and the
// topics' table are each one of these, with their own columns and cells.
import { language, t } from "../page/strings.js";

const $ = (id) => document.getElementById(id);

/// Folds what a table's filter matches alike: letters of either width and
/// case, and hiragana, katakana and half-width katakana (ほしぞら, ホシゾラ, ﾎｼｿﾞﾗ).
export function fold(text) {
  // NFKC makes half-width katakana full-width, their sound marks joined.
  return text.normalize("NFKC").toLowerCase()
    .replace(/[\u30a1-\u30f6\u30fd\u30fe]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0x60));
}

/// A table described by:
/// - `ids`: its elements' ids: `table`, `filter`, `count`, `previous`, `next`,
///   `csv`, and where it has them `page`, `pages` (a page to go to and how
///   many there are) and `perPage` (rows per page to choose);
/// - `prefix`: what its texts' keys begin with (`${prefix}.none`, ...);
/// - `columns`: each with the `key` of its heading, how rows are sorted by it
///   (`text(row)` by collation or `sort(row)` by number; "place" is the rows'
///   first order), the text of its `cell(row, weekdayNames)`, whether it is
///   `numeric`, whether it is sorted `down` first, and either `bdi` (the text
///   kept apart from the text around it) or `fill(td, text, row)`;
/// - `rowsPerPage`: the choices of rows per page, the first the one shown first;
/// - `foldKey(row)`: the text the filter matches of a row, before folding;
/// - `csv(model, heading)`: the CSV's text, headings by `heading(key)`;
/// - `row(tr, row)`: what a row's element holds beside its cells;
/// - `drawn()`: what is drawn beside the table, after it.
export function rowTable({ ids, prefix, columns, rowsPerPage = [100], foldKey, csv, row = () => {},
  drawn = () => {} }) {
  let model = null;
  let rows = [];  // in their first order
  let keys = new Map();  // each row's folded key
  let all = 0;  // how many rows there are in all, as the count says
  let shown = [];  // the rows that match, in the order chosen
  let sortBy = "place";
  let descending = false;
  let page = 0;
  let perPage = rowsPerPage[0];
  let composing = false;  // an input method is composing the filter's text
  let csvName = () => `${prefix}.csv`;
  let csvUrl = null;

  const pageCount = () => Math.max(1, Math.ceil(shown.length / perPage));

  // Filters, then sorts: ties keep the rows' first order.
  function update() {
    const wanted = fold($(ids.filter).value.trim());
    const matching = wanted ? rows.filter((r) => keys.get(r).includes(wanted)) : [...rows];
    const column = columns.find((c) => c.key === sortBy);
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
    const text = csv(model, (key) => t(`${prefix}.${key}`));
    csvUrl = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8" }));
    $(ids.csv).href = csvUrl;
    $(ids.csv).download = csvName();
  }

  function head(table) {
    const headRow = document.createElement("tr");
    for (const column of columns) {
      const th = document.createElement("th");
      th.scope = "col";
      if (column.numeric) th.className = "n";
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = t(`${prefix}.${column.key}`);
      button.title = t(`${prefix}.${column.key}.title`);
      if (column.key === sortBy) th.setAttribute("aria-sort", descending ? "descending" : "ascending");
      button.addEventListener("click", () => {
        descending = column.key === sortBy ? !descending : Boolean(column.down);
        sortBy = column.key;
        page = 0;
        update();
        table.querySelector(`th:nth-child(${columns.indexOf(column) + 1}) button`).focus();
      });
      th.append(button);
      headRow.append(th);
    }
    const thead = document.createElement("thead");
    thead.append(headRow);
    return thead;
  }

  function draw() {
    const table = $(ids.table);
    table.dataset.rows = shown.length;
    const body = document.createElement("tbody");
    const pages = pageCount();
    page = Math.min(page, pages - 1);
    for (const item of shown.slice(page * perPage, (page + 1) * perPage)) {
      const tr = document.createElement("tr");
      row(tr, item);
      for (const column of columns) {
        const td = document.createElement("td");
        if (column.numeric) td.className = "n";
        const text = column.cell(item, model.weekdayNames);
        if (column.fill) {
          column.fill(td, text, item);
        } else if (column.bdi) {
          const bdi = document.createElement("bdi");
          bdi.textContent = text;
          td.append(bdi);
        } else {
          td.textContent = text;
        }
        tr.append(td);
      }
      body.append(tr);
    }
    table.replaceChildren(head(table), body);
    $(ids.previous).disabled = page === 0;
    $(ids.next).disabled = page >= pages - 1;
    if (ids.page) {
      $(ids.page).max = pages;
      $(ids.page).value = page + 1;
    }
    if (ids.pages) $(ids.pages).textContent = t(`${prefix}.pages`, { pages });
    if (ids.perPage) $(ids.perPage).value = String(perPage);
    $(ids.count).textContent = shown.length === 0 ? t(`${prefix}.none`)
      : t(shown.length === all ? `${prefix}.rows-all` : `${prefix}.rows`, { from: page * perPage + 1,
        to: Math.min(shown.length, (page + 1) * perPage), count: shown.length, all });
    drawn();
  }

  // A step to the page before or after; where the button pressed has no page
  // to go to any more, the other one takes the focus.
  function turn(step) {
    page = Math.min(pageCount() - 1, Math.max(0, page + step));
    draw();
    const [pressed, other] = step < 0 ? [ids.previous, ids.next] : [ids.next, ids.previous];
    const lost = document.activeElement === $(pressed) || document.activeElement === document.body;
    if ($(pressed).disabled && lost && !$(other).disabled) $(other).focus();
  }

  return {
    /// Shows `next` (the model) with its `rows` in their first order, of
    /// `count` in all; `name()` is the CSV's file name. With `keep` (the same
    /// log in another period) the filter, the sort and the rows per page stay
    /// as they are, and with `keepPage` the page too, as far as there still
    /// are pages.
    show(next, nextRows, { count = nextRows.length, keep = false, keepPage = keep, name } = {}) {
      model = next;
      rows = nextRows;
      all = count;
      csvName = name ?? csvName;
      keys = new Map(rows.map((r) => [r, fold(foldKey(r))]));
      if (!keep) {
        sortBy = "place";
        descending = false;
        $(ids.filter).value = "";
      }
      if (!keepPage) page = 0;
      update();
      makeCsv();
    },

    /// Draws the table again in the page's language.
    redraw() {
      if (!model) return;
      draw();
      makeCsv();
    },

    /// The page holding the first row shown for which `wanted(row)` holds,
    /// drawn; that row, or null where no row shown is one.
    turnTo(wanted) {
      const at = shown.findIndex(wanted);
      if (at < 0) return null;
      page = Math.floor(at / perPage);
      draw();
      return shown[at];
    },

    /// Wires the filter and the pager.
    watch() {
      const filter = $(ids.filter);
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
      $(ids.previous).addEventListener("click", () => turn(-1));
      $(ids.next).addEventListener("click", () => turn(1));
      if (ids.page) {
        $(ids.page).addEventListener("change", () => {
          const wanted = Math.round(Number($(ids.page).value));
          if (Number.isFinite(wanted)) page = Math.min(pageCount() - 1, Math.max(0, wanted - 1));
          draw();
        });
      }
      if (ids.perPage) {
        const choice = $(ids.perPage);
        choice.replaceChildren(...rowsPerPage.map((n) => new Option(String(n), String(n))));
        choice.addEventListener("change", () => {
          // The first row shown stays on the page shown.
          const first = page * perPage;
          perPage = Number(choice.value);
          page = Math.floor(first / perPage);
          draw();
        });
      }
    },
  };
}
