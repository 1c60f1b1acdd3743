// The table of posters among thousands: every row of every page and the CSV
// of them all against a plain count of the log, pages found by number and by
// place, the filter that folds kana and waits for an input method, and a new
// period that keeps the table as it was and the same poster by their bytes.
import assert from "node:assert/strict";
import { test } from "node:test";
import { blocksOf, browserKind, chartDrawn, choose, csvRecords, downloaded, endOfRun, expectRun, kLanguages, logOf,
  madeLog, openersOf, openPage, periodRun, postersOf, scratchFile, shownDate, topicsOf } from "./helpers.mjs";

const kSjis = new TextDecoder("shift_jis");
const number = (n) => n.toLocaleString("en-US");

// The ranking rows of a report in Shift_JIS, read from their ends: the place,
// the ID, then posts (new/replies/share), the first post, days and per day.
function reportRows(report) {
  const lines = kSjis.decode(report).split("\r\n");
  const rule = lines.findIndex((line) => /^-{77}$/.test(line));
  const rows = [];
  for (const line of lines.slice(rule + 1)) {
    if (line === "") break;
    const found = line.match(/^ *(\d+) {2}(\S+) .*?(\d+) \( *(\d+)\/ *(\d+)\/ *(\d+)\) \d\d\.\d\d\.\d\d\(.\) *(\d+) +([\d.]+)$/);
    assert.ok(found, line);
    const [, place, id, posts, fresh, replies, share, days, perDay] = found;
    rows.push({ place: Number(place), id, posts: Number(posts), fresh: Number(fresh), replies: Number(replies),
      share, days: Number(days), perDay });
  }
  return rows;
}

const kHeadings = {
  en: ["No.", "ID", "HN", "Messages", "New", "Replies", "R%", "First post", "Days", "Per day", "Bytes", "Average bytes",
    "Topics opened", "Replies drawn"],
  ja: ["順位", "ID", "HN", "書き込み数", "新規", "返信", "返信率", "初書き日", "経過日数", "1日平均", "総バイト数",
    "平均バイト数", "始めた話題", "話題への返信"],
};

// The bytes of each poster's bodies in `blocks` (see blocksOf), by the bytes
// of their ID: each block's bytes after its three header lines up to the
// next, CR bytes not counted; and their average as the CSV writes it.
function bodyBytes(blocks) {
  const bytes = new Map();
  for (const block of blocks) {
    let at = 0;
    for (let line = 0; line < 3; ++line) at = block.bytes.indexOf(0x0a, at) + 1;
    const key = block.id.toString("latin1");
    bytes.set(key, (bytes.get(key) ?? 0) + block.bytes.subarray(at).filter((b) => b !== 0x0d).length);
  }
  return bytes;
}
const averageText = (bytes, posts) => (bytes / posts).toFixed(1);

// Of all the posters, or of those the filter matches.
const rowsText = (language, from, to, count, all) => {
  if (count === all) return language === "ja" ? `${from}～${to} 人目（全 ${all} 人）` : `Posters ${from} to ${to} of ${all}`;
  return language === "ja" ? `${from}～${to} 人目（該当 ${count} 人／全 ${all} 人）`
    : `Posters ${from} to ${to} of the ${count} that match (of ${all})`;
};

const tableRows = (page) => page.$$eval("#posters tbody tr", (trs) => trs.map((tr) =>
  [...tr.children].map((td) => td.textContent)));

// The CSV of the table: UTF-8 with its byte-order mark, the headings, then a
// record for each poster of the report in its order.
async function csvOf(page) {
  const bytes = await downloaded(page, "#posters-csv");
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], "a byte-order mark");
  return csvRecords(bytes);
}

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: every row of the table and of its CSV is the log's count, page by page`,
    async () => {
      const log = madeLog(`table-${language}.LOG`, "--messages", "1500", "--posters", "60", "--ids", "numbered",
        "--start", "1999-03-20", "--per-day", "8", "--seed", "11");
      const blocks = blocksOf(log);
      const plain = postersOf(blocks);
      const bodies = bodyBytes(blocks);
      const openers = openersOf(topicsOf(blocks).topics);
      const opened = (id) => openers.get(Buffer.from(id, "latin1").toString("latin1")) ?? { opened: 0, drawn: 0 };
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, log)).state, "done");
      const report = reportRows(await downloaded(page, "#download-sjis"));
      assert.equal(report.length, plain.size);
      // Each row as the table shows it: the plain count, and the report's
      // figures that are the report's own rounding.
      const expected = report.map((row) => {
        const poster = plain.get(row.id);
        assert.deepEqual([row.posts, row.fresh, row.replies], [poster.posts, poster.posts - poster.replies,
          poster.replies], row.id);
        return [number(row.place), row.id, poster.hn.trim(), number(poster.posts),
          number(poster.posts - poster.replies), number(poster.replies), row.share,
          shownDate(poster.first, language), number(row.days), row.perDay, number(bodies.get(row.id)),
          averageText(bodies.get(row.id), poster.posts).replace(/^\d+/, (whole) => number(Number(whole))),
          number(opened(row.id).opened), number(opened(row.id).drawn)];
      });
      // Page after page from the keyboard, 25 rows each: where Next has no
      // page after, the focus stays on Previous.
      const shown = [];
      for (let at = 0; at < 60; at += 25) {
        assert.equal(await page.$eval("#posters-count", (p) => p.textContent),
          rowsText(language, at + 1, Math.min(60, at + 25), 60, 60));
        assert.equal(await page.$eval("#posters-page", (i) => i.value), String(at / 25 + 1));
        shown.push(...await tableRows(page));
        if (at + 25 < 60) {
          await page.focus("#posters-next");
          await page.keyboard.press("Enter");
        }
      }
      assert.deepEqual(shown, expected);
      assert.deepEqual(await page.evaluate(() => [document.getElementById("posters-next").disabled,
        document.activeElement.id]), [true, "posters-previous"]);
      // A page by its number, and 100 rows to a page: all of them on one.
      await page.$eval("#posters-page", (input) => {
        input.value = "2";
        input.dispatchEvent(new Event("change", { bubbles: true }));
      });
      assert.deepEqual(await tableRows(page), expected.slice(25, 50));
      await page.select("#posters-per-page", "100");
      assert.deepEqual(await tableRows(page), expected);
      assert.equal(await page.$eval("#posters-count", (p) => p.textContent), rowsText(language, 1, 60, 60, 60));
      // A place found, 25 rows to a page: its page, the focus on its row.
      await page.select("#posters-per-page", "25");
      for (const [place, at] of [[37, 1], [60, 2], [1, 0]]) {
        await page.$eval("#posters-rank", (input, place) => { input.value = String(place); }, place);
        await page.focus("#posters-rank");
        await page.keyboard.press("Enter");
        assert.deepEqual(await page.evaluate(() => [document.getElementById("posters-page").value,
          document.activeElement.closest("tr")?.firstChild.textContent]), [String(at + 1), String(place)]);
      }
      // A place the filter leaves out is not there to find.
      await page.$eval("#poster-filter", (input) => {
        input.value = "ZEL0001";
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
      const missing = report.find((row) => !row.id.includes("ZEL0001")).place;
      await page.$eval("#posters-rank", (input, place) => { input.value = String(place); }, missing);
      await page.click("#posters-rank-form button");
      assert.equal(await page.$eval("#posters-count", (p) => p.textContent), language === "ja"
        ? `${missing}位の投稿者は、いまの表にはありません。` : `No. ${missing} is not among the posters shown.`);
      // The CSV: every poster, whatever the table shows, plain numbers and
      // dates a spreadsheet reads.
      const iso = ({ year, month, day }) => `${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
      const csvRow = (row, poster, bytes, counts = openers) => [String(row.place), row.id, poster.hn.trim(),
        String(poster.posts), String(poster.posts - poster.replies), String(poster.replies), row.share,
        iso(poster.first), String(row.days), row.perDay, String(bytes.get(row.id)),
        averageText(bytes.get(row.id), poster.posts), String(counts.get(row.id)?.opened ?? 0),
        String(counts.get(row.id)?.drawn ?? 0)];
      assert.deepEqual(await csvOf(page), [kHeadings[language], ...report.map((row) => csvRow(row, plain.get(row.id),
        bodies))]);
      assert.equal(await page.$eval("#posters-csv", (a) => a.download), `table-${language}-posters.csv`);
      // In a period, the CSV is that period's posters, counted in it alone.
      await expectRun(page);
      await page.evaluate(() => {
        for (const id of ["from", "to"]) document.getElementById(id).value = "1999-05";
        // Both typed, then Enter in the second.
        document.getElementById("to").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      });
      assert.equal((await endOfRun(page)).state, "done");
      const mayBlocks = blocks.filter((b) => b.year === 1999 && b.month === 5);
      const inMay = postersOf(mayBlocks);
      const mayOpeners = openersOf(topicsOf(mayBlocks).topics);
      const mayBodies = bodyBytes(mayBlocks);
      const mayReport = reportRows(await downloaded(page, "#download-sjis"));
      assert.ok(inMay.size > 0 && inMay.size < plain.size, `${inMay.size} posters in May`);
      assert.deepEqual(await csvOf(page), [kHeadings[language], ...mayReport.map((row) =>
        csvRow(row, inMay.get(row.id), mayBodies, mayOpeners))]);
      clean();
      await page.close();
    });
}

// A cell that a spreadsheet would take for a formula is text in the CSV.
test(`${browserKind}: an ID or a handle name that begins as a formula is text in the CSV`, async () => {
  const names = [["=SUM(A1)", "+1"], ["-2", "@here"], ["plain", "=cmd|' /C calc'!A0"], ["a\"b", "x,y"]];
  const log = scratchFile("formulas.LOG", logOf(names.map(([id, hn], i) => ({ id, hn,
    date: `98/05/${String(11 + i).padStart(2, "0")} 10:00:00` }))));
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  const records = await csvOf(page);
  const cells = new Map(records.slice(1).map((r) => [r[1], r[2]]));
  assert.deepEqual([...cells].sort(), [["'-2", "'@here"], ["'=SUM(A1)", "'+1"], ["a\"b", "x,y"],
    ["plain", "'=cmd|' /C calc'!A0"]]);
  clean();
  await page.close();
});

// IDs whose bytes read as no character never look alike: each such byte is
// shown by its value, in the table, the CSV, the ranking and the pictures'
// names. Control bytes are shown in the CSV as the pictures show them. The
// poster without an ID is found by what the table shows for it, in either
// language, and is named so in the pictures.
test(`${browserKind}: IDs that do not decode stay apart, control bytes are shown, and no ID is found`, async () => {
  const look = (byte) => Buffer.concat([Buffer.from("LOOK"), Buffer.from([byte])]);
  const blocks = [
    { id: look(0xa0), hn: "first", date: "98/05/11 10:00:00" },
    { id: look(0xfd), hn: "second", date: "98/05/12 10:00:00" },
    { id: look(0xfd), hn: "second", date: "98/05/13 10:00:00" },
    { id: "", hn: "nobody", date: "98/05/15 10:00:00" },
    { id: "", hn: "nobody", date: "98/05/16 10:00:00" },
    { id: "", hn: "nobody", date: "98/05/17 10:00:00" },
    { id: "CTRL", hn: Buffer.from("a\u001bb\u0001c\u0008d", "latin1"), date: "98/05/18 10:00:00" },
  ];
  const log = scratchFile("undecoded.LOG", logOf(blocks));
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  const ids = () => page.$$eval("#posters tbody tr td:nth-child(2)", (cells) => cells.map((td) => td.textContent));
  assert.deepEqual(await ids(), ["(no ID)", "LOOK\u27e8FD\u27e9", "LOOK\u27e8A0\u27e9", "CTRL"]);
  const records = await csvOf(page);
  assert.deepEqual(records.slice(1).map((r) => [r[1], r[2]]), [["", "nobody"], ["LOOK\u27e8FD\u27e9", "second"],
    ["LOOK\u27e8A0\u27e9", "first"], ["CTRL", "a\u241bb\u2401c\u2408d"]]);
  const filter = (text) => page.$eval("#poster-filter", (input, text) => {
    input.value = text;
    input.dispatchEvent(new InputEvent("input", { bubbles: true, data: text }));
    return [...document.querySelectorAll("#posters tbody tr td:nth-child(3)")].map((td) => td.textContent.trim());
  }, text);
  assert.deepEqual(await filter("(no ID)"), ["nobody"]);
  assert.deepEqual(await filter("ID なし"), ["nobody"]);
  assert.deepEqual(await filter("⟨FD⟩"), ["second"]);
  await filter("");
  // The pictures of each: the one without an ID is named so, and no two files
  // have one name.
  await chartDrawn(page, "ranking");
  await page.$eval("#ranking .focusable", (item) => item.focus());
  assert.match(await page.$eval("#ranking-readout", (r) => r.textContent), /^1\. \(no ID\) nobody 3:/);
  const names = [];
  for (let row = 1; row <= 3; ++row) {
    await page.click(`#posters tbody tr:nth-child(${row}) button.poster`);
    await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
    await chartDrawn(page, "poster-heatmap");
    await page.$eval("#poster-heatmap-svg", (button) => { delete button.dataset.href; });
    await page.click("#poster-heatmap-svg");
    await page.waitForFunction(() => document.getElementById("poster-heatmap-svg").dataset.href);
    names.push(await page.$eval("#poster-heatmap-svg", (b) => b.dataset.file));
  }
  assert.equal(await page.$eval("#poster-name", (n) => n.textContent), "LOOK\u27e8A0\u27e9 first");
  assert.deepEqual(names, ["undecoded-_-heatmap.svg", "undecoded-LOOK\u27e8FD\u27e9-heatmap.svg",
    "undecoded-LOOK\u27e8A0\u27e9-heatmap.svg"]);
  clean();
  await page.close();
});

// Hiragana, katakana and half-width katakana are one to the filter; while an
// input method composes, the rows stay as they are.
test(`${browserKind}: the filter folds kana and waits while an input method composes`, async () => {
  // HNs in Shift_JIS: ホシゾラ, ﾎｼｿﾞﾗ (half-width, the sound mark apart),
  // ほしぞら, ほしのこ, and Hoshi.
  const hns = [Buffer.from("837a8356835d8389", "hex"), Buffer.from("cebcbfded7", "hex"),
    Buffer.from("82d982b582bc82e7", "hex"), Buffer.from("82d982b582cc82b1", "hex"), Buffer.from("Hoshi")];
  const log = scratchFile("kana.LOG", logOf(hns.map((hn, i) => ({ id: `K${i}`, hn,
    date: `98/05/1${i} 10:00:00` }))));
  const { page, clean } = await openPage({ language: "ja" });
  assert.equal((await choose(page, log)).state, "done");
  const filter = (text) => page.$eval("#poster-filter", (input, text) => {
    input.value = text;
    input.dispatchEvent(new InputEvent("input", { bubbles: true, data: text }));
    return [...document.querySelectorAll("#posters tbody tr td:nth-child(2)")].map((td) => td.textContent).sort();
  }, text);
  for (const text of ["ほしぞら", "ホシゾラ", "ﾎｼｿﾞﾗ", "ﾎｼｿﾞﾗ".normalize("NFKC")]) {
    assert.deepEqual(await filter(text), ["K0", "K1", "K2"], text);
  }
  assert.deepEqual(await filter("ﾎｼ"), ["K0", "K1", "K2", "K3"]);
  assert.deepEqual(await filter(""), ["K0", "K1", "K2", "K3", "K4"]);
  // Composing ほしの: the rows wait for the word, then follow it.
  const composed = await page.$eval("#poster-filter", (input) => {
    const rows = () => Number(document.getElementById("posters").dataset.rows);
    const seen = [];
    input.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true, data: "" }));
    for (const text of ["h", "ほ", "ほs", "ほし", "ほしの"]) {
      input.value = text;
      input.dispatchEvent(new InputEvent("input", { bubbles: true, data: text, isComposing: true }));
      seen.push(rows());
    }
    input.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: "ほしの" }));
    seen.push(rows());
    return seen;
  });
  assert.deepEqual(composed, [5, 5, 5, 5, 5, 1]);
  clean();
  await page.close();
});

// Two posters whose IDs decode alike (87 54 and FA 4A are both "Ⅰ"): P2, read
// first, wrote in June and July 1998, P1 in May and June; 40 others in May
// and June, poster i (0..39) i % 4 + 1 times in each. A period keeps the
// filter, the sort and the page, and the poster shown is the same by bytes.
test(`${browserKind}: a new period keeps the table's filter, sort and page, and the poster by their bytes`,
  async () => {
    const p1 = Buffer.from("fa4a41", "hex");
    const p2 = Buffer.from("875441", "hex");
    const blocks = [
      { id: p2, hn: "Two", date: "98/06/01 10:00:00" }, { id: p2, hn: "Two", date: "98/07/02 10:00:00" },
      { id: p2, hn: "Two", date: "98/07/03 10:00:00" },
      { id: p1, hn: "One", date: "98/05/04 10:00:00" }, { id: p1, hn: "One", date: "98/06/05 10:00:00" },
    ];
    for (let i = 0; i < 40; ++i) {
      for (const month of ["05", "06"]) {
        for (let k = 0; k <= i % 4; ++k) blocks.push({ id: `O${String(i).padStart(2, "0")}`, hn: "x",
          date: `98/${month}/${String(10 + k).padStart(2, "0")} 1${k}:00:00` });
      }
    }
    const log = scratchFile("alike.LOG", logOf(blocks));
    const { page, clean } = await openPage();
    assert.equal((await choose(page, log)).state, "done");
    const viewOf = () => page.evaluate(() => {
      const view = document.getElementById("poster-view");
      return view.hidden ? null : { messages: view.dataset.messages,
        marked: [...document.querySelectorAll("#posters tbody tr[aria-current=true]")].map((tr) => tr.dataset.poster),
        poster: view.dataset.poster };
    });
    // P1 chosen from the table: the view takes the focus, the row is marked.
    await page.select("#posters-per-page", "100");
    const p1Row = await page.$$eval("#posters tbody tr", (trs) => trs.findIndex((tr) =>
      tr.querySelector("td:nth-child(3)").textContent === "One"));
    await page.click(`#posters tbody tr:nth-child(${p1Row + 1}) button.poster`);
    assert.equal(await page.evaluate(() => document.activeElement.id), "poster-title");
    assert.deepEqual(await viewOf(), { messages: "2", marked: ["1"], poster: "1" });
    // Filtered to the others, by messages, most first, 25 rows to a page, page 2.
    await page.select("#posters-per-page", "25");
    await page.$eval("#poster-filter", (input) => {
      input.value = "o";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await page.click("#posters th:nth-child(4) button");
    await page.click("#posters-next");
    const table = () => page.evaluate(() => ({
      filter: document.getElementById("poster-filter").value,
      sorted: [...document.querySelectorAll("#posters th")].map((th) => th.getAttribute("aria-sort")).join(),
      page: document.getElementById("posters-page").value,
      rows: Number(document.getElementById("posters").dataset.rows),
    }));
    const kept = { filter: "o", sorted: ",,,descending,,,,,,,,,,", page: "2", rows: 42 };
    assert.deepEqual(await table(), kept);
    const setPeriod = (from, to) => periodRun(page, from, to);
    // June: both wrote; P1 is still shown, with their one message of June.
    await setPeriod("1998-06", "1998-06");
    assert.deepEqual(await table(), kept);
    assert.deepEqual(await viewOf(), { messages: "1", marked: ["1"], poster: "1" });
    assert.equal(await page.$eval("#poster-name", (n) => n.textContent), "\u2160A One");
    // July: P1 wrote nothing, and P2 is not taken for them. Only P2 ("Two")
    // matches, so the page is the first and only one.
    await setPeriod("1998-07", "1998-07");
    assert.equal(await viewOf(), null);
    assert.deepEqual(await table(), { ...kept, page: "1", rows: 1 });
    // The same log chosen again starts the table anew.
    assert.equal((await choose(page, log)).state, "done");
    assert.deepEqual(await table(), { filter: "", sorted: "ascending,,,,,,,,,,,,,", page: "1", rows: 42 });
    clean();
    await page.close();
  });

// On a phone the table scrolls sideways under its ID column, which stays.
test(`${browserKind}: on a phone the ID column stays in view while the table scrolls sideways`, async () => {
  const log = madeLog("phone.LOG", "--messages", "300", "--posters", "40", "--seed", "3");
  const { page, clean } = await openPage({ width: 320, height: 700, language: "ja" });
  assert.equal((await choose(page, log)).state, "done");
  const where = await page.$eval("#posters-section .scroll-x", (region) => {
    region.scrollIntoView();
    region.scrollLeft = region.scrollWidth;
    const box = region.getBoundingClientRect();
    return [...region.querySelectorAll("tr")].slice(0, 6).map((tr) => {
      const cell = tr.children[1].getBoundingClientRect();
      const x = cell.left + cell.width / 2;
      const y = cell.top + cell.height / 2;
      return { scrolled: region.scrollLeft > 0, inside: cell.left >= box.left - 0.5 && cell.right <= box.right + 0.5,
        onTop: tr.children[1].contains(document.elementFromPoint(x, y)) };
    });
  });
  assert.ok(where.length === 6 && where.every((w) => w.scrolled && w.inside && w.onTop), JSON.stringify(where));
  clean();
  await page.close();
});
