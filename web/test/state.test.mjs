// What a run that does not end as asked leaves on the page: a period's run
// stopped, failed, or over files changed since they were chosen keeps what was
// shown and says what it is; and the language switched while a month field
// says its value is no month says it again in the other language.
import assert from "node:assert/strict";
import { appendFileSync, readFileSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { test } from "node:test";
import { browserKind, choose, endOfRun, expectRun, hold, madeLog, openPage, release, scratchFile, somethingHeld,
  typeInto } from "./helpers.mjs";

// A log from November 2000 to the summer of 2001, of more than one slice, so
// that a hold on reads keeps its run from ending.
const kLongLog = ["--messages", "20000", "--posters", "50", "--start", "2000-11-01", "--per-day", "70", "--seed", "31"];

// What the page shows of the log: enough to tell one run's results from another's.
async function shown(page) {
  return page.evaluate(() => ({
    hidden: document.getElementById("results").hidden,
    messages: document.querySelector("#glance-figures [data-figure=messages] dd")?.textContent,
    posters: document.querySelectorAll("#posters tbody tr").length,
    report: document.getElementById("report").textContent,
    period: document.getElementById("period-box").dataset.period,
    line: document.getElementById("period-shown").textContent,
    from: document.getElementById("from").value,
    busy: document.getElementById("results").getAttribute("aria-busy"),
  }));
}

test(`${browserKind}: a period's run stopped or failed leaves the results shown, and says which they are`,
  async () => {
    const log = madeLog("kept.LOG", ...kLongLog);
    const { page, clean } = await openPage();
    assert.equal((await choose(page, log)).state, "done");
    const whole = await shown(page);
    assert.equal(whole.line, "Shown: the whole log.");
    // One period shown, then each way that a run of the next one ends early.
    await expectRun(page);
    await typeInto(page, "#from", "2001-01");
    assert.equal((await endOfRun(page)).state, "done");
    const january = await shown(page);
    assert.notEqual(january.messages, whole.messages);
    assert.match(january.line, /^Shown: only the messages dated 2001-01 to 2001-\d\d\.$/);
    const ends = [
      ["stopped", () => page.click("#stop"), /^Stopped after [\d,]+ messages?; what is shown is as it was before\.$/],
      ["failed", () => page.evaluate(() => window.testHolds.failRun("a planted failure")),
        /^The run failed, and what is shown is as it was before: a planted failure$/],
    ];
    for (const [how, end, says] of ends) {
      await hold(page, "reads");
      await expectRun(page);
      await typeInto(page, "#from", "2001-03");
      await somethingHeld(page);
      await end();
      const run = await endOfRun(page);
      assert.deepEqual([run.state, says.test(run.status)], [how, true], run.status);
      assert.deepEqual(await shown(page), january, how);
      await release(page);
    }
    clean();
    await page.close();
  });

// A file appended to, cut short, rewritten in the same size or deleted after it
// was chosen, then a period chosen: the page says so and keeps what it shows.
// Firefox gives a file appended to as it was chosen, its first bytes, and one
// rewritten in the same size as it is now, with no sign of either.
test(`${browserKind}: another period of files changed since they were chosen is not counted from them`,
  async () => {
    const made = readFileSync(madeLog("made-changing.LOG", "--messages", "400", "--posters", "12", "--start",
      "2000-11-01", "--per-day", "10", "--seed", "5"));
    const changes = [
      ["appended", (path) => appendFileSync(path, made.subarray(0, 200))],
      ["shrank", (path) => truncateSync(path, Math.floor(made.length / 2))],
      ["rewritten", (path) => writeFileSync(path, Buffer.from(made.toString("latin1").replace("Message  #",
        "Massage  #"), "latin1"))],
      ["deleted", (path) => rmSync(path)],
    ].filter(([how]) => browserKind !== "firefox" || how === "shrank" || how === "deleted");
    const { page, clean } = await openPage();
    const results = [];
    for (const [how, change] of changes) {
      const path = scratchFile(`${how}.LOG`, made);
      assert.equal((await choose(page, path)).state, "done", how);
      const before = await shown(page);
      change(path);
      await expectRun(page);
      await typeInto(page, "#from", "2000-12");
      const run = await endOfRun(page);
      const now = await shown(page);
      results.push({ how, state: run.status, notes: run.notes.filter((n) => /Error/.test(n.text)),
        kept: JSON.stringify(now) === JSON.stringify(before) || now });
    }
    const changed = "A file has changed or is gone since it was chosen: choose the files again. What is shown is " +
      "as it was before.";
    assert.deepEqual(results, changes.map(([how]) => ({ how, state: changed, notes: [], kept: true })));
    clean();
    await page.close();
  });

test(`${browserKind}: a month field's error is said again in the language switched to`, async () => {
  const log = madeLog("switched.LOG", "--messages", "300", "--posters", "10", "--start", "2000-11-01", "--seed", "3");
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  await typeInto(page, "#from", "garbage");
  const said = () => page.evaluate(() => ({ lang: document.documentElement.lang,
    error: document.getElementById("from-error").textContent, language: document.getElementById("language").lang,
    field: document.getElementById("from").value }));
  const english = { lang: "en", language: "ja", field: "garbage",
    error: "“garbage” is not a month: type it as 2001-03, 97/05, May 1997, 1997 May, 平成9年5月, H9.5 or 令和元年." };
  assert.deepEqual(await said(), english);
  await page.click("#language");
  assert.deepEqual(await said(), { lang: "ja", language: "en", field: "garbage",
    error: "「garbage」は月として読めません。2001-03、2001年3月、97/05、平成9年5月、H9.5、令和元年、May 1997 のように入力してください。" });
  await page.click("#language");
  assert.deepEqual(await said(), english);
  clean();
  await page.close();
});
