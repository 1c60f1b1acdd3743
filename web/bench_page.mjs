// Times the page from the moment a log is chosen to the report, in headless
// chromium, against the command-line tool on the same warm log, alternated:
//   node web/bench_page.mjs [build-web/bdtally.html] [bench/data/big.LOG] [build/bdtally]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [page = "build-web/bdtally.html", log = "bench/data/big.LOG", tool = "build/bdtally"] =
  process.argv.slice(2);
const runs = 7;
const profile = mkdtempSync(join(tmpdir(), "bdtally-bench-"));
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const chromium = process.env.BDTALLY_CHROMIUM ??
  execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
const tab = await browser.newPage();
await tab.goto(pathToFileURL(resolve(page)).href);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pageMs = [];
const workerMs = [];
const toolMs = [];
for (let i = 0; i < runs; ++i) {
  let started = performance.now();
  execFileSync(resolve(tool), [log], { stdio: "ignore" });
  toolMs.push(performance.now() - started);
  await tab.evaluate(() => { document.body.dataset.state = "choosing"; });
  const input = await tab.$("#files");
  started = performance.now();
  await input.uploadFile(resolve(log));
  await tab.waitForFunction(() => ["done", "failed"].includes(document.body.dataset.state), { timeout: 120000 });
  pageMs.push(performance.now() - started);
  workerMs.push(1000 * Number((await tab.$eval("#status", (s) => s.textContent)).match(/read in ([\d.]+) s/)[1]));
}
await browser.close();
rmSync(profile, { recursive: true, force: true });
const [p, w, t] = [median(pageMs), median(workerMs), median(toolMs)];
console.log(`medians of ${runs}: page from choice to report ${p.toFixed(0)} ms (the run in its worker ` +
  `${w.toFixed(0)} ms), the tool ${t.toFixed(0)} ms; page ÷ tool ${(p / t).toFixed(2)}`);
