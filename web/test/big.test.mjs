// A log of more than 1 GB streams through the page in the core's fixed memory,
// with progress to its end, Stop stops it at once, and a log cut short while it
// is read is not taken for whole. The run is held after its first slice where
// it must not end before the test has stopped it or cut its log.
import assert from "node:assert/strict";
import { closeSync, openSync, readFileSync, rmSync, truncateSync, writeSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { browserKind, choose, endOfRun, expectRun, hold, openPage, release, sampleLog, scratch,
  somethingHeld } from "./helpers.mjs";

const kMostCoreBytes = 32 << 20;

// The sample's messages over and over.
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

test(`${browserKind}: a log of 1 GB streams through in fixed memory, with progress to its end, Stop stops, and a cut is told`,
  async () => {
    const { page, clean } = await openPage();
    assert.equal((await choose(page, sampleLog)).state, "done");
    const memory = () => page.evaluate(() => [window.testHolds.lastRun.memoryBefore,
      window.testHolds.lastRun.memoryAfter]);
    const small = await memory();
    const big = bigLog();
    // Stop while it is read.
    await hold(page, "reads");
    await expectRun(page);
    await (await page.$("#files")).uploadFile(big.path);
    await somethingHeld(page);
    // Stop stays where it is aimed at in its row however the count beside it
    // grows (the row itself moves with the page's scroll bar).
    const stopPlace = () => page.$eval("#stop", (b) => {
      const [at, row] = [b.getBoundingClientRect(), b.parentElement.getBoundingClientRect()];
      return [at.left - row.left, at.top - row.top, at.width];
    });
    const aimedAt = await stopPlace();
    await page.click("#stop");
    const stopped = await endOfRun(page);
    assert.equal(stopped.state, "stopped");
    assert.match(stopped.status, /^Stopped after [\d,]+ messages/);
    await release(page);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "stopped");
    // Then the whole run, the bar at its end. Every value the bar is given is
    // kept as it is given.
    await page.evaluate(() => {
      const bar = document.getElementById("progress");
      window.progressValues = [];
      new MutationObserver(() => window.progressValues.push(bar.value)).observe(bar, { attributeFilter: ["value"] });
    });
    await expectRun(page);
    await (await page.$("#files")).uploadFile(big.path);
    const run = await endOfRun(page);
    assert.equal(run.state, "done", run.status);
    const [values, max] = await page.$eval("#progress", (p) => [window.progressValues, p.max]);
    assert.ok(values.some((value) => value > 0 && value < max), `the progress bar moved: ${values}`);
    assert.deepEqual(values, [...values].sort((a, b) => a - b), "the progress bar only went on");
    assert.equal(values.at(-1), max);
    assert.equal(await page.$eval("#count", (c) => c.textContent), `${big.messages.toLocaleString("en")} messages`);
    assert.deepEqual(await stopPlace(), aimedAt);
    const after = await memory();
    assert.deepEqual(after, small, "the core's memory is the same for 1 GB as for the sample");
    assert.equal(after[0], after[1]);
    assert.ok(after[1] <= kMostCoreBytes, `the core took ${after[1]} bytes`);
    // A file cut short while it is read is not read to its end, and the page
    // says so instead of counting what there was as the whole.
    await hold(page, "reads");
    await expectRun(page);
    await (await page.$("#files")).uploadFile(big.path);
    await somethingHeld(page);
    truncateSync(big.path, 1 << 20);
    await release(page);
    const cut = await endOfRun(page);
    assert.equal(cut.state, "failed", cut.status);
    assert.ok(cut.notes.some((note) => note.kind === "unreadable"), JSON.stringify(cut.notes));
    rmSync(big.path);
    clean();
    await page.close();
  });
