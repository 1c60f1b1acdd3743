// The board's charts against plain counts of the log: the posters who wrote
// and the new posters of each month, the days of a short log or period, the
// months' bars and the ranking's to their scale, the heatmap's colours and its
// keys; the readouts in the language chosen; and charts drawn as they come
// into view without moving what is around them.
import assert from "node:assert/strict";
import { test } from "node:test";
import { blocksOf, browserKind, chartDrawn, choose, endOfRun, expectRun, kLanguages, logOf, madeLog, monthOfBlock,
  openPage, sampleLog, scratchFile, typeInto } from "./helpers.mjs";

const month = (year, m) => (year - 1951) * 12 + m - 1;
const dayOf = (b) => Date.UTC(b.year, b.month - 1, b.day) / 86400000;
const kLog = ["--messages", "3000", "--posters", "50", "--start", "2000-11-01", "--per-day", "10", "--seed", "31"];

// The posters who wrote in each month, and those whose first post (their
// earliest-dated message) is in it.
function postersByMonth(blocks) {
  const active = new Map();
  const firstDay = new Map();
  for (const b of blocks) {
    const id = b.id.toString("latin1");
    const m = monthOfBlock(b);
    if (!active.has(m)) active.set(m, new Set());
    active.get(m).add(id);
    if (!firstDay.has(id) || dayOf(b) < firstDay.get(id).day) firstDay.set(id, { day: dayOf(b), month: m });
  }
  const fresh = new Map();
  for (const { month: m } of firstDay.values()) fresh.set(m, (fresh.get(m) ?? 0) + 1);
  return { active: (m) => active.get(m)?.size ?? 0, fresh: (m) => fresh.get(m) ?? 0 };
}

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: each month's posters who wrote and posters new to the board are the log's, whole and in a period`,
    async () => {
      const log = madeLog(`posters-${language}.LOG`, ...kLog);
      const blocks = blocksOf(log);
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, log)).state, "done");
      for (const [from, to] of [[null, null], ["2001-02", "2001-05"]]) {
        if (from) {
          await expectRun(page);
          await page.$eval("#from", (f, from) => { f.value = from; }, from);
          await typeInto(page, "#to", to);
          assert.equal((await endOfRun(page)).state, "done");
        }
        const kept = from ? blocks.filter((b) => monthOfBlock(b) >= month(2001, 2) && monthOfBlock(b) <= month(2001, 5))
          : blocks;
        // New to the board: a period's months count the first posts of the
        // whole log, not of the period.
        const plain = postersByMonth(blocks);
        const months = kept.map(monthOfBlock);
        const [first, last] = [Math.min(...months), Math.max(...months)];
        await chartDrawn(page, "board-posters");
        const bars = await page.$$eval("#board-posters g[data-month]", (gs) => gs.map((g) => ({
          month: Number(g.dataset.month), active: Number(g.dataset.active), fresh: Number(g.dataset.new),
          heights: Object.fromEntries([...g.querySelectorAll("rect.bar")].map((r) =>
            [r.classList[1], [Number(r.getAttribute("y")), Number(r.getAttribute("height"))]])),
        })));
        assert.deepEqual(bars.map((b) => [b.month, b.active, b.fresh]), Array.from({ length: last - first + 1 },
          (_, i) => [first + i, plain.active(first + i), plain.fresh(first + i)]), `${from}..${to}`);
        // Both bars stand on one base, to one scale: the most posters fill it.
        const most = Math.max(...bars.map((b) => b.active));
        const base = bars[0].heights.active.reduce((y, h) => y + h);
        for (const bar of bars) {
          for (const [kind, count] of [["active", bar.active], ["new", bar.fresh]]) {
            if (count === 0) {
              assert.equal(bar.heights[kind], undefined);
              continue;
            }
            const [y, h] = bar.heights[kind];
            assert.ok(Math.abs(h - Math.max((120 * count) / most, 1)) < 0.01, `${bar.month} ${kind}: ${h}`);
            assert.ok(Math.abs(y + h - base) < 0.01, `${bar.month} ${kind} stands on the base`);
          }
        }
        const march = bars.find((b) => b.month === month(2001, 3));
        await page.$eval(`#board-posters g[data-month="${march.month}"]`, (g) => g.focus());
        assert.equal(await page.$eval("#board-posters-readout", (r) => r.textContent), language === "ja"
          ? `2001年3月：書き込んだ投稿者 ${march.active} 人、うち新しい投稿者 ${march.fresh} 人`
          : `2001-03: ${march.active} posters wrote, ${march.fresh} of them new`);
      }
      clean();
      await page.close();
    });
}

// A log of one month has its days, and no bar of months; a period of two
// months its 59 days; one of four months its months only.
test(`${browserKind}: a log or period of up to three months is shown by day`, async () => {
  const { page, clean } = await openPage({ language: "ja" });
  const counts = (blocks) => {
    const byDay = new Map();
    for (const b of blocks) byDay.set(dayOf(b), (byDay.get(dayOf(b)) ?? 0) + 1);
    return byDay;
  };
  const bars = () => page.$$eval("#days g[data-day]", (gs) => gs.map((g) => [Number(g.dataset.day),
    Number(g.dataset.count)]));
  const first1951 = Date.UTC(1951, 0, 1) / 86400000;
  const sample = blocksOf(sampleLog);
  assert.equal(sample.length, 300);
  assert.equal((await choose(page, sampleLog)).state, "done");
  assert.deepEqual(await page.$eval("#months-section", (s) => s.hidden), true);
  await chartDrawn(page, "days");
  const may = counts(sample);
  const may1 = Date.UTC(1997, 4, 1) / 86400000;
  assert.deepEqual(await bars(), Array.from({ length: 31 }, (_, i) => [may1 + i - first1951, may.get(may1 + i) ?? 0]));
  // The days to their scale, the fullest filling it.
  const most = Math.max(...may.values());
  const heights = await page.$$eval("#days g[data-day]", (gs) => gs.map((g) =>
    Number(g.querySelector("rect.bar")?.getAttribute("height") ?? 0)));
  heights.forEach((h, i) => {
    const count = may.get(may1 + i) ?? 0;
    assert.ok(Math.abs(h - (count ? Math.max((120 * count) / most, 1) : 0)) < 0.01, `day ${i + 1}: ${h}`);
  });
  await page.$eval(`#days g[data-day="${may1 + 11 - first1951}"]`, (g) => g.focus());
  assert.equal(await page.$eval("#days-readout", (r) => r.textContent), `1997年5月12日（月）：${may.get(may1 + 11)} 件`);

  const log = madeLog("days.LOG", ...kLog);
  const blocks = blocksOf(log);
  assert.equal((await choose(page, log)).state, "done");
  assert.deepEqual(await page.$eval("#days-section", (s) => s.hidden), true);
  for (const [from, to, shown] of [["2001-01", "2001-02", 59], ["2001-01", "2001-04", 0], ["2000-12", "2001-02", 90]]) {
    await expectRun(page);
    await page.$eval("#from", (f, from) => { f.value = from; }, from);
    await typeInto(page, "#to", to);
    assert.equal((await endOfRun(page)).state, "done");
    assert.equal(await page.$eval("#days-section", (s) => s.hidden), shown === 0, `${from}..${to}`);
    assert.equal(await page.$eval("#months-section", (s) => s.hidden), false);
    if (shown === 0) continue;
    await chartDrawn(page, "days");
    const start = Date.UTC(Number(from.slice(0, 4)), Number(from.slice(5)) - 1, 1) / 86400000;
    const byDay = counts(blocks);
    assert.deepEqual(await bars(), Array.from({ length: shown }, (_, i) => [start + i - first1951,
      byDay.get(start + i) ?? 0]), `${from}..${to}`);
  }
  clean();
  await page.close();
});

// The months' bars to the scale of the fullest month, on one base; the
// ranking's reply bar right after its new posts'.
test(`${browserKind}: the months' bars and the ranking's are drawn to their scale and in their places`, async () => {
  const log = madeLog("scale.LOG", ...kLog);
  const blocks = blocksOf(log);
  for (const width of [1280, 390]) {
    const { page, clean } = await openPage({ width });
    assert.equal((await choose(page, log)).state, "done");
    await chartDrawn(page, "months");
    const byMonth = new Map();
    for (const b of blocks) byMonth.set(monthOfBlock(b), (byMonth.get(monthOfBlock(b)) ?? 0) + 1);
    const most = Math.max(...byMonth.values());
    const bars = await page.$$eval("#months g[data-month]", (gs) => gs.map((g) => {
      const bar = g.querySelector("rect.bar");
      return [Number(g.dataset.month), Number(bar.getAttribute("y")), Number(bar.getAttribute("height"))];
    }));
    const base = bars[0][1] + bars[0][2];
    for (const [m, y, h] of bars) {
      assert.ok(Math.abs(h - Math.max((120 * byMonth.get(m)) / most, 1)) < 0.01, `${width} px, month ${m}: ${h}`);
      assert.ok(Math.abs(y + h - base) < 0.01, `${width} px, month ${m} on the base`);
    }
    assert.ok(bars.some(([, , h]) => h === 120));
    await chartDrawn(page, "ranking");
    const ranking = await page.$$eval("#ranking g[data-poster]", (gs) => gs.map((g) =>
      [...g.querySelectorAll("rect")].map((r) => ["x", "y", "width", "height"].map((a) => Number(r.getAttribute(a))))));
    for (const [[x, y, w, h], [rx, ry, , rh]] of ranking) {
      assert.ok(Math.abs(rx - (x + w)) < 0.01 && ry === y && rh === h, `${width} px: ${x},${w} then ${rx}`);
    }
    clean();
    await page.close();
  }
});

// The busiest month, or day, being the last one drawn: the scale and the
// "most" line are its own.
test(`${browserKind}: a chart whose busiest bar is its last is drawn to that bar's scale`, async () => {
  const dates = [["98/01/10", 1], ["98/02/10", 2], ["98/03/10", 3], ["98/04/01", 1], ["98/04/30", 7]];
  const log = scratchFile("last-busiest.LOG", logOf(dates.flatMap(([day, count]) => Array.from({ length: count },
    (_, i) => ({ id: `P${i}`, hn: "x", date: `${day} 1${i}:00:00` })))));
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  const drawnBars = (name, kind) => page.$eval(`#${name} svg`, (svg, kind) => ({
    most: svg.querySelector("text").textContent,
    bars: [...svg.querySelectorAll(`g[data-${kind}]`)].map((g) => [Number(g.dataset.count),
      Number(g.querySelector("rect.bar")?.getAttribute("height") ?? 0)]),
  }), kind);
  await chartDrawn(page, "months");
  const months = await drawnBars("months", "month");
  assert.equal(months.most, "most in a month: 8");
  assert.deepEqual(months.bars.map(([count]) => count), [1, 2, 3, 8]);
  for (const [count, height] of months.bars) assert.ok(Math.abs(height - (120 * count) / 8) < 0.01, `${count}: ${height}`);
  await expectRun(page);
  await typeInto(page, "#from", "1998-04");
  assert.equal((await endOfRun(page)).state, "done");
  await chartDrawn(page, "days");
  const days = await drawnBars("days", "day");
  assert.equal(days.most, "most in a day: 7");
  assert.deepEqual([days.bars.length, days.bars[0][0], days.bars.at(-1)[0]], [30, 1, 7]);
  assert.deepEqual(days.bars.at(-1), [7, 120]);
  clean();
  await page.close();
});

// sRGB's relative luminance of a CSS rgb() colour.
function luminance(fill) {
  const [r, g, b] = fill.match(/\d+/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// An empty cell is white and every other one coloured, darker for more; the
// arrow keys move through the cells as through a table, in either layout.
test(`${browserKind}: the heatmap's colours follow its counts, and its keys move as through a table`, async () => {
  const log = madeLog("keys.LOG", "--messages", "400", "--posters", "20", "--start", "2003-01-06", "--per-day", "4",
    "--seed", "2");
  const moves = {
    1280: [["ArrowRight", 0, 1], ["ArrowDown", 1, 1], ["End", 6, 23], ["ArrowRight", 6, 23], ["ArrowDown", 6, 23],
      ["ArrowUp", 5, 23], ["ArrowLeft", 5, 22], ["Home", 0, 0], ["ArrowLeft", 0, 0], ["ArrowUp", 0, 0],
      ["ArrowDown", 1, 0]],
    390: [["ArrowRight", 1, 0], ["ArrowDown", 1, 1], ["ArrowRight", 2, 1], ["ArrowRight", 3, 1], ["ArrowRight", 4, 1],
      ["ArrowRight", 5, 1], ["ArrowRight", 6, 1], ["ArrowRight", 6, 1], ["ArrowLeft", 5, 1], ["End", 6, 23],
      ["ArrowDown", 6, 23], ["ArrowUp", 6, 22], ["Home", 0, 0], ["ArrowUp", 0, 0], ["ArrowLeft", 0, 0]],
  };
  for (const width of [1280, 390]) {
    const { page, clean } = await openPage({ width });
    assert.equal((await choose(page, log)).state, "done");
    await chartDrawn(page, "heatmap");
    const cells = await page.$$eval("#heatmap rect[data-count]", (rects) => rects.map((r) =>
      [Number(r.dataset.count), getComputedStyle(r).fill]));
    assert.ok(cells.some(([count]) => count === 0) && cells.some(([count]) => count > 1), "empty and full cells");
    for (const [count, fill] of cells) {
      assert.equal(fill === "rgb(255, 255, 255)", count === 0, `${count}: ${fill}`);
    }
    const byCount = [...new Map(cells.map(([count, fill]) => [count, luminance(fill)])).entries()]
      .sort(([a], [b]) => a - b);
    for (let i = 1; i < byCount.length; ++i) {
      assert.ok(byCount[i][1] < byCount[i - 1][1], `${byCount[i][0]} is darker than ${byCount[i - 1][0]}`);
    }
    await page.$eval("#heatmap rect[tabindex='0']", (cell) => cell.focus());
    for (const [key, weekday, hour] of moves[width]) {
      await page.keyboard.press(key);
      const at = await page.evaluate(() => {
        const cell = document.activeElement;
        return [Number(cell.dataset.weekday), Number(cell.dataset.hour), cell.getAttribute("tabindex"),
          document.getElementById("heatmap-readout").textContent, cell.getAttribute("aria-label")];
      });
      assert.deepEqual(at.slice(0, 3), [weekday, hour, "0"], `${width} px, ${key}`);
      assert.equal(at[3], at[4], `${width} px, ${key}: the readout reads the cell`);
    }
    assert.equal(await page.$$eval("#heatmap [tabindex='0']", (list) => list.length), 1, "one tab stop");
    clean();
    await page.close();
  }
});

// What a chart reads out is read out again in the language switched to.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the charts' readouts change language with the page`, async () => {
    const log = madeLog(`readout-${language}.LOG`, ...kLog);
    const { page, clean } = await openPage({ language });
    assert.equal((await choose(page, log)).state, "done");
    const texts = {
      heatmap: { ja: /^月曜 0時台：\d+ 件$/, en: /^Monday, 0:00 to 0:59: \d+ messages?$/ },
      ranking: { ja: /^1\. \S+ .* \d+ 件（新規 \d+ 件、返信 \d+ 件）$/,
        en: /^1\. \S+ .*: \d+ new posts? and \d+ repl(y|ies)$/ },
      months: { ja: /^2000年11月：\d+ 件$/, en: /^2000-11: \d+ messages?$/ },
      "board-posters": { ja: /^2000年11月：書き込んだ投稿者 \d+ 人/, en: /^2000-11: \d+ posters? wrote/ },
    };
    const other = language === "ja" ? "en" : "ja";
    for (const name of Object.keys(texts)) {
      await chartDrawn(page, name);
      await page.$eval(`#${name} .focusable`, (item) => item.focus());
      if (name === "heatmap") await page.keyboard.press("ArrowDown");
      assert.match(await page.$eval(`#${name}-readout`, (r) => r.textContent), texts[name][language], name);
    }
    await page.click("#language");
    for (const name of Object.keys(texts)) {
      await chartDrawn(page, name);
      assert.match(await page.$eval(`#${name}-readout`, (r) => r.textContent), texts[name][other], name);
    }
    clean();
    await page.close();
  });
}

// Charts out of view are drawn as they come into view, in the room kept for
// them: nothing around them moves.
test(`${browserKind}: charts out of view are drawn as they come into view, in the room kept for them`, async () => {
  const log = madeLog("lazy.LOG", ...kLog);
  for (const width of [1280, 390]) {
    const { page, clean } = await openPage({ width, height: 400 });
    assert.equal((await choose(page, log)).state, "done");
    const waiting = await page.$$eval(".chart[data-drawn='pending']", (places) => places.map((p) =>
      [p.id, p.getBoundingClientRect().height]));
    assert.ok(waiting.length >= 1, `${width} px: ${JSON.stringify(waiting)}`);
    for (const [name, height] of waiting) {
      await chartDrawn(page, name);
      const drawn = await page.$eval(`#${name}`, (p) => [p.getBoundingClientRect().height, p.querySelector("svg") !== null]);
      assert.deepEqual(drawn, [height, true], `${width} px, ${name}`);
    }
    clean();
    await page.close();
  }
});
