// What readers and their files do to the page: bad input is answered with a
// note and never a blank page, Stop stops from the first moment, names never
// break the layout, the keyboard keeps its place, axe-core finds nothing, and
// the page asks nothing of the network.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { test } from "node:test";
import { gzipSync } from "node:zlib";
import { accessibility, blocksOf, browserKind, choose, dropFiles, endOfRun, expectRun, hold, kLanguages, openPage, pagePath,
  release, sampleLog, scratch, scratchFile, somethingHeld, workersStarted } from "./helpers.mjs";

// The sample log as UTF-8, as an editor may have saved it.
function sampleAsUtf8() {
  const bytes = readFileSync(sampleLog);
  return Buffer.from(new TextDecoder("shift_jis").decode(bytes.subarray(0, bytes.indexOf(0x1a))), "utf8");
}

// The sample log as UTF-16, in either byte order, with a byte-order mark or without.
function sampleAsUtf16(order, mark) {
  const text = new TextDecoder("shift_jis").decode(readFileSync(sampleLog).subarray(0,
    readFileSync(sampleLog).indexOf(0x1a)));
  const little = Buffer.from(`${mark ? "\uFEFF" : ""}${text}`, "utf16le");
  return order === "LE" ? little : Buffer.from(little).swap16();
}

// `bytes` with every CR LF as CR alone.
function crOnly(bytes) {
  return Buffer.from(bytes.toString("latin1").replaceAll("\r\n", "\r"), "latin1");
}

// An LZH archive's first bytes: the header's size and checksum, then its method.
const kLzh = Buffer.concat([Buffer.from([0x2b, 0x5c]), Buffer.from("-lh5-"), Buffer.alloc(20, 0x41)]);

test(`${browserKind}: bad input is answered with a note, never a blank page`, async () => {
  const { page, clean } = await openPage();
  const folder = join(scratch, "logs");
  mkdirSync(folder, { recursive: true });
  // A file that is not a log: nothing is counted, the page says so and why, the
  // empty views of the messages are left out, and the report the tool writes
  // for it stands. Each note the file's first bytes give comes first; a file
  // with a 0x1A before its end is noted as read up to it.
  const notLogs = [
    { name: "photo.LOG", bytes: Buffer.from("89504e470d0a1a0a0000000d49484452", "hex"), kind: "not-a-log",
      says: "photo.LOG looks like a PNG picture, not a log." },
    { name: "sample.LOG.gz", bytes: gzipSync(readFileSync(sampleLog)), kind: "packed",
      says: "sample.LOG.gz looks like a gzip-compressed file, not a log: unpack it first and choose the log inside." },
    { name: "logs.lzh", bytes: kLzh, kind: "packed",
      says: "logs.lzh looks like an LZH archive, not a log: unpack it first and choose the log inside." },
    { name: "empty.LOG", bytes: Buffer.alloc(0), kind: "empty", says: "empty.LOG is empty." },
    ...[["LE", true, "UTF-16"], ["BE", true, "UTF-16"], ["LE", false, "UTF-16LE"], ["BE", false, "UTF-16BE"]]
      .map(([order, mark, from]) => {
        const name = `utf16-${order}${mark ? "-bom" : ""}.LOG`;
        return { name, bytes: sampleAsUtf16(order, mark), kind: "utf16",
          says: `${name} looks like UTF-16, not Shift_JIS: as it is, no message can be read from it. ` +
            `Convert it to Shift_JIS first: iconv -f ${from} -t CP932 ${name} > ${name.replace(".LOG", "-sjis.LOG")}` +
            " or, in Windows PowerShell: [IO.File]::WriteAllText((Join-Path $PWD " +
            `'${name.replace(".LOG", "-sjis.LOG")}'), [IO.File]::ReadAllText((Convert-Path -LiteralPath '${name}'), ` +
            `[Text.Encoding]::${order === "LE" || mark ? "Unicode" : "BigEndianUnicode"}), ` +
            "[Text.Encoding]::GetEncoding(932))" };
      }),
    // Lines that end in CR alone: the whole log is one line.
    { name: "old mac.LOG", bytes: crOnly(readFileSync(sampleLog)), kind: "cr-only",
      says: "old mac.LOG has lines that end in CR alone, so it reads as one long line and no message can be found " +
        "in it. Turn its line ends into LF first: tr '\\r' '\\n' < 'old mac.LOG' > 'old mac-lf.LOG' or, in Windows " +
        "PowerShell: $e = [Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText((Join-Path $PWD " +
        "'old mac-lf.LOG'), [IO.File]::ReadAllText((Convert-Path -LiteralPath 'old mac.LOG'), $e)" +
        '.Replace("`r", "`n"), $e)' },
    { name: "text.LOG", bytes: Buffer.from("hello\r\nworld\r\n"), kind: null },
  ];
  for (const c of notLogs) {
    const run = await choose(page, scratchFile(c.name, c.bytes));
    assert.equal(run.state, "nothing", `${c.name}: ${run.status}`);
    assert.equal(run.status, "Nothing was counted: not one message was found (see below for why).", c.name);
    const end = c.bytes.indexOf(0x1a);
    assert.deepEqual(run.notes.map((n) => n.kind), [...(c.kind ? [c.kind] : []),
      ...(end >= 0 && end + 1 < c.bytes.length ? ["early-end"] : []), "no-messages"],
    c.name);
    if (c.kind) assert.equal(run.notes[0].text, c.says, c.name);
    assert.deepEqual(await page.evaluate(() => ["glance-title", "heatmap-title", "ranking-title", "months-title",
      "posters-title"].filter((id) => document.getElementById(id).checkVisibility())), [], c.name);
    assert.match(await page.$eval("#report", (pre) => pre.textContent), /^={77}\n/, c.name);
    assert.equal(await page.$eval("#results", (r) => r.hidden), false, c.name);
  }
  // No message found: the three lines looked for, the first with its two blanks.
  const missing = await page.$eval("#notes li[data-kind=no-messages]", (li) => ({ text: li.innerText,
    code: [...li.querySelectorAll("code")].map((c) => c.innerText) }));
  assert.deepEqual(missing.code, ["Message  #", "Time:", "Subj:"]);
  assert.match(missing.text, /^No message was found: no header block of the three lines Message {2}#, Time: and Subj:\./);
  const cases = [
    { name: "a log in UTF-8", path: scratchFile("my log's.LOG", sampleAsUtf8()),
      state: "done", kinds: ["utf8"],
      says: /looks like UTF-8, not Shift_JIS.*iconv -f UTF-8 -t CP932 'my log'\\''s\.LOG' > 'my log'\\''s-sjis\.LOG' or, in Windows PowerShell: \[IO\.File\]::WriteAllText\(\(Join-Path \$PWD 'my log''s-sjis\.LOG'\), \[IO\.File\]::ReadAllText\(\(Convert-Path -LiteralPath 'my log''s\.LOG'\), \[Text\.Encoding\]::UTF8\), \[Text\.Encoding\]::GetEncoding\(932\)\)$/ },
  ];
  // A folder chosen as a file opens, but cannot be read; Firefox will not
  // choose one.
  if (browserKind === "chromium") {
    cases.push({ name: "a file that cannot be read", path: folder,
      state: "failed", kinds: ["unreadable"], says: /logs could not be read to its end .*"Read error\."/ });
  }
  for (const c of cases) {
    const run = await choose(page, c.path);
    assert.equal(run.state, c.state, `${c.name}: ${run.status}`);
    assert.deepEqual(run.notes.map((n) => n.kind), c.kinds, c.name);
    assert.match(run.notes[0].text, c.says, c.name);
  }
  // The sample itself is Shift_JIS and gets no note.
  assert.deepEqual((await choose(page, sampleLog)).notes, []);
  if (browserKind === "chromium") {
    // A folder dropped on the page: the browser gives no file to read.
    await expectRun(page);
    const box = await (await page.$("#drop")).boundingBox();
    const cdp = await page.createCDPSession();
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"]) {
      await cdp.send("Input.dispatchDragEvent", { type, x: box.x + 30, y: box.y + 30, data });
    }
    const dropped = await endOfRun(page);
    assert.equal(dropped.state, "failed");
    assert.match(dropped.status, /A folder cannot be read as a log\./);
    assert.match(dropped.notes[0].text, /logs is a folder: drop or choose the log files in it\./);
  }
  clean();
  await page.close();
});

test(`${browserKind}: a drop without files leaves the report, and Stop stops from the first moment`, async () => {
  const { page, clean } = await openPage();
  assert.equal((await choose(page, sampleLog)).state, "done");
  // Text dragged from the report and dropped back on the page.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.setData("text/plain", "ZEL33432");
    for (const type of ["dragenter", "dragover", "drop"]) {
      document.getElementById("drop").dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
        cancelable: true }));
    }
  });
  assert.equal(await page.evaluate(() => document.body.dataset.state), "done");
  assert.match(await page.$eval("#report", (pre) => pre.textContent), /ZEL33432/);
  // Stop in the same moment as the drop, while the files' first bytes are
  // being looked at, held until Stop has been pressed: the run stops, and
  // nothing comes of it once they are read.
  const workers = await workersStarted(page);
  await hold(page, "first-bytes");
  await dropFiles(page, [{ name: "sample.LOG", bytes: readFileSync(sampleLog) }], { wait: false, then: "#stop" });
  await somethingHeld(page);
  const stopped = await endOfRun(page);
  assert.equal(stopped.state, "stopped", stopped.status);
  await release(page);
  assert.equal(await page.evaluate(() => document.body.dataset.state), "stopped");
  assert.equal(await workersStarted(page), workers, "no run was started");
  assert.equal(await page.$eval("#results", (r) => r.hidden), true);
  // Focus goes to the status, which says what happened.
  assert.equal(await page.evaluate(() => document.activeElement.id), "status");
  clean();
  await page.close();
});

test(`${browserKind}: names from outside are set apart, stay text and never widen the page`, async () => {
  const { page, clean } = await openPage({ width: 390 });
  const long = `${"長い名前".repeat(30)}${"x".repeat(130)}.LOG`;
  const reversed = "\u202Eevil\u202C.LOG";
  const run = await dropFiles(page, [long, reversed, "<b>markup</b>.LOG"].map((name) =>
    ({ name, bytes: readFileSync(sampleLog) })));
  assert.equal(run.state, "done", run.status);
  const layout = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    viewport: document.documentElement.clientWidth,
    names: [...document.querySelectorAll("#order li")].map((li) => ({
      isolated: li.firstElementChild.tagName, title: li.firstElementChild.title,
      buttons: [...li.querySelectorAll("button")].map((b) => b.getBoundingClientRect().right <= innerWidth),
    })),
    markup: document.querySelectorAll("#order b").length,
  }));
  assert.equal(layout.scrollWidth, layout.viewport);
  assert.deepEqual(layout.names.map((n) => n.isolated), ["BDI", "BDI", "BDI"]);
  assert.ok(layout.names.some((n) => n.title === long), "the whole name is in its title");
  assert.ok(layout.names.every((n) => n.buttons.every(Boolean)), "every button is on the screen");
  assert.equal(layout.markup, 0);
  // Markup in an ID or a handle name is text too, in every view of it.
  const markup = "Message  #    1  From:  <b>id</b> <img src=x onerror=alert(1)>\r\n" +
    "Time: 97/05/12 14:10:00\r\nSubj: x\r\n";
  assert.equal((await dropFiles(page, [{ name: "markup.LOG", bytes: Buffer.from(markup) }])).state, "done");
  await page.click("#posters tbody button.poster");
  await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
  assert.deepEqual(await page.evaluate(() => [document.querySelectorAll("main b, main img").length,
    document.getElementById("poster-name").textContent]), [0, "<b>id</b> <img src=x onerror=alert(1)>"]);
  clean();
  await page.close();
});

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: axe-core finds nothing before, during and after a run`, async () => {
    const { page, clean } = await openPage({ language });
    assert.deepEqual(await accessibility(page), [], "before a run");
    // A log of more slices than one, whose run is held once it has the first:
    // it is looked at while it is read, and cannot end before Stop.
    const body = readFileSync(sampleLog).subarray(0, readFileSync(sampleLog).indexOf(0x1a));
    const big = scratchFile(`long-${language}.LOG`, Buffer.concat(Array(200).fill(body)));
    await hold(page, "reads");
    await expectRun(page);
    await (await page.$("#files")).uploadFile(big);
    await somethingHeld(page);
    const during = await accessibility(page);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running", "still running");
    assert.deepEqual(during, [], "during a run");
    await page.click("#stop");
    assert.equal((await endOfRun(page)).state, "stopped");
    await release(page);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "stopped");
    assert.deepEqual(await accessibility(page), [], "after Stop");
    assert.equal((await choose(page, sampleLog)).state, "done");
    await page.click("#posters tbody button.poster");
    await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
    assert.deepEqual(await accessibility(page), [], "after a run");
    // The language switch, visible and named by its own words.
    await page.click("#language");
    assert.equal(await page.evaluate(() => document.documentElement.lang), language === "ja" ? "en" : "ja");
    assert.deepEqual(await accessibility(page), [], "in the other language");
    clean();
    await page.close();
  });
}

test(`${browserKind}: the page works from a static server as from a file, and asks it for nothing more`, async () => {
  const html = readFileSync(pagePath);
  const asked = [];
  const server = createServer((request, response) => {
    asked.push(request.url);
    if (request.url !== "/bdtally.html") {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(html);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  try {
    const { page, clean } = await openPage({ url: `http://127.0.0.1:${server.address().port}/bdtally.html` });
    const run = await choose(page, sampleLog);
    assert.equal(run.state, "done", run.status);
    assert.match(run.status, /^Done: 300 messages by 40 posters/);
    // The report's font here draws a double-byte character as two cells.
    assert.equal(await page.evaluate(() => document.body.dataset.reportFont), "even");
    assert.deepEqual(asked, ["/bdtally.html"]);
    clean();
    await page.close();
  } finally {
    server.close();
  }
});

// A right-to-left override in a name turns only the name: the command around
// it reads left to right, as it is to be typed.
test(`${browserKind}: a name's direction marks do not reorder the command shown`, async () => {
  const { page, clean } = await openPage();
  const name = "\u202Eevil.LOG";
  const run = await dropFiles(page, [{ name, bytes: sampleAsUtf8() }]);
  assert.equal(run.notes[0].kind, "utf8");
  const order = await page.$eval("#notes li[data-kind=utf8] code", (code) => {
    // Where each of these words is drawn, left to right.
    const x = (word) => {
      const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(word);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + word.length);
        const box = range.getBoundingClientRect();
        return { top: box.top, left: box.left };
      }
      return null;
    };
    return ["iconv", "CP932", ">", "sjis"].map(x);
  });
  // Each word after the one before: on a line below it, or further right on its line.
  const after = (a, b) => b.top > a.top + 2 || (Math.abs(b.top - a.top) <= 2 && b.left > a.left);
  assert.ok(order.every((at, i) => at !== null && (i === 0 || after(order[i - 1], at))), JSON.stringify(order));
  assert.equal(await page.$eval("#notes li[data-kind=utf8] code", (code) => code.textContent),
    `iconv -f UTF-8 -t CP932 '${name}' > '\u202Eevil-sjis.LOG'`);
  clean();
  await page.close();
});

// A name that begins with "-" is no option to the command suggested.
test(`${browserKind}: the command suggested for a name that begins with "-" reads it as a file`, async () => {
  const { page, clean } = await openPage();
  const run = await dropFiles(page, [{ name: "-rf.LOG", bytes: sampleAsUtf8() }]);
  assert.equal(run.notes[0].kind, "utf8");
  assert.equal(await page.$eval("#notes li[data-kind=utf8] code", (code) => code.textContent),
    "iconv -f UTF-8 -t CP932 ./-rf.LOG > ./-rf-sjis.LOG");
  clean();
  await page.close();
});

// A log whose lines end in CR alone, in either language: said as such, with
// the commands that read it, its name one word to each; and the log as the
// command makes it counts every message.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: a log whose lines end in CR alone is said to, with the commands that read it`,
    async () => {
      const { page, clean } = await openPage({ language });
      const run = await dropFiles(page, [{ name: "-mac.LOG", bytes: crOnly(readFileSync(sampleLog)) }]);
      assert.equal(run.state, "nothing");
      const sample = readFileSync(sampleLog);
      const early = sample.indexOf(0x1a) + 1 < sample.length ? ["early-end"] : [];
      assert.deepEqual(run.notes.map((n) => n.kind), ["cr-only", ...early, "no-messages"]);
      assert.match(run.notes[0].text, language === "ja" ? /^-mac\.LOG は行末が CR だけなので/ : /^-mac\.LOG has lines that end in CR alone/);
      assert.deepEqual(await page.$$eval("#notes li[data-kind=cr-only] code", (codes) => codes.map((c) => c.textContent)),
        ["tr '\\r' '\\n' < ./-mac.LOG > ./-mac-lf.LOG",
          "$e = [Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText((Join-Path $PWD '-mac-lf.LOG'), " +
          "[IO.File]::ReadAllText((Convert-Path -LiteralPath '-mac.LOG'), $e).Replace(\"`r\", \"`n\"), $e)"]);
      // Every CR made LF, as tr does, is a log of every message again.
      const fixed = Buffer.from(crOnly(readFileSync(sampleLog)).map((b) => (b === 0x0d ? 0x0a : b)));
      // The sample's own header blocks, its lines ending in CR LF.
      const messages = blocksOf(sample).length;
      const again = await dropFiles(page, [{ name: "-mac-lf.LOG", bytes: fixed }]);
      assert.equal(again.state, "done");
      assert.ok(messages > 0);
      assert.equal(Number(await page.$eval("#glance-figures [data-figure=messages] dd",
        (dd) => dd.textContent.replace(/,/g, ""))), messages);
      clean();
      await page.close();
    });
}

// Where there is a mouse, the page offers to drop files; on a phone it speaks
// only of choosing them, with a button a finger can hit.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the file chooser is a button a finger can hit, and dropping is offered only where it can be done`,
    async () => {
      const texts = {
        ja: { drop: ["掲示板のログ（.LOG）をここにドロップするか、ボタンで選んでください。", "ログを選ぶかドロップすると集計が始まります。"],
          touch: ["掲示板のログ（.LOG）をボタンで選んでください。", "ログを選ぶと集計が始まります。"], word: /ドロップ/ },
        en: { drop: ["Drop board logs (.LOG) here, or choose them with the button.", "Choose or drop a log to begin."],
          touch: ["Choose board logs (.LOG) with the button.", "Choose a log to begin."], word: /drop/i },
      }[language];
      for (const finePointer of [true, false]) {
        const { page, clean } = await openPage({ language, width: 320, finePointer });
        const shown = await page.evaluate(() => ({
          hint: document.getElementById("drop-hint").textContent,
          status: document.getElementById("status").textContent,
          height: document.querySelector("label[for=files]").getBoundingClientRect().height,
          text: document.body.innerText,
        }));
        assert.deepEqual([shown.hint, shown.status], finePointer ? texts.drop : texts.touch);
        assert.ok(shown.height >= 44, `${shown.height} px high`);
        if (!finePointer) assert.doesNotMatch(shown.text, texts.word);
        clean();
        await page.close();
      }
    });
}

// Japanese text of the page's own is set in a proportional face, where narrow
// letters and kana take less room than wide ones; the report in monospace.
test(`${browserKind}, ja: the page's own text is proportional, the report monospace`, async () => {
  const { page, clean } = await openPage({ language: "ja" });
  assert.equal((await choose(page, sampleLog)).state, "done");
  const widths = await page.evaluate(() => {
    const width = (element, text) => {
      const span = document.createElement("span");
      span.style.cssText = "position: absolute; white-space: nowrap";
      span.textContent = text;
      element.append(span);
      const got = span.getBoundingClientRect().width;
      span.remove();
      return got;
    };
    return Object.fromEntries([["own", document.querySelector("p.lead")], ["report", document.getElementById("report")]]
      .map(([name, element]) => [name, ["iiiii", "MMMMM", "ッッッッッ", "アアアアア"].map((text) => width(element, text))]));
  });
  const [i, m, small, wide] = widths.own;
  assert.ok(i < m && small < wide, `the page's own text: ${widths.own}`);
  const [ri, rm, rsmall, rwide] = widths.report;
  assert.ok(ri === rm && rsmall === rwide && rwide === 2 * rm, `the report: ${widths.report}`);
  clean();
  await page.close();
});
