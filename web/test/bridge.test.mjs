// The bridge to the run's workers, alone on a page of its own with the built
// page's workers and core: a run ends in its result, or, once its AbortSignal
// is aborted, in a rejection with the signal's reason (an AbortError without
// one), whatever moment it is stopped at; and then it starts no worker and
// tells no progress. The core's worker, which may be waiting for its reader,
// is never ended from outside once stopped: it is told to stop and ends itself.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import { browserKind, openPage, pagePath, root, sampleLog, scratchFile } from "./helpers.mjs";

function bridgePage() {
  const built = readFileSync(pagePath, "utf8");
  const element = (id) => built.match(new RegExp(`<script [^>]*id="${id}">[^]*?</script>`))[0];
  const bridge = readFileSync(join(root, "web", "page", "bridge.js"), "utf8");
  return scratchFile("bridge.html", `<!DOCTYPE html>
<html lang="en"><meta charset="utf-8"><title>The bridge</title>
${element("run-worker")}
${element("reader-worker")}
${element("core")}
<script type="module">${bridge}
window.runCore = runCore;</script>
</html>
`);
}

test(`${browserKind}: a run stopped at any moment rejects with its signal's reason, and then does nothing`,
  async () => {
    const { page, clean } = await openPage({ url: pathToFileURL(bridgePage()).href });
    await page.waitForFunction(() => window.runCore);
    // The sample's messages, without the end mark that would end a log of them
    // over and over.
    const sample = readFileSync(sampleLog).subarray(0, readFileSync(sampleLog).indexOf(0x1a));
    // Each moment: when the run is stopped (never, before it starts, in the
    // same task as it starts, while it waits for a read held after its first
    // slice, once it has ended), with a reason or none, and how it ends.
    const moments = [
      { when: "never", ends: "done" },
      { when: "before", reason: true, ends: "the reason" },
      { when: "at once", reason: true, ends: "the reason" },
      { when: "at once", reason: false, ends: "AbortError" },
      { when: "while held", reason: true, ends: "the reason" },
      { when: "while held", reason: false, ends: "AbortError" },
      { when: "after", reason: true, ends: "done" },
    ];
    for (const moment of moments) {
      const got = await page.evaluate(async ({ when, reason }, base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        // More than one of the reader's slices, for the run held after its first.
        const file = new File(Array(when === "while held" ? 100 : 1).fill(bytes), "sample.LOG");
        const why = reason ? new Error("stopped here") : undefined;
        const controller = new AbortController();
        let progress = 0;
        const start = () => runCore([file], { period: null, posterMonths: null }, { signal: controller.signal,
          onProgress: () => { progress += 1; } });
        const workers = window.testHolds.workers;
        const endedBefore = window.testHolds.ended.length;
        let run;
        if (when === "before") {
          controller.abort(why);
          run = start();
        } else if (when === "at once") {
          run = start();
          controller.abort(why);
        } else if (when === "while held") {
          window.testHolds.hold("reads");
          run = start();
          while (window.testHolds.held === 0) await new Promise((done) => setTimeout(done, 20));
          controller.abort(why);
        } else {
          run = start();
        }
        const ended = await run.then((result) => ({ kind: result.kind, record: Boolean(result.record) }),
          (error) => ({ rejected: error === why ? "the reason" : error.name }));
        if (when === "after") controller.abort(why);
        const toldThen = progress;
        const workersThen = window.testHolds.workers;
        await window.testHolds.release();
        return { ended, workers: workersThen - workers, later: [progress - toldThen, window.testHolds.workers -
          workersThen], endedFromOutside: window.testHolds.ended.slice(endedBefore).sort() };
      }, moment, Buffer.from(sample).toString("base64"));
      const name = `${moment.when}, ${moment.reason ? "a reason" : "no reason"}`;
      if (moment.ends === "done") assert.deepEqual(got.ended, { kind: "done", record: true }, name);
      else assert.deepEqual(got.ended, { rejected: moment.ends }, name);
      // A worker for the run and one for its reader, or none when stopped first.
      assert.equal(got.workers, moment.when === "before" || moment.when === "at once" ? 0 : 2, name);
      assert.deepEqual(got.later, [0, 0], `${name}: progress or a worker after the end`);
      // A run that ended is ended with its reader; a stopped one only has its
      // reader ended.
      assert.deepEqual(got.endedFromOutside, got.workers === 0 ? [] : moment.ends === "done" ? ["reader", "run"]
        : ["reader"], name);
    }
    clean();
    await page.close();
  });
