// What the page shows beside the report: the heatmap and its margins, every
// poster in a table, one poster, pictures to save, and a layout that holds on
// a phone and with ten thousand posters.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { blocksOf, browserKind, chartDrawn, choose, downloaded, endOfRun, expectRun, kLanguages, madeLog,
  openPage, pagePath, sampleLog, scratchFile, typeInto, workersStarted } from "./helpers.mjs";

const kSjis = new TextDecoder("shift_jis");

// The ranking rows of a report in Shift_JIS, where every field fits its
// columns: the ID in bytes 6..13 and the messages in bytes 31..34.
function reportCounts(report) {
  const lines = report.toString("latin1").split("\r\n");
  const rule = lines.findIndex((line) => /^-{77}$/.test(line));
  const counts = new Map();
  for (const line of lines.slice(rule + 1)) {
    if (line === "") break;
    const bytes = Buffer.from(line, "latin1");
    counts.set(kSjis.decode(bytes.subarray(6, 14)).trim(), Number(bytes.subarray(31, 35).toString()));
  }
  return counts;
}

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the heatmap's margins are the report's breakdown, and its cells add up to them`,
    async () => {
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, sampleLog)).state, "done");
      const report = await page.$eval("#report", (pre) => pre.textContent);
      const lines = report.split("\n");
      const at = lines.findIndex((line) => line.startsWith("書き込み内訳"));
      const numbers = (line) => line.trim().split(/\s+/).map(Number);
      const weekdays = numbers(lines[at + 2]);
      const hours = [...numbers(lines[at + 5]), ...numbers(lines[at + 8])];
      await chartDrawn(page, "heatmap");
      const margins = await page.$$eval("#heatmap text.margin", (texts) => texts.map((t) => ({
        weekday: t.dataset.weekday, hour: t.dataset.hour, value: Number(t.textContent.replace(/,/g, "")),
      })));
      const cells = await page.$$eval("#heatmap rect[data-count]", (rects) => rects.map((r) => ({
        weekday: Number(r.dataset.weekday), hour: Number(r.dataset.hour), value: Number(r.dataset.count),
      })));
      assert.equal(cells.length, 7 * 24);
      for (let w = 0; w < 7; ++w) {
        assert.equal(margins.find((m) => m.weekday === String(w)).value, weekdays[w], `weekday ${w}`);
        assert.equal(cells.filter((c) => c.weekday === w).reduce((s, c) => s + c.value, 0), weekdays[w]);
      }
      for (let h = 0; h < 24; ++h) {
        assert.equal(margins.find((m) => m.hour === String(h)).value, hours[h], `hour ${h}`);
        assert.equal(cells.filter((c) => c.hour === h).reduce((s, c) => s + c.value, 0), hours[h]);
      }
      if (language === "ja" && browserKind === "chromium") {
        // What README shows: the page on the sample log, from the top to the ranking.
        await chartDrawn(page, "ranking");
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: join(dirname(pagePath), "bdtally-sample.png"),
          clip: { x: 0, y: 0, width: 1280, height: 1500 } });
      }
      // The chart is one tab stop; the arrow keys read its cells out.
      await page.$eval("#heatmap rect[tabindex='0']", (cell) => cell.focus());
      await page.keyboard.press("ArrowRight");
      assert.match(await page.$eval("#heatmap-readout", (p) => p.textContent),
        language === "ja" ? /^日曜 1時台：\d+ 件$/ : /^Sunday, 1:00 to 1:59: \d+ messages?$/);
      await chartDrawn(page, "ranking");
      const bars = await page.$$eval("#ranking g[data-poster]", (groups) => groups.map((g) => g.getAttribute("aria-label")));
      assert.equal(bars.length, 20);
      assert.equal(bars[0], language === "ja" ? "1. ZEL33432 木村陽子 69 件（新規 42 件、返信 27 件）"
        : "1. ZEL33432 木村陽子 69: 42 new posts and 27 replies");
      clean();
      await page.close();
    });
}

// The board's heatmap puts each message in its weekday and hour, wide with the
// hours across and narrow with them running down, and its scale runs to the
// fullest cell; the ranking's bars are each poster's new posts and replies, the
// longest the most messages.
test(`${browserKind}: the board's heatmap and the ranking's bars are the log's counts at any width`, async () => {
  const log = madeLog("board.LOG", "--messages", "3000", "--posters", "40", "--start", "2001-03-01",
    "--per-day", "25", "--seed", "6");
  const expected = Array(7 * 24).fill(0);
  for (const block of blocksOf(log)) {
    const weekday = new Date(Date.UTC(block.year, block.month - 1, block.day)).getUTCDay();
    expected[weekday * 24 + block.hour] += 1;
  }
  for (const width of [1280, 390]) {
    const { page, clean } = await openPage({ width });
    assert.equal((await choose(page, log)).state, "done");
    await chartDrawn(page, "heatmap");
    const heatmap = await page.$eval("#heatmap", (chart) => ({
      cells: [...chart.querySelectorAll("rect[data-count]")].map((r) =>
        [Number(r.dataset.weekday) * 24 + Number(r.dataset.hour), Number(r.dataset.count)]),
      most: Number(chart.querySelector("text.legend-most").textContent.replace(/,/g, "")),
    }));
    const got = Array(7 * 24).fill(0);
    for (const [at, count] of heatmap.cells) got[at] += count;
    assert.deepEqual(got, expected, `${width} px`);
    assert.equal(heatmap.most, Math.max(...expected), `${width} px`);

    // The report's rows: the place, then after the names "posts (new/replies/share)".
    const rows = new Map();
    const lines = (await downloaded(page, "#download-sjis")).toString("latin1").split("\r\n");
    for (const line of lines.slice(lines.findIndex((l) => /^-{77}$/.test(l)) + 1)) {
      if (line === "") break;
      const [, posts, fresh, replies] = line.match(/(\d+) \( *(\d+)\/ *(\d+)\/ *\d+\)/).map(Number);
      rows.set(Number(line.slice(0, 4)), { posts, fresh, replies });
    }
    await chartDrawn(page, "ranking");
    const bars = await page.$$eval("#ranking g[data-poster]", (groups) => groups.map((g) => {
      const [fresh, replies] = [...g.querySelectorAll("rect")].map((r) => Number(r.getAttribute("width")));
      const count = g.querySelector("tspan");
      return { fresh, replies, countEnd: Number(count.getAttribute("x")) + count.getComputedTextLength(),
        width: Number(g.ownerSVGElement.getAttribute("width")) };
    }));
    // The longest bar and its count end inside the chart.
    assert.ok(bars.every((bar) => bar.countEnd <= bar.width), `${width} px`);
    const longest = bars[0].fresh + bars[0].replies;
    bars.forEach((bar, i) => {
      const row = rows.get(i + 1);
      const close = (a, b) => Math.abs(a - b) < 0.01;
      assert.ok(close(bar.fresh, (longest * row.fresh) / rows.get(1).posts), `${width} px, bar ${i + 1} new`);
      assert.ok(close(bar.replies, (longest * row.replies) / rows.get(1).posts), `${width} px, bar ${i + 1} replies`);
    });
    clean();
    await page.close();
  }
});

// Each poster's cells are the poster's messages: as many as the report counts
// for them, where a plain count of the log puts them. The months of every
// poster come from one more pass over the files, made for the first poster
// chosen: the others' are there at once, with no worker started for them.
test(`${browserKind}: one poster's heatmap and months are counted as the log has them`, async () => {
  const log = madeLog("posters.LOG", "--messages", "2500", "--posters", "30", "--ids", "numbered",
    "--start", "1998-10-01", "--per-day", "9", "--seed", "4");
  const cellsOf = new Map();
  const monthsOf = new Map();
  for (const block of blocksOf(log)) {
    const id = kSjis.decode(block.id);
    if (!cellsOf.has(id)) {
      cellsOf.set(id, Array(7 * 24).fill(0));
      monthsOf.set(id, new Map());
    }
    const weekday = new Date(Date.UTC(block.year, block.month - 1, block.day)).getUTCDay();
    cellsOf.get(id)[weekday * 24 + block.hour] += 1;
    const month = `${block.year}-${String(block.month).padStart(2, "0")}`;
    monthsOf.get(id).set(month, (monthsOf.get(id).get(month) ?? 0) + 1);
  }
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  const inReport = reportCounts(await downloaded(page, "#download-sjis"));
  assert.equal(inReport.size, cellsOf.size);
  let withMonths = 0;
  let workers = null;
  for (const [id, cells] of cellsOf) {
    // Found by the filter, chosen from the keyboard.
    await page.$eval("#poster-filter", (input, id) => {
      input.value = id;
      input.dispatchEvent(new Event("input", { bubbles: true }));
    }, id);
    assert.equal(await page.$eval("#posters", (t) => t.dataset.rows), "1", id);
    if (withMonths === 0) {
      // Letters of either width and case are alike to the filter.
      const wide = [...id].map((c) => (c >= "!" && c <= "~" ? String.fromCodePoint(c.codePointAt(0) + 0xFEE0) : c))
        .join("").toUpperCase();
      await page.$eval("#poster-filter", (input, wide) => {
        input.value = wide;
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }, wide);
      assert.equal(await page.$eval("#posters", (t) => t.dataset.rows), "1", wide);
    }
    await page.focus("#posters tbody button.poster");
    await page.keyboard.press("Enter");
    await page.waitForFunction((id) => document.getElementById("poster-name").textContent.startsWith(id),
      {}, id);
    const view = await page.$eval("#poster-view", (v) => ({
      messages: Number(v.dataset.messages),
      cells: [...v.querySelectorAll("#poster-heatmap rect[data-count]")]
        .map((r) => [Number(r.dataset.weekday) * 24 + Number(r.dataset.hour), Number(r.dataset.count)]),
    }));
    assert.equal(view.messages, inReport.get(id), id);
    const got = Array(7 * 24).fill(0);
    for (const [at, count] of view.cells) got[at] = count;
    assert.deepEqual(got, cells, id);
    assert.equal(got.reduce((a, b) => a + b, 0), view.messages, id);
    if (workers === null) {
      await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
      workers = await workersStarted(page);
    }
    assert.equal(await page.$eval("#poster-view", (v) => v.dataset.state), "done", id);
    assert.equal(await workersStarted(page), workers, `${id}: no more workers`);
    const months = await page.$$eval("#poster-months g[data-month]", (gs) => gs.map((g) => Number(g.dataset.count)));
    assert.deepEqual(months.filter((c) => c > 0), [...monthsOf.get(id).values()], id);
    withMonths += 1;
  }
  clean();
  await page.close();
});

// One poster of a small log made here, worked out by hand: a/b:c wrote a new
// post on Monday 11 May 1998 at 9, replies on Tuesday 12 May at 10 and on
// "98/13/01" at 23, which is Friday 1 January 1999 and in none of the months:
// 3 messages, 1 new, 2 replies (67 %), 236 days to the board's last day,
// 0.013 a day; the months chart runs over May 1998 alone, with 2.
test(`${browserKind}: one poster's figures, heatmap, months and pictures are theirs`, async () => {
  const block = (n, id, date, subject) =>
    `Message  #    ${n}  From:  ${id}\r\nTime: ${date}\r\nSubj: ${subject}\r\n\r\nbody\r\n`;
  const log = scratchFile("pv.LOG", Buffer.from(block(1, "a/b:c Hanako", "98/05/11 09:15:00", "x") +
    block(2, "a/b:c Hanako", "98/05/12 10:15:00", "Re: x") + block(3, "zz Taro", "98/05/12 11:00:00", "y") +
    block(4, "a/b:c Hanako", "98/13/01 23:59:00", "Re: y"), "latin1"));
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  await page.click("#posters tbody button.poster");
  await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
  const view = await page.$eval("#poster-view", (v) => ({
    name: v.querySelector("#poster-name").textContent,
    figures: Object.fromEntries([...v.querySelectorAll("#poster-figures div")].map((d) =>
      [d.dataset.figure, d.querySelector("dd").textContent])),
    cells: [...v.querySelectorAll("#poster-heatmap rect[data-count]")].filter((r) => r.dataset.count !== "0")
      .map((r) => `${r.dataset.weekday}/${r.dataset.hour}: ${r.dataset.count}`),
    margins: [...v.querySelectorAll("#poster-heatmap text.margin")].filter((t) => t.textContent !== "0")
      .map((t) => `${t.dataset.weekday ?? "-"}/${t.dataset.hour ?? "-"}: ${t.textContent}`),
    months: [...v.querySelectorAll("#poster-months g[data-month]")].map((g) => `${g.dataset.month}: ${g.dataset.count}`),
    status: v.querySelector("#poster-months-status").textContent,
  }));
  assert.deepEqual(view, {
    name: "a/b:c Hanako",
    // Each body "\r\nbody\r\n": 6 bytes without its CRs. Hanako opened x, which
    // drew one reply; y is Taro's.
    figures: { messages: "3", new: "1", replies: "2", share: "67%", first: "1998-05-11 (Mon)", "per-day": "0.013",
      bytes: "18", average: "6.0", opened: "1", drawn: "1" },
    cells: ["1/9: 1", "2/10: 1", "5/23: 1"],
    margins: ["1/-: 1", "2/-: 1", "5/-: 1", "-/9: 1", "-/10: 1", "-/23: 1"],
    months: [`${(1998 - 1951) * 12 + 4}: 2`],
    status: "1 message has a date in none of the months.",
  });
  await page.click("#poster-heatmap-svg");
  await page.waitForFunction(() => document.getElementById("poster-heatmap-svg").dataset.href);
  assert.equal(await page.$eval("#poster-heatmap-svg", (b) => b.dataset.file), "pv-a_2Fb_3Ac-heatmap.svg");
  // Kept to May 1998, the run has neither the reply of "98/13/01" nor anything
  // outside the months, and nor do the poster's months counted again.
  await expectRun(page);
  await page.$eval("#from", (input) => { input.value = "1998-05"; });
  await typeInto(page, "#to", "1998-05");
  assert.equal((await endOfRun(page)).state, "done");
  await page.click("#posters tbody button.poster");
  await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
  assert.deepEqual(await page.$eval("#poster-view", (v) => [
    v.querySelector("[data-figure=messages] dd").textContent,
    [...v.querySelectorAll("#poster-months g[data-month]")].map((g) => `${g.dataset.month}: ${g.dataset.count}`),
    v.querySelector("#poster-months-status").textContent]), ["2", [`${(1998 - 1951) * 12 + 4}: 2`], ""]);
  clean();
  await page.close();
});

// Sorting by a column puts its values in order, the most first, and posters
// with the same value in the order of the ranking; a second choice turns it.
test(`${browserKind}: the table of posters sorts by each of its columns`, async () => {
  const { page, clean } = await openPage();
  assert.equal((await choose(page, sampleLog)).state, "done");
  const rows = () => page.$$eval("#posters tbody tr", (trs) => trs.map((tr) =>
    [...tr.children].map((td) => td.textContent)));
  const number = (text) => Number(text.replace(/,/g, ""));
  // Page by page, 25 rows at a time, every poster of the report once in the
  // ranking's order; there is no page before the first or after the last.
  const posters = reportCounts(await downloaded(page, "#download-sjis")).size;
  assert.ok(posters > 25, `${posters} posters`);
  const buttons = () => page.$eval("#posters-previous", (b) =>
    [b.disabled, document.getElementById("posters-next").disabled]);
  assert.deepEqual(await buttons(), [true, false]);
  const places = [];
  for (;;) {
    const shown = await rows();
    assert.ok(shown.length === 25 || places.length + shown.length === posters, `${shown.length} rows`);
    places.push(...shown.map((row) => number(row[0])));
    const [, atLast] = await buttons();
    if (atLast) break;
    await page.click("#posters-next");
    assert.equal((await buttons())[0], false);
  }
  assert.deepEqual(places, Array.from({ length: posters }, (_, i) => i + 1));
  await page.click("#posters-next");
  assert.equal(number((await rows())[0][0]), places.length - ((places.length - 1) % 25));
  while (!(await buttons())[0]) await page.click("#posters-previous");
  assert.equal(number((await rows())[0][0]), 1);
  for (const column of [4, 5, 6, 7, 9, 10, 11, 12, 13, 14]) {
    for (const way of ["descending", "ascending"]) {
      await page.click(`#posters th:nth-child(${column}) button`);
      assert.equal(await page.$eval(`#posters th:nth-child(${column})`, (th) => th.getAttribute("aria-sort")), way);
      const shown = await rows();
      assert.equal(shown.length, 25);
      for (let i = 1; i < shown.length; ++i) {
        const [before, after] = [number(shown[i - 1][column - 1]), number(shown[i][column - 1])];
        assert.ok(way === "descending" ? before >= after : before <= after, `column ${column}, row ${i}`);
        // Whole counts that are equal keep the ranking's order.
        if (before === after && column !== 7 && column !== 10 && column !== 12) {
          assert.ok(number(shown[i - 1][0]) < number(shown[i][0]), `column ${column}, row ${i}`);
        }
      }
    }
  }
  // The texts and the dates, every row on one page: the first choice puts
  // them in order from the start, the second from the end, equal ones in the
  // ranking's order either way.
  await page.select("#posters-per-page", "100");
  // Back to the table's first columns, which its last ones scrolled away.
  await page.$eval("#posters", (table) => { table.closest(".scroll-x").scrollLeft = 0; });
  const ids = new Intl.Collator("en");
  for (const [column, order] of [[2, (a, b) => ids.compare(a, b)], [3, null],
    [8, (a, b) => (a.slice(0, 10) < b.slice(0, 10) ? -1 : a.slice(0, 10) > b.slice(0, 10) ? 1 : 0)]]) {
    const sorted = {};
    for (const way of ["ascending", "descending"]) {
      await page.click(`#posters th:nth-child(${column}) button`);
      assert.equal(await page.$eval(`#posters th:nth-child(${column})`, (th) => th.getAttribute("aria-sort")), way);
      sorted[way] = (await rows()).map((row) => ({ value: row[column - 1], place: number(row[0]) }));
      assert.equal(sorted[way].length, posters);
    }
    const values = (way) => sorted[way].map((r) => r.value);
    assert.deepEqual(values("descending"), [...values("ascending")].reverse(), `column ${column}`);
    for (const way of ["ascending", "descending"]) {
      sorted[way].forEach((row, i) => {
        if (i === 0) return;
        const before = sorted[way][i - 1];
        if (order) {
          const step = order(before.value, row.value);
          assert.ok(way === "ascending" ? step <= 0 : step >= 0, `column ${column}, ${way}, row ${i}`);
        }
        if (before.value === row.value) assert.ok(before.place < row.place, `column ${column}, ${way}, row ${i}`);
      });
    }
  }
  clean();
  await page.close();
});

// Ten thousand posters: the table of them all sorts and filters at once, and
// the page stays a few screens tall and as wide as a phone.
test(`${browserKind}: the page holds at 320 and 390 px and with ten thousand posters`, async () => {
  const big = madeLog("ten-thousand.LOG", "--messages", "40000", "--posters", "10000", "--per-day", "60",
    "--seed", "8");
  for (const width of [320, 390, 1280]) {
    const { page, clean } = await openPage({ language: width === 390 ? "ja" : "en", width, height: 800 });
    for (const log of [sampleLog, big]) {
      assert.equal((await choose(page, log)).state, "done");
      // Choose a poster too, so that their view is laid out.
      await page.click("#posters tbody button.poster");
      await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
      // The charts follow the width they are given, as a scroll bar comes or goes.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const layout = await page.evaluate(() => ({
        scrollWidth: document.documentElement.scrollWidth,
        viewport: document.documentElement.clientWidth,
        height: document.documentElement.scrollHeight,
        smallest: Math.min(...[...document.querySelectorAll("svg text")].map((t) =>
          parseFloat(getComputedStyle(t).fontSize) * t.getScreenCTM().a)),
      }));
      assert.equal(layout.scrollWidth, layout.viewport, `${width} px, ${log}`);
      assert.ok(layout.smallest >= 11, `chart text of ${layout.smallest} px at ${width} px`);
      assert.ok(layout.height < 16 * 800, `${layout.height} px tall at ${width} px`);
    }
    if (width === 1280) {
      assert.equal(await page.$eval("#posters", (t) => t.dataset.rows), "10000");
      // Each sort and the filter lays out one page of rows, however many
      // posters there are: that is what keeps them immediate on any machine.
      const sorted = await page.evaluate(() => {
        const laidOut = () => document.querySelectorAll("#posters tbody tr").length;
        const shown = [];
        for (const column of [4, 7, 2, 10]) {
          document.querySelector(`#posters th:nth-child(${column}) button`).click();
          shown.push(laidOut());
        }
        const filter = document.getElementById("poster-filter");
        filter.value = "zel0";
        filter.dispatchEvent(new Event("input", { bubbles: true }));
        shown.push(laidOut());
        return { shown, rows: Number(document.getElementById("posters").dataset.rows),
          first: document.querySelector("#posters tbody tr td:nth-child(2)").textContent };
      });
      assert.ok(sorted.shown.every((n) => n > 0 && n <= 25), `rows laid out after each step: ${sorted.shown}`);
      assert.ok(sorted.rows > 0 && sorted.rows < 10000, `${sorted.rows} rows match`);
      assert.match(sorted.first, /zel0/i);
    }
    clean();
    await page.close();
  }
});

// A poster chosen on the ranking's chart takes the focus to their view; and
// the language switch changes every text the page shows of its own: none of
// the Japanese is left in English but the log's names, the report, code and
// the charts' own drawing.
test(`${browserKind}: a poster chosen on the chart takes the focus, and the language switch changes every text`,
  async () => {
    const { page, clean } = await openPage({ language: "ja" });
    assert.equal((await choose(page, sampleLog)).state, "done");
    await page.click("#ranking g[data-poster]");
    assert.equal(await page.evaluate(() => document.activeElement.id), "poster-title");
    await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
    await page.click("#language");
    const left = await page.evaluate(() => {
      const japanese = /[\u3040-\u30ff\u3400-\u9fff\uff01-\uffef]/;
      const apart = (element) => element.closest("svg, #report, bdi, code, .readout, body [lang]") ||
        !element.checkVisibility();
      const found = [];
      if (japanese.test(document.title)) found.push(document.title);
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (japanese.test(node.data) && !apart(node.parentElement)) found.push(node.data);
      }
      for (const element of document.body.querySelectorAll("[aria-label], [title]")) {
        for (const name of ["aria-label", "title"]) {
          const value = element.getAttribute(name);
          if (value && japanese.test(value) && !apart(element)) found.push(`${name}: ${value}`);
        }
      }
      return found;
    });
    assert.deepEqual(left, []);
    assert.equal(await page.$eval("#count", (c) => c.textContent), "300 messages");
    clean();
    await page.close();
  });

// The figures at a glance are the report's own lines, digit for digit: its
// totals, its days, its messages per day with every decimal, and its first
// and last days, in either language, for a period as for the whole log.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the figures at a glance are the report's own lines`, async () => {
    const busy = madeLog(`glance-busy-${language}.LOG`, "--messages", "5000", "--posters", "40", "--start",
      "2003-03-01", "--per-day", "2500", "--seed", "4");
    const { page, clean } = await openPage({ language });
    const kWeekdays = { ja: [..."日月火水木金土"], en: ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] };
    const check = async (what) => {
      const report = await page.$eval("#report", (pre) => pre.textContent);
      const line = (label) => {
        const found = new RegExp(`^${label}\\s*:\\s*(\\S+)`, "m").exec(report);
        assert.ok(found, `${what}: ${label}`);
        return found[1];
      };
      const glance = await page.$$eval("#glance-figures [data-figure]", (list) => Object.fromEntries(
        list.map((d) => [d.dataset.figure, d.querySelector("dd").textContent])));
      const plain = (text) => text.replace(/,/g, "");
      assert.equal(plain(glance.messages), line("総書込み数"), what);
      assert.equal(plain(glance.posters), line("総書込み人数"), what);
      assert.equal(plain(glance.days), line("経過日数"), what);
      assert.equal(plain(glance["per-day"]), line("１日平均"), what);
      // The report's days are YY.MM.DD(曜); the page's are whole.
      const reportDay = (text) => {
        const [, yy, mm, dd, weekday] = /^(\d\d)\.(\d\d)\.(\d\d)\((.)\)$/.exec(text);
        const year = Number(yy) <= 50 ? 2000 + Number(yy) : 1900 + Number(yy);
        return { year, month: Number(mm), day: Number(dd), weekday: kWeekdays[language][kWeekdays.ja.indexOf(weekday)] };
      };
      const shown = (d) => (language === "ja" ? `${d.year}年${d.month}月${d.day}日（${d.weekday}）`
        : `${d.year}-${String(d.month).padStart(2, "0")}-${String(d.day).padStart(2, "0")} (${d.weekday})`);
      const [from, to] = [reportDay(line("集計開始日")), reportDay(line("集計締切日"))];
      assert.equal(glance.period, language === "ja" ? `${shown(from)}～${shown(to)}` : `${shown(from)} to ${shown(to)}`,
        what);
      return glance;
    };
    assert.equal((await choose(page, sampleLog)).state, "done");
    await check("the sample");
    assert.equal((await choose(page, busy)).state, "done");
    const glance = await check("a busy log");
    // A thousand and more a day: grouped as the day count is.
    assert.match(glance["per-day"], /^\d{1,3}(,\d{3})+\.\d{4}$/);
    await expectRun(page);
    await typeInto(page, "#from", "2003-03");
    assert.equal((await endOfRun(page)).state, "done");
    await check("a period");
    clean();
    await page.close();
  });
}
