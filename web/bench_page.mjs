// Times the page from the moment a log is chosen to the report, in headless
// chromium, against the command-line tool on the same warm log, and against an
// earlier page when one is given, all alternated in one run:
//   node web/bench_page.mjs [build-web/bdtally.html] [bench/data/big.LOG] [build/bdtally] [--against OLD.html]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const against = args.includes("--against") ? args.splice(args.indexOf("--against"), 2)[1] : null;
const [page = "build-web/bdtally.html", log = "bench/data/big.LOG", tool = "build/bdtally"] = args;
const runs = 7;
const profile = mkdtempSync(join(tmpdir(), "bdtally-bench-"));
const flags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) flags.push("--no-sandbox");
const chromium = process.env.BDTALLY_CHROMIUM ??
  execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: flags, userDataDir: profile });

async function openTab(path) {
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(resolve(path)).href);
  return tab;
}

// The page from the choice of the log to the report, and the run in its worker.
async function timePage(tab) {
  await tab.evaluate(() => { document.body.dataset.state = "choosing"; });
  const input = await tab.$("#files");
  const started = performance.now();
  await input.uploadFile(resolve(log));
  await tab.waitForFunction(() => ["done", "failed"].includes(document.body.dataset.state),
    { timeout: 120000, polling: 5 });
  const page = performance.now() - started;
  const worker = await tab.evaluate(() => Number(document.body.dataset.runSeconds ??
    document.getElementById("status").textContent.match(/read in ([\d.]+) s/)[1]) * 1000);
  return { page, worker };
}

const pages = [{ name: "page", tab: await openTab(page), pageMs: [], workerMs: [] }];
if (against) pages.push({ name: "earlier page", tab: await openTab(against), pageMs: [], workerMs: [] });
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const toolMs = [];
for (let i = 0; i < runs; ++i) {
  let started = performance.now();
  execFileSync(resolve(tool), [log], { stdio: "ignore" });
  toolMs.push(performance.now() - started);
  for (const p of i % 2 === 0 ? pages : [...pages].reverse()) {
    const { page: pageMs, worker } = await timePage(p.tab);
    p.pageMs.push(pageMs);
    p.workerMs.push(worker);
  }
}
await browser.close();
rmSync(profile, { recursive: true, force: true });
const t = median(toolMs);
console.log(`medians of ${runs}, the tool ${t.toFixed(0)} ms:`);
for (const p of pages) {
  const [ms, w] = [median(p.pageMs), median(p.workerMs)];
  console.log(`  ${p.name}: from choice to report ${ms.toFixed(0)} ms (the run in its worker ${w.toFixed(0)} ms); ` +
    `÷ tool ${(ms / t).toFixed(2)}`);
}
if (against) {
  console.log(`  page ÷ earlier page ${(median(pages[0].pageMs) / median(pages[1].pageMs)).toFixed(3)}`);
}
