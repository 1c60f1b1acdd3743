// Times the page from the moment a log is chosen to the report, against the
// browser merely reading the same file in a worker (16 MiB slices with
// FileReaderSync, each copied into a WebAssembly memory, as the page's run
// reads it), against the command-line tool on the same warm log, and against an
// earlier page when one is given, all alternated in one run, in headless
// chromium or firefox-esr:
//   node web/tools/bench_page.mjs [build-web/bdtally.html] [bench/data/big.LOG] [build/bdtally]
//        [--against OLD.html] [--browser chromium|firefox] [--runs 7]
// The page is timed twice: as the browser runs it, and without WebAssembly's
// promise integration, when the run reads each slice itself in turn. With
// --memory, it instead runs each page once in a browser of its own and gives the
// peak resident memory of the process that showed it (Linux).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const option = (name, otherwise) => (args.includes(name) ? args.splice(args.indexOf(name), 2)[1] : otherwise);
const against = option("--against", null);
const browserKind = option("--browser", "chromium");
const memory = args.includes("--memory") ? args.splice(args.indexOf("--memory"), 1) : null;
const runs = Number(option("--runs", "7"));
const [page = "build-web/bdtally.html", log = "bench/data/big.LOG", tool = "build/bdtally"] = args;
const profile = mkdtempSync(join(tmpdir(), "bdtally-bench-"));
const onPath = (name) => execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
function launch() {
  if (browserKind === "firefox") {
    return puppeteer.launch({ browser: "firefox", headless: true,
      executablePath: process.env.BDTALLY_FIREFOX ?? onPath("firefox-esr"), userDataDir: profile });
  }
  const flags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  return puppeteer.launch({ executablePath: process.env.BDTALLY_CHROMIUM ?? onPath("chromium"),
    headless: true, args: flags, userDataDir: profile });
}
let browser = await launch();

// A tab of the page at `path`; without WebAssembly's promise integration, as
// older browsers have it, when `inTurn`: then the run reads every slice itself.
async function openTab(path, { inTurn = false } = {}) {
  const tab = await browser.newPage();
  if (inTurn) await tab.evaluateOnNewDocument(() => { delete WebAssembly.Suspending; });
  // The seconds the last run took in its worker, as the run tells them.
  await tab.evaluateOnNewDocument(() => {
    const PageWorker = Worker;
    window.Worker = function Worker(...args) {
      const worker = new PageWorker(...args);
      worker.addEventListener("message", ({ data }) => {
        if (data?.kind === "done") window.runSeconds = data.seconds;
      });
      return worker;
    };
    window.Worker.prototype = PageWorker.prototype;
  });
  await tab.goto(pathToFileURL(resolve(path)).href);
  return tab;
}

// The milliseconds from choosing the log in the tab's file field `field` to
// the moment the page's body says `key`: `ended`, having said "choosing".
async function timeChoice(tab, field, key, ended) {
  // A tab behind the others has its timers held back (to a second, in
  // Firefox), and with them the waits that see its end: each is timed in front.
  await tab.bringToFront();
  await tab.evaluate((key) => { document.body.dataset[key] = "choosing"; }, key);
  const input = await tab.$(field);
  const started = performance.now();
  await input.uploadFile(resolve(log));
  await tab.waitForFunction((key, ended) => ended.includes(document.body.dataset[key]),
    { timeout: 300000, polling: 5 }, key, ended);
  return performance.now() - started;
}

// The page from the choice of the log to the report, and the run in its worker.
async function timePage(tab) {
  const page = await timeChoice(tab, "#files", "state", ["done", "failed"]);
  const worker = await tab.evaluate(() => window.runSeconds * 1000);
  return { page, worker };
}

// The bare read, from the choice of the log to its last byte in a worker's
// WebAssembly memory, in a tab of the page (whose policy lets it start workers
// from blobs) with a file field of its own.
async function openBareRead() {
  const tab = await openTab(page);
  await tab.evaluate(() => {
    const source = `onmessage = ({ data: file }) => {
      const reader = new FileReaderSync();
      const into = new Uint8Array(new WebAssembly.Memory({ initial: 256 }).buffer);
      for (let at = 0; at < file.size; at += 16 << 20) {
        into.set(new Uint8Array(reader.readAsArrayBuffer(file.slice(at, Math.min(file.size, at + (16 << 20))))));
      }
      postMessage("read");
    };`;
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    const input = document.createElement("input");
    input.type = "file";
    input.id = "bare-read";
    input.onchange = () => {
      const worker = new Worker(url);
      worker.onmessage = () => {
        worker.terminate();
        document.body.dataset.bareRead = "read";
      };
      worker.postMessage(input.files[0]);
      input.value = "";  // so that choosing the same file again is a change
    };
    document.body.append(input);
  });
  return tab;
}

const timeBareRead = (tab) => timeChoice(tab, "#bare-read", "bareRead", ["read"]);

// The highest peak resident memory, in MiB, of the browser's processes that
// show pages: chromium's renderers, firefox's content processes.
function peakOfPages() {
  const children = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /s, "").split(" ")[1];
      children.set(pid, parent);
    } catch {
      // gone meanwhile
    }
  }
  const ours = new Set([String(browser.process().pid)]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of children) {
      if (ours.has(parent) && !ours.has(pid)) grew = ours.add(pid);
    }
  }
  let peak = 0;
  for (const pid of ours) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!/--type=renderer|-contentproc/.test(command)) continue;
      const kib = Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+)/)[1]);
      peak = Math.max(peak, kib / 1024);
    } catch {
      // gone meanwhile
    }
  }
  return peak;
}

if (memory) {
  const variants = [["page", page, {}], ["page reading in turn", page, { inTurn: true }]];
  if (against) variants.push(["earlier page", against, {}]);
  console.log(`${browserKind}: peak resident memory of the process showing the page, one run of ${log}`);
  for (const [name, path, how] of variants) {
    await browser.close();
    browser = await launch();
    const { page: ms } = await timePage(await openTab(path, how));
    console.log(`  ${name}: ${peakOfPages().toFixed(0)} MiB (${ms.toFixed(0)} ms)`);
  }
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
  process.exit(0);
}

const pages = [{ name: "page", tab: await openTab(page), pageMs: [], workerMs: [] },
  { name: "page reading in turn", tab: await openTab(page, { inTurn: true }), pageMs: [], workerMs: [] }];
if (against) pages.push({ name: "earlier page", tab: await openTab(against), pageMs: [], workerMs: [] });
const bareTab = await openBareRead();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const toolMs = [];
const bareMs = [];
for (let i = 0; i < runs; ++i) {
  let started = performance.now();
  execFileSync(resolve(tool), [log], { stdio: "ignore" });
  toolMs.push(performance.now() - started);
  bareMs.push(await timeBareRead(bareTab));
  for (const p of i % 2 === 0 ? pages : [...pages].reverse()) {
    const { page: pageMs, worker } = await timePage(p.tab);
    p.pageMs.push(pageMs);
    p.workerMs.push(worker);
  }
}
await browser.close();
rmSync(profile, { recursive: true, force: true });
const [t, bare] = [median(toolMs), median(bareMs)];
console.log(`${browserKind}, medians of ${runs}: the tool ${t.toFixed(0)} ms, the bare read ${bare.toFixed(0)} ms`);
for (const p of pages) {
  const [ms, w] = [median(p.pageMs), median(p.workerMs)];
  console.log(`  ${p.name}: from choice to report ${ms.toFixed(0)} ms (the run in its worker ${w.toFixed(0)} ms); ` +
    `÷ bare read ${(ms / bare).toFixed(2)}, ÷ tool ${(ms / t).toFixed(2)}`);
}
if (against) {
  console.log(`  page ÷ earlier page ${(median(pages[0].pageMs) / median(pages.at(-1).pageMs)).toFixed(3)}`);
}
