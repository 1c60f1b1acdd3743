// What the page's tests share: the browser (Debian's chromium, or Debian's
// firefox-esr through WebDriver BiDi, as BDTALLY_BROWSER says), a page opened
// in a language with every console message, error and request kept, the ways a
// reader gives the page files and takes its downloads, and holds that keep a
// run from going on until the test lets it.
//
//   BDTALLY_PAGE=build-web/bdtally.html BDTALLY_BROWSER=firefox node --test web/test/*.test.mjs
//
// BDTALLY_CHROMIUM and BDTALLY_FIREFOX name the browsers when they are not on
// the PATH as chromium and firefox-esr.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const pagePath = resolve(process.env.BDTALLY_PAGE ?? join(root, "build-web", "bdtally.html"));
export const casesDir = join(root, "tests", "e2e", "cases");
export const sampleLog = join(root, "examples", "sample.LOG");
export const browserKind = process.env.BDTALLY_BROWSER ?? "chromium";
export const kLanguages = ["ja", "en"];
export const scratch = mkdtempSync(join(tmpdir(), "bdtally-page-"));
// How long a test waits for a state before it fails.
const kLongestWait = 300000;

function onPath(names) {
  for (const name of names) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error(`none of ${names.join(", ")} is on the PATH`);
}

// The browsers take the names of the files chosen in the locale's encoding:
// under the POSIX locale of a fresh shell, a name of Japanese characters could
// not be chosen at all.
const env = { ...process.env, LC_ALL: "C.UTF-8" };

// A wait is one command to the browser that lasts until its state comes:
// the browser is given as long to answer as a wait may take.
const kProtocolTimeout = kLongestWait + 60000;

let browser;
before(async () => {
  if (browserKind === "firefox") {
    browser = await puppeteer.launch({ browser: "firefox", headless: true, env,
      protocolTimeout: kProtocolTimeout,
      executablePath: process.env.BDTALLY_FIREFOX ?? onPath(["firefox-esr", "firefox"]),
      userDataDir: join(scratch, "firefox-profile") });
    return;
  }
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  // Chromium's sandbox refuses to start as root, as CI runs.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ headless: true, args, env, protocolTimeout: kProtocolTimeout,
    userDataDir: join(scratch, "chromium-profile"),
    executablePath: process.env.BDTALLY_CHROMIUM ?? onPath(["chromium", "chromium-browser", "google-chrome"]) });
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Installed in every page before its own scripts: holds, off until a test
// turns one on, that keep what the page asks for waiting until the test
// releases them, so that a run is caught where it cannot have ended, on any
// machine. "first-bytes" holds the page's reads of a file's first bytes, before
// a run has a worker; "reads" holds every message to a worker after its first
// two: a run's reader gets its files and the first ask, the run its request and
// the first slice, and then waits for the next. Workers started are counted,
// those the page ends are noted, and what the last of the board's runs told of
// itself as it ended is kept.
function installHolds() {
  const held = [];  // each a function that lets one go on, and gives its promise
  let holding = null;
  let workers = 0;
  let lastRun = null;
  const sent = new WeakMap();  // worker -> the messages posted to it
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function (...args) {
    if (holding !== "first-bytes") return arrayBuffer.apply(this, args);
    return new Promise((done) => held.push(() => {
      const read = arrayBuffer.apply(this, args);
      done(read);
      return read;
    }));
  };
  const firstPosted = new WeakMap();  // worker -> the first message posted to it
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (...args) {
    sent.set(this, (sent.get(this) ?? 0) + 1);
    if (!firstPosted.has(this)) firstPosted.set(this, args[0]);
    if (holding === "reads" && sent.get(this) > 2) held.push(() => post.apply(this, args));
    else post.apply(this, args);
  };
  const terminate = Worker.prototype.terminate;
  const ended = [];  // the first message posted to each worker the page ended
  Worker.prototype.terminate = function (...args) {
    ended.push(firstPosted.get(this) ?? null);
    return terminate.apply(this, args);
  };
  const PageWorker = Worker;
  const started = [];  // every worker the page started
  window.Worker = function Worker(...args) {
    workers += 1;
    const worker = new PageWorker(...args);
    started.push(worker);
    // What the last of the board's runs told of itself as it ended.
    worker.addEventListener("message", ({ data }) => {
      const first = firstPosted.get(worker);
      if (data?.kind === "done" && first?.request?.posterMonths === null) {
        const { memoryBefore, memoryAfter, seconds, reading } = data;
        lastRun = { memoryBefore, memoryAfter, seconds, reading };
      }
    });
    return worker;
  };
  window.Worker.prototype = PageWorker.prototype;
  window.testHolds = {
    hold(what) {
      holding = what;
    },
    get held() {
      return held.length;
    },
    get workers() {
      return workers;
    },
    // The core's memory once the last of the board's runs was ready and at its
    // end, its seconds, and how it read ("ahead" or "in turn").
    get lastRun() {
      return lastRun;
    },
    // The workers the page ended from outside, each as "run" (it was given a
    // request first) or "reader" (it was given files alone).
    get ended() {
      return ended.map((first) => (first && "request" in first ? "run" : "reader"));
    },
    // The last run's worker fails as a worker fails, with an error of
    // `message` uncaught in it.
    failRun(message) {
      const run = started.findLast((worker) => firstPosted.get(worker) && "request" in firstPosted.get(worker));
      run.dispatchEvent(new ErrorEvent("error", { message, cancelable: true }));
    },
    // Holds nothing more and lets all that was held go on; settles once that
    // has, and a task later, when all that followed from it in microtasks has.
    async release() {
      holding = null;
      await Promise.allSettled(held.splice(0).map((go) => go()));
      await new Promise((done) => setTimeout(done, 0));
    },
  };
}

/// A page in `language` (the browser's first preference), at `width` CSS px,
/// with every console message, uncaught error and request of its own kept, to
/// be checked by `clean`; without WebAssembly's promise integration, as older
/// browsers have it, when `promiseIntegration` is false; as on a phone, whose
/// only pointer is a finger, when `finePointer` is false.
export async function openPage({ language = "en", width = 1280, height = 900,
  url = pathToFileURL(pagePath).href, promiseIntegration = true, finePointer = true } = {}) {
  const page = await browser.newPage();
  // A wait for a state is cut short only where the state will never come: a
  // loaded machine may take minutes to reach it.
  page.setDefaultTimeout(kLongestWait);
  // A wait that fails for another reason says which: puppeteer keeps it as
  // the error's cause, which the test runner does not show.
  const waitForFunction = page.waitForFunction.bind(page);
  page.waitForFunction = async (...args) => {
    try {
      return await waitForFunction(...args);
    } catch (error) {
      if (error.cause) error.message += ` (${error.cause.stack ?? error.cause})`;
      throw error;
    }
  };
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument((preferred, integration, fine) => {
    Object.defineProperty(navigator, "languages", { get: () => [preferred] });
    if (!integration) delete WebAssembly.Suspending;
    if (!fine) {
      const matchMedia = window.matchMedia.bind(window);
      const pointers = { fine: false, coarse: true };
      window.matchMedia = (query) => {
        const pointer = /pointer:\s*(fine|coarse)/.exec(query);
        return pointer ? { matches: pointers[pointer[1]], media: query } : matchMedia(query);
      };
    }
  }, language === "ja" ? "ja-JP" : "en-GB", promiseIntegration, finePointer);
  await page.evaluateOnNewDocument(installHolds);
  const problems = [];
  page.on("console", (message) => problems.push(`console ${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
  page.on("request", (request) => {
    const address = request.url();
    if (address !== url && !/^(blob|data):/.test(address)) problems.push(`request: ${address}`);
  });
  await page.goto(url);
  assert.equal(await page.evaluate(() => document.documentElement.lang), language);
  return { page, clean: () => assert.deepEqual(problems, [], "the page used the console or the network") };
}

export const kEnded = ["done", "nothing", "failed", "stopped"];

export async function endOfRun(page, timeout = kLongestWait) {
  await page.waitForFunction((ended) => ended.includes(document.body.dataset.state), { timeout, polling: 50 },
    kEnded);
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    status: document.getElementById("status").textContent,
    notes: [...document.querySelectorAll("#notes li")].map((li) => ({ kind: li.dataset.kind, text: li.textContent })),
  }));
}

/// Turns on the hold `what` ("first-bytes" or "reads", see installHolds).
export async function hold(page, what) {
  await page.evaluate((what) => window.testHolds.hold(what), what);
}

/// Waits until the page waits for something held.
export async function somethingHeld(page) {
  await page.waitForFunction(() => window.testHolds.held > 0, { polling: 50 });
}

/// Lets all that was held go on, and holds nothing more.
export async function release(page) {
  await page.evaluate(() => window.testHolds.release());
}

/// How many workers the page has started.
export async function workersStarted(page) {
  return page.evaluate(() => window.testHolds.workers);
}

/// Marks the run shown as old, so that it is not taken for the next one.
export async function expectRun(page) {
  await page.evaluate(() => { document.body.dataset.state = "choosing"; });
}

export async function choose(page, ...paths) {
  await expectRun(page);
  await (await page.$("#files")).uploadFile(...paths);
  return endOfRun(page);
}

/// Files dropped on the page's drop zone, made in the page from their bytes;
/// `then` runs in the same task as the drop.
export async function dropFiles(page, files, { wait = true, then = "" } = {}) {
  await expectRun(page);
  await page.evaluate((files, then) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of files) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], name));
    }
    const zone = document.getElementById("drop");
    for (const type of ["dragenter", "dragover", "drop"]) {
      zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
    if (then) document.querySelector(then).click();
  }, files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString("base64") })), then);
  return wait ? endOfRun(page) : null;
}

/// The bytes behind a link's href or a button's saved picture.
export async function downloaded(page, selector) {
  const base64 = await page.$eval(selector, async (element) => {
    const blob = await (await fetch(element.href || element.dataset.href)).blob();
    return new Promise((done) => {
      const reader = new FileReader();
      reader.onload = () => done(reader.result.slice(reader.result.indexOf(",") + 1));
      reader.readAsDataURL(blob);
    });
  });
  return Buffer.from(base64, "base64");
}

/// Waits until the browser has saved `file` in `folder`.
export async function inFolder(folder, file) {
  const given = performance.now() + kLongestWait;
  while (!readdirSync(folder).includes(file)) {
    assert.ok(performance.now() < given, `not saved: ${file}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

/// The page's own text of `key` in the page's language, from its table.
export async function pageText(page, key) {
  return page.evaluate((key) => document.querySelector(`[data-text="${key}"]`)?.textContent, key);
}

/// A file in the scratch folder.
export function scratchFile(name, bytes) {
  const path = join(scratch, name);
  writeFileSync(path, bytes);
  return path;
}

/// A made-up log from tools/make_log.py.
export function madeLog(name, ...options) {
  const path = join(scratch, name);
  execFileSync("python3", [join(root, "tools", "make_log.py"), ...options, path]);
  return path;
}

/// A log of header blocks, each { id, hn, date: "YY/MM/DD hh:mm:ss", reply },
/// numbered from 1 (or from `number` where a block gives one); an ID or a
/// handle name as bytes (a Buffer) or as text in Shift_JIS (ASCII and
/// half-width katakana, or given as bytes); a block's `subject`, where it gives
/// one, is the whole of its subject line after "Subj:".
export function logOf(blocks) {
  const parts = [];
  blocks.forEach(({ id, hn = "", date, reply = false, number, subject }, i) => {
    const bytes = (text) => (Buffer.isBuffer(text) ? text : Buffer.from(text, "latin1"));
    parts.push(Buffer.from(`Message  #${String(number ?? i + 1).padStart(5)}  From:  `, "latin1"), bytes(id),
      Buffer.from(" ", "latin1"), bytes(hn), Buffer.from(`\r\nTime: ${date}\r\nSubj:`, "latin1"),
      subject === undefined ? Buffer.from(` ${reply ? "Re: " : ""}topic`, "latin1") : bytes(subject),
      Buffer.from("\r\n\r\nbody\r\n", "latin1"));
  });
  return Buffer.concat(parts);
}

/// The header blocks of a well-formed log, read plainly: the bytes of each
/// block up to the next, with its ID and handle name (bytes), date, hour and
/// whether its subject marks a reply.
export function blocksOf(path) {
  const bytes = Buffer.isBuffer(path) ? path : readFileSync(path);
  const data = bytes.subarray(0, bytes.indexOf(0x1a) < 0 ? bytes.length : bytes.indexOf(0x1a));
  const text = data.toString("latin1");
  const starts = [];
  for (let at = text.indexOf("Message  #"); at >= 0; at = text.indexOf("\nMessage  #", at + 1)) {
    starts.push(text[at] === "\n" ? at + 1 : at);
  }
  return starts.map((start, i) => {
    const end = i + 1 < starts.length ? starts[i + 1] : data.length;
    const lines = text.slice(start, end).split("\r\n");
    const yy = Number(lines[1].slice(6, 8));
    const idEnd = lines[0].indexOf(" ", 24) < 0 ? lines[0].length : lines[0].indexOf(" ", 24);
    return {
      bytes: data.subarray(start, end),
      id: data.subarray(start + 24, start + idEnd),
      hn: data.subarray(start + idEnd, start + lines[0].length),
      reply: lines[2].slice(6).startsWith("Re:"),
      subjectLine: Buffer.from(lines[2], "latin1"),
      year: yy <= 50 ? 2000 + yy : 1900 + yy,
      month: Number(lines[1].slice(9, 11)),
      day: Number(lines[1].slice(12, 14)),
      hour: Number(lines[1].slice(15, 17)),
    };
  });
}

const kShiftJis = new TextDecoder("shift_jis");
const kWeekdayNames = { en: ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"], ja: [..."日月火水木金土"] };

/// A date as the page shows it in `language`: "1998-05-11 (Mon)", or
/// "1998年5月11日（月）", as months are "1998年5月".
export function shownDate({ year, month, day }, language) {
  const weekday = kWeekdayNames[language][new Date(Date.UTC(year, month - 1, day)).getUTCDay()];
  if (language === "ja") return `${year}年${month}月${day}日（${weekday}）`;
  const two = (n) => String(n).padStart(2, "0");
  return `${year}-${two(month)}-${two(day)} (${weekday})`;
}

/// Each poster of `blocks` (see blocksOf), counted plainly, by the bytes of
/// their ID in the order they first appear: { id, hn (decoded, as first
/// seen), posts, replies, first (the earliest date), months (a Map from
/// "YYYY-MM" to messages) }.
export function postersOf(blocks) {
  const posters = new Map();
  for (const block of blocks) {
    const key = block.id.toString("latin1");
    if (!posters.has(key)) {
      posters.set(key, { id: kShiftJis.decode(block.id), hn: kShiftJis.decode(block.hn), posts: 0, replies: 0,
        first: null, months: new Map() });
    }
    const poster = posters.get(key);
    poster.posts += 1;
    if (block.reply) poster.replies += 1;
    const date = { year: block.year, month: block.month, day: block.day };
    const value = (d) => d.year * 10000 + d.month * 100 + d.day;
    if (!poster.first || value(date) < value(poster.first)) poster.first = date;
    const month = `${block.year}-${String(block.month).padStart(2, "0")}`;
    poster.months.set(month, (poster.months.get(month) ?? 0) + 1);
  }
  return posters;
}

/// The topics of `blocks` (see blocksOf), counted plainly from each subject
/// line's bytes: read as a list of characters (a byte 81-9F or E0-FC and a
/// trail byte 40-7E or 80-FC after it are one), the blanks (20, 09, 81 40)
/// and reply marks (R, e, ^ and digits or not, : or >, each letter of either
/// case and width, : and > of either width) taken off its front, the blanks
/// off its back. Gives { topics, withoutSubject }: each topic { key (the
/// subject's bytes as latin1), subject (Buffer), messages, replies, posters
/// (a Set of ID keys), opener (the ID key of its first message without a mark,
/// or null), first, last } in order of first appearance.
export function topicsOf(blocks) {
  const lead = (b) => (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
  const trail = (b) => (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc);
  const of = (...texts) => new Set(texts.map((t) => Buffer.from(t, "latin1").toString("latin1")));
  const blanks = of(" ", "\t", "\x81\x40");
  const rs = of("R", "r", "\x82\x71", "\x82\x92");
  const es = of("E", "e", "\x82\x64", "\x82\x85");
  const ends = of(":", ">", "\x81\x46", "\x81\x84");
  const topics = new Map();
  let withoutSubject = 0;
  const value = (d) => d.year * 10000 + d.month * 100 + d.day;
  for (const block of blocks) {
    const line = block.subjectLine;
    const chars = [];
    for (let i = 5; i < line.length;) {
      const size = lead(line[i]) && i + 1 < line.length && trail(line[i + 1]) ? 2 : 1;
      chars.push(line.subarray(i, i + size).toString("latin1"));
      i += size;
    }
    let at = 0;
    let reply = false;
    for (;;) {
      while (blanks.has(chars[at])) at += 1;
      let i = at;
      if (!rs.has(chars[i]) || !es.has(chars[i + 1])) break;
      i += 2;
      if (chars[i] === "^") {
        const digits = ++i;
        while (/^[0-9]$/.test(chars[i] ?? "")) i += 1;
        if (i === digits) break;
      }
      if (!ends.has(chars[i])) break;
      at = i + 1;
      reply = true;
    }
    let end = chars.length;
    while (end > at && blanks.has(chars[end - 1])) end -= 1;
    const key = chars.slice(at, end).join("");
    if (key === "") {
      withoutSubject += 1;
      continue;
    }
    if (!topics.has(key)) {
      topics.set(key, { key, subject: Buffer.from(key, "latin1"), messages: 0, replies: 0, posters: new Set(),
        opener: null, first: null, last: null });
    }
    const topic = topics.get(key);
    const id = block.id.toString("latin1");
    const date = { year: block.year, month: block.month, day: block.day };
    topic.messages += 1;
    if (reply) topic.replies += 1;
    else if (topic.opener === null) topic.opener = id;
    topic.posters.add(id);
    if (!topic.first || value(date) < value(topic.first)) topic.first = date;
    if (!topic.last || value(date) > value(topic.last)) topic.last = date;
  }
  return { topics: [...topics.values()], withoutSubject };
}

/// Each poster's topics opened and the replies those drew, by ID key.
export function openersOf(topics) {
  const openers = new Map();
  for (const topic of topics) {
    if (topic.opener === null) continue;
    const o = openers.get(topic.opener) ?? { opened: 0, drawn: 0 };
    o.opened += 1;
    o.drawn += topic.replies;
    openers.set(topic.opener, o);
  }
  return openers;
}

/// Runs axe-core, pinned in the lock file, on the page: its violations.
export async function accessibility(page) {
  const source = readFileSync(join(root, "web", "node_modules", "axe-core", "axe.min.js"), "utf8");
  await page.evaluate(source);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
}

/// Waits until the chart in place `name` is drawn for the run shown, once it
/// has been scrolled into view as a reader would.
export async function chartDrawn(page, name) {
  await page.$eval(`#${name}`, (place) => place.scrollIntoView({ block: "center" }));
  await page.waitForFunction((name) => document.getElementById(name).dataset.drawn === "yes", { polling: 50 },
    name);
}

/// Types `text` into the field `selector` in place of what it holds, as a
/// reader would, one key at a time, then leaves it with the key `leave`
/// ("Enter" or "Tab"), or stays in it when `leave` is null.
export async function typeInto(page, selector, text, leave = "Enter") {
  await page.$eval(selector, (field) => {
    field.focus();
    field.select();
  });
  if (text === "") await page.keyboard.press("Backspace");
  else await page.keyboard.type(text);
  if (leave) await page.keyboard.press(leave);
}

/// Counts the runs the page starts from now on, in window.runsStarted.
export async function countRuns(page) {
  await page.evaluate(() => {
    window.runsStarted = 0;
    // Each record's new value is the next one's old value, the last one's the
    // value now.
    new MutationObserver((records) => {
      const values = [...records.slice(1).map((r) => r.oldValue), document.body.dataset.state];
      window.runsStarted += values.filter((value) => value === "running").length;
    }).observe(document.body, { attributeFilter: ["data-state"], attributeOldValue: true });
  });
}

/// The month a header block is dated in, from 0 for January 1951, or null for
/// a month field outside 1..12.
export function monthOfBlock(block) {
  return block.month >= 1 && block.month <= 12 ? (block.year - 1951) * 12 + block.month - 1 : null;
}

/// A CSV's records: cells quoted or not, quotes doubled, records ended by CR
/// LF, after a byte-order mark.
export function csvRecords(bytes) {
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], "a byte-order mark");
  const text = new TextDecoder("utf-8", { fatal: true }).decode(bytes.subarray(3));
  const records = [];
  let record = [];
  let cell = "";
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted && c === "\"" && text[i + 1] === "\"") {
      cell += "\"";
      i += 1;
    } else if (c === "\"") {
      quoted = !quoted;
    } else if (!quoted && c === ",") {
      record.push(cell);
      cell = "";
    } else if (!quoted && c === "\r" && text[i + 1] === "\n") {
      records.push([...record, cell]);
      record = [];
      cell = "";
      i += 1;
    } else {
      cell += c;
    }
  }
  assert.equal(record.length + cell.length, 0, "the last record ends with CR LF");
  return records;
}

/// Types the months `from` and `to` of a period, both, then Enter in the
/// second, and waits for the period's run to be done.
export async function periodRun(page, from, to) {
  await expectRun(page);
  await page.evaluate((from, to) => {
    document.getElementById("from").value = from;
    document.getElementById("to").value = to;
    document.getElementById("to").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  }, from, to);
  assert.equal((await endOfRun(page)).state, "done");
}
