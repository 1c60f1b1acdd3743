// The page's downloads are the tool's bytes: for every end-to-end case, for
// logs joined in the order shown, and for a period, what the tool writes for
// the log cut to that period's messages. And what the page says it read.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { blocksOf, browserKind, casesDir, chartDrawn, choose, downloaded, dropFiles, endOfRun, expectRun,
  kLanguages, madeLog, openPage, scratch, scratchFile, typeInto } from "./helpers.mjs";

// A case's log as a file: as it stands, or expanded from its repeat recipe.
function caseLog(dir, name) {
  const repeat = join(dir, "in.repeat");
  if (name !== "in.LOG" || !existsSync(repeat)) return join(dir, name);
  const out = join(scratch, `${dir.split("/").pop()}.LOG`);
  const parts = [];
  for (const line of readFileSync(repeat, "latin1").split("\n").filter(Boolean)) {
    const [, count, text] = line.match(/^(\d+) (.*)$/);
    parts.push(text.replaceAll("\\r", "\r").replaceAll("\\n", "\n").repeat(Number(count)));
  }
  writeFileSync(out, Buffer.from(parts.join(""), "latin1"));
  return out;
}

// Every end-to-end case that reads one log, through the page: its Shift_JIS
// download is the tool's standard output. Gives how the page read the logs.
async function everyCaseThroughThePage(page) {
  let tried = 0;
  const readings = new Set();
  for (const name of readdirSync(casesDir).sort()) {
    const dir = join(casesDir, name);
    const args = readFileSync(join(dir, "args"), "utf8").split("\n").filter(Boolean);
    if (args.length === 0 || ["linux_only", "stdout_to", "pipeline"].some((f) => existsSync(join(dir, f)))) {
      continue;
    }
    const log = caseLog(dir, args[0]);
    if (!existsSync(log) || !statSync(log).isFile()) continue;
    const run = await choose(page, log);
    const status = Number(readFileSync(join(dir, "status"), "utf8"));
    // A log in which the tool found no message is one the page counted nothing of.
    const stdout = readFileSync(join(dir, "stdout"));
    const none = /^総書込み数 +: +0 art\.\r$/m.test(new TextDecoder("shift_jis").decode(stdout));
    assert.equal(run.state, status !== 0 ? "failed" : none ? "nothing" : "done", `${name}: ${run.status}`);
    assert.ok(stdout.equals(await downloaded(page, "#download-sjis")),
      `${name}: the Shift_JIS download differs from the tool's standard output`);
    readings.add(await page.evaluate(() => window.testHolds.lastRun.reading));
    tried += 1;
  }
  assert.ok(tried >= 10, `only ${tried} cases read one log`);
  return [...readings];
}

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: every end-to-end case that reads one log gives the tool's standard output`,
    async () => {
      const { page, clean } = await openPage({ language });
      assert.deepEqual(await everyCaseThroughThePage(page), ["ahead"], "a reader worker read the logs ahead");
      clean();
      await page.close();
    });

  test(`${browserKind}, ${language}: two dropped logs are read as one, in the order of their names`, async () => {
    const dir = join(casesDir, "joined_logs");
    const { page, clean } = await openPage({ language });
    const files = ["b.LOG", "a.LOG"].map((name) => ({ name, bytes: readFileSync(join(dir, name)) }));
    const run = await dropFiles(page, files);
    assert.equal(run.state, "done", run.status);
    const order = () => page.$$eval("#order li bdi", (names) => names.map((b) => b.textContent));
    assert.deepEqual(await order(), ["a.LOG", "b.LOG"]);
    assert.ok(readFileSync(join(dir, "stdout")).equals(await downloaded(page, "#download-sjis")));
    // Read the other way round, the first log read holds message 2.
    await expectRun(page);
    await page.click("#order li:first-child button[data-step='1']");
    assert.equal((await endOfRun(page)).state, "done");
    assert.deepEqual(await order(), ["b.LOG", "a.LOG"]);
    // The moved file's button keeps the focus: Down is gone at the end, so Up.
    assert.equal(await page.evaluate(() => document.activeElement.dataset.step), "-1");
    assert.equal(await page.evaluate(() => document.activeElement.closest("li").querySelector("bdi").textContent),
      "a.LOG");
    const utf8 = (await downloaded(page, "#download-utf8")).toString("utf8");
    assert.match(utf8, /\r\n {3}1  def {6}Bar .*\r\n {3}2  abc {6}Foo /);
    clean();
    await page.close();
  });
}

// Where WebAssembly cannot wait for a promise, the run reads each slice itself,
// with the same bytes for every case and for logs joined.
test(`${browserKind}: without promise integration the run reads in turn, to the same bytes`, async () => {
  const { page, clean } = await openPage({ promiseIntegration: false });
  assert.deepEqual(await everyCaseThroughThePage(page), ["in turn"]);
  const dir = join(casesDir, "joined_logs");
  const run = await choose(page, join(dir, "b.LOG"), join(dir, "a.LOG"));
  assert.equal(run.state, "done", run.status);
  assert.ok(readFileSync(join(dir, "stdout")).equals(await downloaded(page, "#download-sjis")));
  clean();
  await page.close();
});

// Names are put in order by their numbers: log2 before log10.
test(`${browserKind}: files are read in the order of their names, numbers by their value`, async () => {
  const { page, clean } = await openPage();
  const names = ["log10.LOG", "log2.LOG", "Log1.LOG", "log2b.LOG"];
  await dropFiles(page, names.map((name) => ({ name, bytes: Buffer.from("x\r\n") })));
  assert.deepEqual(await page.$$eval("#order li bdi", (b) => b.map((n) => n.textContent)),
    ["Log1.LOG", "log2.LOG", "log2b.LOG", "log10.LOG"]);
  clean();
  await page.close();
});

// The page shows only the messages dated in the months chosen: byte for byte
// what the tool writes for a log of those messages alone, each from its header
// block up to the next, cut here from the log apart from the page.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: a period's report is the report of the log cut to its messages`, async () => {
    const log = madeLog(`period-${language}.LOG`, "--messages", "4000", "--posters", "80",
      "--start", "1999-11-20", "--per-day", "12", "--seed", "21");
    const blocks = blocksOf(log);
    const { page, clean } = await openPage({ language });
    assert.equal((await choose(page, log)).state, "done");
    // A month as the page writes it in the language.
    const label = (text) => (language === "ja" ? text.replace(/^(\d{4})-0?(\d+)$/, "$1年$2月") : text);
    const periods = [["2000-01", "2000-01"], ["1999-12", "2000-06"], ["2000-03", ""], ["", "1999-12"],
      ["1951-01", "2000-02"]];
    for (const [from, to] of periods) {
      // Both ends at once: the start as it stands, the end typed and left.
      await expectRun(page);
      await page.$eval("#from", (input, from) => { input.value = from; }, from);
      await typeInto(page, "#to", to);
      const run = await endOfRun(page);
      assert.equal(run.state, "done", run.status);
      const shown = await downloaded(page, "#download-sjis");
      const month = (b) => `${b.year}-${String(b.month).padStart(2, "0")}`;
      const kept = blocks.filter((b) => (!from || month(b) >= from) && (!to || month(b) <= to));
      assert.ok(kept.length > 0 && kept.length < blocks.length, `${from}..${to}`);
      const cut = scratchFile(`cut-${language}.LOG`, Buffer.concat(kept.map((b) => b.bytes)));
      const periodText = await page.$eval("#period-shown", (p) => p.textContent);
      assert.ok(periodText.includes(label(from || "1999-11")), periodText);
      // The same page on the cut log, as a new run: the period is cleared.
      const other = await openPage({ language });
      assert.equal((await choose(other.page, cut)).state, "done");
      assert.ok(shown.equals(await downloaded(other.page, "#download-sjis")), `${from}..${to}`);
      other.clean();
      await other.page.close();
    }
    // An end set past the other brings the other along.
    const setEnd = async (id, value) => {
      await expectRun(page);
      await typeInto(page, `#${id}`, value);
      assert.equal((await endOfRun(page)).state, "done");
      return page.$eval("#from", (i) => [i.value, document.getElementById("to").value]);
    };
    await setEnd("to", "1999-12");
    assert.deepEqual(await setEnd("from", "2000-03"), [label("2000-03"), label("2000-03")]);
    assert.deepEqual(await setEnd("to", "2000-01"), [label("2000-01"), label("2000-01")]);
    // A month chosen on the months chart, then with Shift a later one.
    const pick = async (month, shift) => {
      await chartDrawn(page, "months");
      await expectRun(page);
      if (shift) await page.keyboard.down("Shift");
      await page.click(`#months g[data-month="${month}"]`);
      if (shift) await page.keyboard.up("Shift");
      assert.equal((await endOfRun(page)).state, "done");
      return page.$eval("#from", (i) => [i.value, document.getElementById("to").value]);
    };
    const january2000 = (2000 - 1951) * 12;
    assert.deepEqual(await pick(january2000 + 1, false), [label("2000-02"), label("2000-02")]);
    assert.deepEqual(await pick(january2000 + 5, true), [label("2000-02"), label("2000-06")]);
    // The chart has a bar for every month from the log's first to its last,
    // each of that month's messages, and marks the five chosen.
    const byMonth = new Map();
    for (const b of blocks) {
      const m = (b.year - 1951) * 12 + b.month - 1;
      byMonth.set(m, (byMonth.get(m) ?? 0) + 1);
    }
    const first = Math.min(...byMonth.keys());
    const last = Math.max(...byMonth.keys());
    await chartDrawn(page, "months");
    const bars = await page.$$eval("#months g[data-month]", (gs) => gs.map((g) =>
      [Number(g.dataset.month), Number(g.dataset.count), g.querySelector("rect.chosen") !== null]));
    assert.deepEqual(bars, Array.from({ length: last - first + 1 }, (_, i) => [first + i,
      byMonth.get(first + i) ?? 0, first + i >= january2000 + 1 && first + i <= january2000 + 5]));
    // A new run clears the period.
    await choose(page, log);
    assert.deepEqual(await page.$eval("#from", (i) => [i.value, document.getElementById("to").value]), ["", ""]);
    clean();
    await page.close();
  });
}

// The notes and the table of what was read, word for word in each language,
// their figures worked out by hand: b.LOG has its 0x1A after 78 bytes and 39
// bytes after that; message 1 comes again in b.LOG and in c.LOG, and one note
// names both.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the page says where each file ended and where the numbering started over`,
    async () => {
      const one = "Message  #    1  From:  abc Foo\r\nTime: 97/05/12 14:10:00\r\nSubj: x\r\n";
      const two = "Message  #    2  From:  def Bar\r\nTime: 97/05/13 15:10:00\r\nSubj: Re: y\r\n";
      const both = `${one}${two}`;
      const files = [
        { name: "a.LOG", bytes: Buffer.from(`${both}\x1a`, "latin1") },
        // Cut short by an end mark after 78 bytes, 39 bytes before the file's end.
        { name: "b.LOG", bytes: Buffer.from(`${one}text here\r\n\x1a${two.slice(0, 39)}`, "latin1") },
        { name: "c.LOG", bytes: Buffer.from(both, "latin1") },
      ];
      const { page, clean } = await openPage({ language });
      const run = await dropFiles(page, files);
      assert.equal(run.state, "done", run.status);
      const notes = (kind) => run.notes.filter((n) => n.kind === kind).map((n) => n.text);
      const n = both.length;
      const expected = language === "ja" ? {
        early: "b.LOG は先頭から 78 バイトの後に EOF（0x1A）があり、そこまでをログとして読みました。" +
          "その後ろの 39 バイトは読んでいません。",
        restart: "b.LOG、c.LOG で書き込み番号が 1 に戻っています。ツールの読み方どおり、経過日数、1日平均、" +
          "「ボードの歴史」は、その 1 番の書き込みから数え直しになります。集計開始日は、最も古い日付のままです。",
        read: [`${n} バイトと EOF（0x1A）`, "78 バイトと EOF（0x1A）。その後ろの 39 バイトは読んでいません",
          `${n} バイト（EOF なし）`],
      } : {
        early: "b.LOG has an EOF (0x1A) after 78 bytes and was read up to it: the 39 bytes after it were not read.",
        restart: "Message numbers start again at 1 in b.LOG and c.LOG. As the tool reads the log, the days, the " +
          "per-day figures and the board history begin again at that message 1; the period still starts at the " +
          "oldest date.",
        read: [`${n} bytes, then its EOF (0x1A)`,
          "78 bytes, then an EOF (0x1A); the 39 bytes after it not read", `${n} bytes, no EOF`],
      };
      assert.deepEqual(notes("early-end"), [expected.early]);
      assert.deepEqual(notes("restart"), [expected.restart]);
      // Each name is set apart.
      assert.deepEqual(await page.$$eval("#notes li[data-kind=restart] bdi", (names) => names.map((b) => b.textContent)),
        ["b.LOG", "c.LOG"]);
      const read = await page.$$eval("#read tr", (rows) => rows.slice(1).map((r) => r.lastChild.textContent));
      assert.deepEqual(read, expected.read);
      clean();
      await page.close();
    });
}

// A message 1 whose header block ends exactly where its file's data ends
// started the numbering over in that file, not in the next.
test(`${browserKind}: a restart whose block ends where its file ends is that file's`, async () => {
  const one = "Message  #    1  From:  abc Foo\r\nTime: 97/05/12 14:10:00\r\nSubj: x\r\n";
  const two = "Message  #    2  From:  def Bar\r\nTime: 97/05/13 15:10:00\r\nSubj: Re: y\r\n";
  const { page, clean } = await openPage();
  for (const [files, restarted] of [
    [[["a.LOG", `${one}${two}`], ["b.LOG", one], ["c.LOG", two]], ["b.LOG"]],
    [[["a.LOG", `${one}${two}\x1a`], ["b.LOG", `${one}\x1a`], ["c.LOG", two]], ["b.LOG"]],
    [[["a.LOG", `${one}${two}`], ["b.LOG", two], ["c.LOG", one]], ["c.LOG"]],
  ]) {
    const run = await dropFiles(page, files.map(([name, text]) => ({ name, bytes: Buffer.from(text, "latin1") })));
    assert.equal(run.state, "done", run.status);
    assert.deepEqual(await page.$$eval("#notes li[data-kind=restart] bdi", (names) => names.map((b) => b.textContent)),
      restarted, files.map(([name]) => name).join());
  }
  clean();
  await page.close();
});

// Logs of many slices, the first left early at an end mark while the slices
// after it may be on their way: the report is the report of the bytes joined,
// read ahead as read in turn.
test(`${browserKind}: a log left early at an end mark, many slices in, joins as the copy rule says`, async () => {
  const long = readFileSync(madeLog("long.LOG", "--messages", "50000", "--posters", "300", "--no-end-byte"));
  const cut = 5 * (1 << 20) + 12345;
  const tail = readFileSync(madeLog("tail.LOG", "--messages", "30", "--posters", "3"));
  const first = Buffer.concat([long.subarray(0, cut), Buffer.from([0x1a]), long.subarray(cut)]);
  const joined = scratchFile("joined.LOG", Buffer.concat([long.subarray(0, cut), tail]));
  for (const promiseIntegration of [true, false]) {
    const { page, clean } = await openPage({ promiseIntegration });
    assert.equal((await choose(page, joined)).state, "done");
    const expected = await downloaded(page, "#download-sjis");
    const run = await choose(page, scratchFile("a.LOG", first), scratchFile("b.LOG", tail));
    assert.equal(run.state, "done", run.status);
    assert.ok(expected.equals(await downloaded(page, "#download-sjis")), `reading ahead: ${promiseIntegration}`);
    clean();
    await page.close();
  }
});
