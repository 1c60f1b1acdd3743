// bdtally.html in a real browser: Debian's chromium, driven by puppeteer-core.
// The page must give the tool's own bytes, stream any log in fixed memory,
// answer bad input with a message, and never use the network or the console.
//
//   BDTALLY_PAGE=build-web/bdtally.html node --test web/test/
//
// BDTALLY_CHROMIUM names the browser when it is not chromium on the PATH.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync,
  openSync, writeSync, closeSync, mkdirSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pagePath = resolve(process.env.BDTALLY_PAGE ?? join(root, "build-web", "bdtally.html"));
const casesDir = join(root, "tests", "e2e", "cases");
const sampleLog = join(root, "examples", "sample.LOG");
const scratch = mkdtempSync(join(tmpdir(), "bdtally-page-"));

function chromiumPath() {
  if (process.env.BDTALLY_CHROMIUM) return process.env.BDTALLY_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on the PATH: set BDTALLY_CHROMIUM");
}

let browser;
before(async () => {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  // Chromium's sandbox refuses to start as root, as CI runs.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
    userDataDir: join(scratch, "profile") });
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A page with every console message, uncaught error and request of its own
// kept, to be checked by `clean`.
async function openPage(url = pathToFileURL(pagePath).href) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  const problems = [];
  page.on("console", (message) => problems.push(`console ${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
  page.on("request", (request) => {
    const address = request.url();
    if (address !== url && !/^(blob|data):/.test(address)) problems.push(`request: ${address}`);
  });
  await page.goto(url);
  return { page, clean: () => assert.deepEqual(problems, [], "the page used the console or the network") };
}

const kEnded = ["done", "failed", "stopped"];
async function endOfRun(page, timeout = 120000) {
  await page.waitForFunction((ended) => ended.includes(document.body.dataset.state), { timeout }, kEnded);
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    status: document.getElementById("status").textContent,
    notes: document.getElementById("notes").textContent,
  }));
}

async function choose(page, ...paths) {
  // A run already shown must not be taken for the new one.
  await page.evaluate(() => { document.body.dataset.state = "choosing"; });
  await (await page.$("input[type=file][multiple]")).uploadFile(...paths);
  return endOfRun(page);
}

// Files dropped on the page's drop zone, made in the page from their bytes.
async function dropFiles(page, files) {
  await page.evaluate(() => { document.body.dataset.state = "choosing"; });
  await page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of files) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], name));
    }
    const zone = document.getElementById("drop");
    for (const type of ["dragenter", "dragover", "drop"]) {
      zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
  }, files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString("base64") })));
  return endOfRun(page);
}

// The bytes behind a download link of the page.
async function downloaded(page, selector) {
  const base64 = await page.$eval(selector, async (link) => {
    const blob = await (await fetch(link.href)).blob();
    return new Promise((done) => {
      const reader = new FileReader();
      reader.onload = () => done(reader.result.slice(reader.result.indexOf(",") + 1));
      reader.readAsDataURL(blob);
    });
  });
  return Buffer.from(base64, "base64");
}

// A case's log as a file: as it stands, or expanded from its repeat recipe.
function caseLog(dir, name) {
  const repeat = join(dir, "in.repeat");
  if (name !== "in.LOG" || !existsSync(repeat)) return join(dir, name);
  const out = join(scratch, `${dir.split("/").pop()}.LOG`);
  const parts = [];
  for (const line of readFileSync(repeat, "latin1").split("\n").filter(Boolean)) {
    const [, count, text] = line.match(/^(\d+) (.*)$/);
    parts.push(Buffer.from(text.replaceAll("\\r", "\r").replaceAll("\\n", "\n"), "latin1")
      .toString("latin1").repeat(Number(count)));
  }
  writeFileSync(out, Buffer.from(parts.join(""), "latin1"));
  return out;
}

test("every end-to-end case that reads one log gives the tool's standard output", async () => {
  const { page, clean } = await openPage();
  let tried = 0;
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
    assert.equal(run.state, status === 0 ? "done" : "failed", `${name}: ${run.status}`);
    assert.ok(readFileSync(join(dir, "stdout")).equals(await downloaded(page, "#download-sjis")),
      `${name}: the Shift_JIS download differs from the tool's standard output`);
    tried += 1;
  }
  assert.ok(tried >= 10, `only ${tried} cases read one log`);
  clean();
  await page.close();
});

test("two dropped logs are read as one, in the order of their names", async () => {
  const dir = join(casesDir, "joined_logs");
  const { page, clean } = await openPage();
  const files = ["b.LOG", "a.LOG"].map((name) => ({ name, bytes: readFileSync(join(dir, name)) }));
  const run = await dropFiles(page, files);
  assert.equal(run.state, "done", run.status);
  assert.deepEqual(await page.$$eval("#order li", (items) => items.map((li) => li.firstChild.textContent)),
    ["a.LOG (88 bytes)", "b.LOG (88 bytes)"]);
  assert.ok(readFileSync(join(dir, "stdout")).equals(await downloaded(page, "#download-sjis")));
  // Read the other way round, the first log read holds message 2.
  await page.evaluate(() => { document.body.dataset.state = "choosing"; });
  await page.click("#order li:first-child button:last-of-type");
  assert.equal((await endOfRun(page)).state, "done");
  assert.deepEqual(await page.$$eval("#order li", (items) => items.map((li) => li.firstChild.textContent)),
    ["b.LOG (88 bytes)", "a.LOG (88 bytes)"]);
  // The two posters, one message each, now rank in the order b.LOG brings them.
  const utf8 = (await downloaded(page, "#download-utf8")).toString("utf8");
  assert.match(utf8, /\r\n {3}1  def {6}Bar .*\r\n {3}2  abc {6}Foo /);
  clean();
  await page.close();
});

test("the heatmap's margins are the report's breakdown, and its cells add up to them", async () => {
  const { page, clean } = await openPage();
  assert.equal((await choose(page, sampleLog)).state, "done");
  const report = await page.$eval("#report", (pre) => pre.textContent);
  const lines = report.split("\n");
  const at = lines.findIndex((line) => line.startsWith("書き込み内訳"));
  const numbers = (line) => line.trim().split(/\s+/).map(Number);
  const weekdays = numbers(lines[at + 2]);
  const hours = [...numbers(lines[at + 5]), ...numbers(lines[at + 8])];
  assert.equal(weekdays.length, 7);
  assert.equal(hours.length, 24);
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
  // Every number is there for the keyboard too: the chart is one tab stop, and
  // the arrow keys read its cells out.
  await page.$eval("#heatmap rect[tabindex='0']", (cell) => cell.focus());
  await page.keyboard.press("ArrowRight");
  assert.match(await page.$eval("#heatmap-readout", (p) => p.textContent), /^Sunday, 1:00 to 1:59: \d+ messages$/);
  const bars = await page.$$eval("#ranking g", (groups) => groups.map((g) => g.getAttribute("aria-label")));
  assert.equal(bars.length, 20);
  assert.match(bars[0], /^1\. ZEL33432 木村陽子: 69 messages, 42 new posts and 27 replies$/);
  assert.ok(await page.$("#months rect"));
  // What README shows: the page on the sample log, from the top to the heatmap.
  await page.screenshot({ path: join(dirname(pagePath), "bdtally-sample.png"),
    clip: { x: 0, y: 0, width: 1280, height: 1990 } });
  clean();
  await page.close();
});

// A log of more than 1 GB, the sample's messages over and over.
function bigLog() {
  const path = join(scratch, "big.LOG");
  const sample = readFileSync(sampleLog);
  const body = sample.subarray(0, sample.indexOf(0x1a));
  const chunk = Buffer.concat(Array(64).fill(body));
  const copies = Math.ceil((1 << 30) / chunk.length);
  const fd = openSync(path, "w");
  for (let i = 0; i < copies; ++i) writeSync(fd, chunk);
  closeSync(fd);
  return { path, messages: copies * 64 * 300 };
}

test("a log of 1 GB streams through in fixed memory, with progress to its end, and Stop stops", async () => {
  const { page, clean } = await openPage();
  assert.equal((await choose(page, sampleLog)).state, "done");
  const small = await page.evaluate(() => [document.body.dataset.memoryStart, document.body.dataset.memoryEnd]);
  const big = bigLog();
  await page.evaluate(() => { document.body.dataset.state = "choosing"; });
  await (await page.$("#files")).uploadFile(big.path);
  // Stop while the progress bar moves.
  await page.waitForFunction(() => document.getElementById("progress").value > 0, { timeout: 60000 });
  await page.click("#stop");
  const stopped = await endOfRun(page);
  assert.equal(stopped.state, "stopped");
  assert.match(stopped.status, /^Stopped after [\d,]+ messages/);
  // Then the whole run, the bar at its end.
  await page.evaluate(() => { document.body.dataset.state = "choosing"; });
  await (await page.$("#files")).uploadFile(big.path);
  const seen = new Set();
  while (!kEnded.includes(await page.evaluate(() => document.body.dataset.state))) {
    seen.add(await page.$eval("#progress", (p) => p.value));
    await new Promise((done) => setTimeout(done, 100));
  }
  const run = await endOfRun(page);
  assert.equal(run.state, "done", run.status);
  assert.ok(seen.size > 2, "the progress bar moved");
  assert.equal(await page.$eval("#progress", (p) => p.value), await page.$eval("#progress", (p) => p.max));
  assert.equal(await page.$eval("#count", (c) => c.textContent), `${big.messages.toLocaleString("en")} messages`);
  const memory = await page.evaluate(() => [document.body.dataset.memoryStart, document.body.dataset.memoryEnd]);
  assert.deepEqual(memory, small, "the core's memory is the same for 1 GB as for the sample");
  assert.equal(memory[0], memory[1]);
  rmSync(big.path);
  clean();
  await page.close();
});

test("bad input is answered with a message, never a blank page", async () => {
  const { page, clean } = await openPage();
  const file = (name, bytes) => {
    const path = join(scratch, name);
    writeFileSync(path, bytes);
    return path;
  };
  const folder = join(scratch, "logs");
  mkdirSync(folder, { recursive: true });
  const cases = [
    { name: "a picture", path: file("photo.LOG", Buffer.from("89504e470d0a1a0a0000000d49484452", "hex")),
      state: "done", says: /photo\.LOG looks like a PNG picture, not a log\..*No message was found/ },
    { name: "a compressed log", path: file("sample.LOG.gz", gzipSync(readFileSync(sampleLog))),
      state: "done", says: /sample\.LOG\.gz looks gzip-compressed, not a log: unpack it first/ },
    { name: "an empty file", path: file("empty.LOG", Buffer.alloc(0)),
      state: "done", says: /empty\.LOG is empty\..*No message was found/ },
    { name: "text without a header block", path: file("text.LOG", Buffer.from("hello\r\nworld\r\n")),
      state: "done", says: /^No message was found/ },
    // A folder chosen as a file opens, but cannot be read.
    { name: "a file that cannot be read", path: folder,
      state: "failed", says: /logs could not be read to its end .*"Read error\."/ },
  ];
  for (const c of cases) {
    const run = await choose(page, c.path);
    assert.equal(run.state, c.state, `${c.name}: ${run.status}`);
    assert.match(run.notes, c.says, c.name);
    if (c.state === "done") {
      // The report the tool writes for it stands beside the message.
      assert.match(await page.$eval("#report", (pre) => pre.textContent), /^={77}\n/, c.name);
      assert.equal(await page.$eval("#results", (r) => r.hidden), false, c.name);
    }
  }
  // A folder dropped on the page: the browser gives no file to read.
  await page.evaluate(() => { document.body.dataset.state = "choosing"; });
  const box = await (await page.$("#drop")).boundingBox();
  const cdp = await page.createCDPSession();
  const data = { items: [], files: [folder], dragOperationsMask: 1 };
  for (const type of ["dragEnter", "dragOver", "drop"]) {
    await cdp.send("Input.dispatchDragEvent", { type, x: box.x + 30, y: box.y + 30, data });
  }
  const dropped = await endOfRun(page);
  assert.equal(dropped.state, "failed");
  assert.match(dropped.status, /A folder cannot be read as a log\./);
  assert.match(dropped.notes, /logs is a folder: drop or choose the log files in it\./);
  clean();
  await page.close();
});

test("the page works from a static server as from a file, and asks it for nothing more", async () => {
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
    const { page, clean } = await openPage(`http://127.0.0.1:${server.address().port}/bdtally.html`);
    const run = await choose(page, sampleLog);
    assert.equal(run.state, "done", run.status);
    assert.match(run.status, /^Done: 300 messages by 40 posters/);
    assert.deepEqual(asked, ["/bdtally.html"]);
    clean();
    await page.close();
  } finally {
    server.close();
  }
});
