// The period: a month however it is typed, a run once a value is left and
// never per keystroke, a value that is no month said beside its field, months
// outside the core's hundred years said and not taken, messages in no
// month in no period, the ready periods, months chosen with a finger, and
// months read as each language writes them. Every count is a plain count of
// the log's header blocks.
import assert from "node:assert/strict";
import { test } from "node:test";
import { accessibility, blocksOf, browserKind, chartDrawn, choose, countRuns, downloaded, endOfRun, expectRun, hold,
  kLanguages, logOf, madeLog, monthOfBlock, openPage, postersOf, release, scratchFile, somethingHeld, typeInto } from "./helpers.mjs";

const month = (year, m) => (year - 1951) * 12 + m - 1;

// The messages a period of months keeps, counted from the blocks.
const inPeriod = (blocks, first, last) => blocks.filter((b) => {
  const m = monthOfBlock(b);
  return m !== null && m >= first && m <= last;
}).length;

async function shown(page) {
  return page.evaluate(() => ({
    period: document.getElementById("period-box").dataset.period,
    messages: Number(document.querySelector("#glance-figures [data-figure=messages] dd").textContent.replace(/,/g, "")),
    from: document.getElementById("from").value,
    to: document.getElementById("to").value,
    text: document.getElementById("period-shown").textContent,
    runs: window.runsStarted,
  }));
}

// A log from November 2000 to the summer of 2001; and one of the same months
// of more than one slice, whose run a hold on reads keeps from ending.
const kLog = ["--messages", "3000", "--posters", "50", "--start", "2000-11-01", "--per-day", "10", "--seed", "31"];
const kLongLog = ["--messages", "20000", "--posters", "50", "--start", "2000-11-01", "--per-day", "70", "--seed", "31"];

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: a month is read however it is typed, and a run starts once it is left`,
    async () => {
      const log = madeLog(`typed-${language}.LOG`, ...kLog);
      const blocks = blocksOf(log);
      const last = Math.max(...blocks.map(monthOfBlock));
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, log)).state, "done");
      await countRuns(page);
      const march = month(2001, 3);
      const forms = [["2001-03", "Enter"], ["2001/03", "Tab"], ["2001/3", "Enter"], ["2001年3月", "Tab"],
        ["２００１年３月", "Enter"], ["２００１／０３", "Tab"], ["２００１－３", "Enter"], ["2001.3", "Enter"],
        ["200103", "Tab"], [" 2001 年 03 月 ", "Enter"], ["01/03", "Enter"], ["01年3月", "Tab"],
        ["平成13年3月", "Enter"], ["H13.3", "Tab"], ["h13/3", "Enter"], ["Ｈ１３．３", "Tab"], ["Mar 2001", "Enter"],
        ["2001 MARCH", "Tab"]];
      let runs = 0;
      for (const [typed, leave] of forms) {
        if (runs > 0) {
          await expectRun(page);
          await page.click("#whole-log");
          assert.equal((await endOfRun(page)).state, "done", typed);
          runs += 1;
        }
        await typeInto(page, "#from", typed, null);
        // Typing is not choosing: no run, and the field holds what was typed.
        assert.deepEqual([(await shown(page)).runs, (await shown(page)).from], [runs, typed], typed);
        await expectRun(page);
        await page.keyboard.press(leave);
        assert.equal((await endOfRun(page)).state, "done", typed);
        runs += 1;
        const now = await shown(page);
        // The empty end is the log's last month.
        assert.equal(now.period, `${march}..${last}`, typed);
        assert.equal(now.runs, runs, `${typed}: one run`);
        assert.equal(now.messages, inPeriod(blocks, march, last), typed);
        assert.equal(now.from, language === "ja" ? "2001年3月" : "2001-03", typed);
      }
      // A year alone is its first month as a start, its last as an end.
      await expectRun(page);
      await typeInto(page, "#to", "2001");
      assert.equal((await endOfRun(page)).state, "done");
      assert.equal((await shown(page)).period, `${march}..${month(2001, 12)}`);
      // So is an era's year alone.
      await expectRun(page);
      await typeInto(page, "#from", "平成12年");
      assert.equal((await endOfRun(page)).state, "done");
      assert.equal((await shown(page)).period, `${month(2000, 1)}..${month(2001, 12)}`);
      assert.equal((await shown(page)).messages, inPeriod(blocks, month(2000, 1), month(2001, 12)));
      clean();
      await page.close();
    });

  test(`${browserKind}, ${language}: a value that is not a month is said beside its field and changes nothing`,
    async () => {
      const log = madeLog(`invalid-${language}.LOG`, ...kLog);
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, log)).state, "done");
      await expectRun(page);
      await typeInto(page, "#from", "2001-02");
      assert.equal((await endOfRun(page)).state, "done");
      await countRuns(page);
      const before = await shown(page);
      for (const typed of ["2001-13", "2001/0", "2001-00", "March", "20011", "2001-3-4", "01/13", "2001年13月", "平成32年",
        "平成31年5月", "May 01"]) {
        for (const leave of ["Enter", "Tab"]) {
          await typeInto(page, "#from", typed, leave);
          const error = await page.$eval("#from", (field) => ({
            invalid: field.getAttribute("aria-invalid"),
            said: document.getElementById("from-error").textContent,
            isolated: document.querySelector("#from-error bdi")?.textContent,
          }));
          assert.deepEqual(error, { invalid: "true", said: error.said, isolated: typed }, typed);
          assert.match(error.said, language === "ja" ? /は月として読めません/ : /is not a month/, typed);
          const now = await shown(page);
          assert.deepEqual([now.period, now.messages, now.runs, now.from], [before.period, before.messages, 0, typed],
            typed);
        }
      }
      // What follows is read again: the next month typed clears the note.
      await expectRun(page);
      await typeInto(page, "#from", "2001-04");
      assert.equal((await endOfRun(page)).state, "done");
      assert.deepEqual(await page.$eval("#from", (f) => [f.getAttribute("aria-invalid"),
        document.getElementById("from-error").textContent]), [null, ""]);
      assert.equal((await shown(page)).period.split("..")[0], String(month(2001, 4)));
      clean();
      await page.close();
    });
}

// A run ended while an end is being typed leaves what is typed as it is.
test(`${browserKind}: a run that ends while a field is typed in leaves the field as typed`, async () => {
  const log = madeLog("typing.LOG", ...kLongLog);
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  await hold(page, "reads");
  await expectRun(page);
  await typeInto(page, "#from", "2001-01");
  await somethingHeld(page);
  await typeInto(page, "#to", "2001/0", null);
  await release(page);
  assert.equal((await endOfRun(page)).state, "done");
  assert.deepEqual(await page.$eval("#to", (f) => [f.value, document.activeElement.id]), ["2001/0", "to"]);
  await expectRun(page);
  await page.keyboard.type("5");
  await page.keyboard.press("Enter");
  assert.equal((await endOfRun(page)).state, "done");
  assert.equal((await shown(page)).period, `${month(2001, 1)}..${month(2001, 5)}`);
  clean();
  await page.close();
});

// Only the months of 1951 to 2050 can be counted: one outside them is said
// where it is typed, changes nothing and is undone by Escape; the picker goes
// no further and says so; the window's own ends are months like any other.
test(`${browserKind}: a month outside 1951 to 2050 is said where it is typed or picked, and taken for none`,
  async () => {
    const log = madeLog("window.LOG", "--messages", "2000", "--posters", "30", "--start", "1997-03-10",
      "--per-day", "8", "--seed", "12");
    const blocks = blocksOf(log);
    const { page, clean } = await openPage();
    assert.equal((await choose(page, log)).state, "done");
    const whole = await downloaded(page, "#download-sjis");
    await countRuns(page);
    for (const [field, typed] of [["#from", "1900-01"], ["#to", "2060-12"], ["#from", "1950-12"], ["#to", "2051"],
      ["#from", "1942年1月"]]) {
      await typeInto(page, field, typed);
      assert.deepEqual(await page.$eval(field, (f) => [f.getAttribute("aria-invalid"),
        document.getElementById(`${f.id}-error`).textContent]),
      ["true", `“${typed}” is outside the months that can be counted (1951-01 to 2050-12).`], typed);
      assert.deepEqual([(await shown(page)).period, (await shown(page)).runs], ["", 0], typed);
      await page.keyboard.press("Escape");
      assert.deepEqual(await page.$eval(field, (f) => [f.value, f.getAttribute("aria-invalid"),
        document.getElementById(`${f.id}-error`).textContent]), ["", null, ""], typed);
    }
    await page.keyboard.press("Tab");
    assert.equal((await shown(page)).runs, 0);
    await expectRun(page);
    await typeInto(page, "#from", "1951-01");
    await endOfRun(page);
    await expectRun(page);
    await typeInto(page, "#to", "2050-12");
    assert.equal((await endOfRun(page)).state, "done");
    const now = await shown(page);
    assert.deepEqual([now.period, now.messages], [`${month(1951, 1)}..${month(2050, 12)}`, blocks.length]);
    assert.ok(whole.equals(await downloaded(page, "#download-sjis")));
    // The picker opens on the end's year, and turns no further than the window.
    const picker = () => page.evaluate(() => ({ year: document.getElementById("picker-year").textContent,
      previous: document.getElementById("picker-previous").disabled,
      next: document.getElementById("picker-next").disabled,
      says: document.getElementById("picker-window").textContent }));
    const says = "Months from 1951-01 to 2050-12 can be chosen.";
    await page.click("#from-pick");
    assert.deepEqual(await picker(), { year: "1951", previous: true, next: false, says });
    await page.click("#to-pick");
    assert.deepEqual(await picker(), { year: "2050", previous: false, next: true, says });
    await page.click("#picker-next");
    assert.equal((await picker()).year, "2050");
    clean();
    await page.close();
  });

// A full table and messages in no month together: the notes count the
// messages of posters who came after the table was full, whatever their dates
// for the whole log, and only those of the period's months for a period.
test(`${browserKind}: the notes of a full table count its late posters' messages, in no month too`, async () => {
  const blocks = Array.from({ length: 10000 }, (_, p) => ({ id: `P${p}`, hn: "x", date: "97/05/10 10:00:00" }));
  blocks.push({ id: "Q0", date: "97/05/11 10:00:00" }, { id: "Q1", date: "97/13/01 10:00:00" },
    { id: "Q0", date: "97/00/05 10:00:00" }, { id: "Q2", date: "97/06/01 10:00:00" },
    { id: "P0", date: "97/13/02 10:00:00" });
  const log = scratchFile("full-and-no-month.LOG", logOf(blocks));
  const { page, clean } = await openPage();
  const counted = (run, kind) => run.notes.filter((n) => n.kind === kind).map((n) => Number(n.text.split(" ")[0]));
  const whole = await choose(page, log);
  assert.equal(whole.state, "done");
  assert.deepEqual(counted(whole, "full-table"), [4]);
  assert.deepEqual(counted(whole, "outside-months"), [3]);
  // May and June, the months with messages: the empty end is the log's last.
  await expectRun(page);
  await typeInto(page, "#from", "1997-05");
  const period = await endOfRun(page);
  assert.equal((await shown(page)).period, `${month(1997, 5)}..${month(1997, 6)}`);
  assert.equal(period.state, "done");
  assert.deepEqual(counted(period, "full-table"), [2]);
  assert.deepEqual(counted(period, "left-out-no-month"), [3]);
  clean();
  await page.close();
});

// Each month of the picker is named by what it shows, and its year.
test(`${browserKind}, en: the picker's months are named by the text they show`, async () => {
  const log = madeLog("picker-names.LOG", ...kLog);
  const { page, clean } = await openPage({ language: "en" });
  assert.equal((await choose(page, log)).state, "done");
  await page.click("#from-pick");
  const names = await page.$$eval("#picker-months button", (list) => list.map((b) => [b.textContent,
    b.getAttribute("aria-label")]));
  assert.deepEqual(names.slice(0, 2), [["Jan", "Jan 2000"], ["Feb", "Feb 2000"]]);
  assert.deepEqual(await accessibility(page), []);
  clean();
  await page.close();
});

// An Enter that ends an input method's word leaves the field as it is; Escape
// undoes what was typed, back to the period shown.
test(`${browserKind}: a month field commits nothing while an input method composes, and Escape undoes it`,
  async () => {
    const log = madeLog("compose.LOG", ...kLog);
    const { page, clean } = await openPage({ language: "ja" });
    assert.equal((await choose(page, log)).state, "done");
    await expectRun(page);
    await typeInto(page, "#from", "2001-02");
    assert.equal((await endOfRun(page)).state, "done");
    await countRuns(page);
    await typeInto(page, "#from", "2001年3", null);
    await page.$eval("#from", (field) => field.dispatchEvent(new KeyboardEvent("keydown",
      { key: "Enter", isComposing: true, bubbles: true })));
    assert.deepEqual([(await shown(page)).runs, await page.$eval("#from", (f) => f.value)], [0, "2001年3"]);
    await page.keyboard.press("Escape");
    assert.deepEqual([(await shown(page)).runs, await page.$eval("#from", (f) => f.value)], [0, "2001年2月"]);
    await page.keyboard.press("Tab");
    assert.equal((await shown(page)).runs, 0);
    assert.equal((await shown(page)).period.split("..")[0], String(month(2001, 2)));
    clean();
    await page.close();
  });

// A log of one month offers no "last 12 months", and names a period of one
// month once; a ranking of fewer posters than asked for is titled by them.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: a log of one month and two posters is offered and titled by what it has`,
    async () => {
      const log = scratchFile(`one-month-${language}.LOG`, logOf([
        { id: "AAA11111", hn: "a", date: "97/05/11 09:15:00" },
        { id: "BBB22222", hn: "b", date: "97/05/12 10:15:00", reply: true },
        { id: "AAA11111", hn: "a", date: "97/05/20 11:00:00" }]));
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, log)).state, "done");
      assert.deepEqual(await page.$$eval("#period-preset option", (list) => list.map((o) => o.value)),
        ["whole", "year-1997"]);
      assert.equal(await page.$eval("#ranking-title", (h) => h.textContent),
        language === "ja" ? "投稿者 2 人全員の書き込み数" : "All 2 posters, by messages");
      await expectRun(page);
      // An empty end is the log's last month: the same month.
      await typeInto(page, "#from", "1997-05");
      const run = await endOfRun(page);
      assert.equal(run.state, "done");
      assert.equal((await shown(page)).text, language === "ja" ? "1997年5月の書き込みだけを表示しています。"
        : "Shown: only the messages dated 1997-05.");
      assert.equal(await page.$eval("#period-preset", (s) => s.selectedOptions[0].textContent),
        language === "ja" ? "選んだ月（1997年5月）" : "The month chosen (1997-05)");
      clean();
      await page.close();
    });
}

// Messages dated in month 00 or 13 and over are in no month and so in no
// period: the period's notes count them, and its report is the report of the
// log without them.
test(`${browserKind}: messages in no month are in no period, and the period's notes count them`, async () => {
  const block = (n, id, date) => `Message  #    ${n}  From:  ${id} Name\r\nTime: ${date}\r\nSubj: x\r\n\r\nbody\r\n`;
  const dated = [["aa", "97/05/11 09:15:00"], ["bb", "97/00/12 10:15:00"], ["aa", "97/13/01 11:00:00"],
    ["cc", "97/06/02 12:00:00"], ["bb", "97/99/30 13:00:00"], ["cc", "98/01/02 14:00:00"], ["dd", "97/07/07 15:00:00"]];
  const blocks = dated.map(([id, date], i) => block(i + 1, id, date));
  const log = scratchFile("no-month.LOG", Buffer.from(blocks.join(""), "latin1"));
  const inNoMonth = dated.filter(([, date]) => !(Number(date.slice(3, 5)) >= 1 && Number(date.slice(3, 5)) <= 12));
  assert.equal(inNoMonth.length, 3);
  for (const language of ["en", "ja"]) {
    const { page, clean } = await openPage({ language });
    const run = await choose(page, log);
    assert.equal(run.state, "done");
    assert.ok(!run.notes.some((n) => n.kind === "left-out-no-month"), "the whole log leaves nothing out");
    await expectRun(page);
    await typeInto(page, "#from", "1997-01");
    await endOfRun(page);
    await expectRun(page);
    await typeInto(page, "#to", "1997-12");
    const period = await endOfRun(page);
    assert.equal(period.state, "done", period.status);
    const note = period.notes.find((n) => n.kind === "left-out-no-month");
    assert.ok(note, JSON.stringify(period.notes));
    assert.match(note.text, language === "ja" ? /^3 件は/ : /^3 messages are dated in no month/);
    // The report is the tool's on the blocks dated in 1997's months.
    const kept = blocks.filter((_, i) => /^97\/(0[1-9]|1[0-2])\//.test(dated[i][1]));
    assert.equal(kept.length, 3);
    const shownReport = await downloaded(page, "#download-sjis");
    const other = await openPage({ language });
    assert.equal((await choose(other.page, scratchFile("no-month-cut.LOG", Buffer.from(kept.join(""), "latin1"))))
      .state, "done");
    assert.ok(shownReport.equals(await downloaded(other.page, "#download-sjis")), language);
    other.clean();
    await other.page.close();
    clean();
    await page.close();
  }
});

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the ready periods are the whole log, each of its years and its last 12 months`,
    async () => {
      // Fourteen months, of two years: its last 12 months are not the whole of it.
      const log = madeLog(`presets-${language}.LOG`, "--messages", "3300", "--posters", "50", "--start", "2000-11-01",
        "--per-day", "10", "--seed", "31");
      const blocks = blocksOf(log);
      const first = Math.min(...blocks.map(monthOfBlock));
      const last = Math.max(...blocks.map(monthOfBlock));
      const years = [...new Set(blocks.map((b) => b.year))].sort();
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, log)).state, "done");
      const options = () => page.$$eval("#period-preset option", (list) => list.map((o) => [o.value, o.textContent]));
      const label = (m) => {
        const [y, mo] = [1951 + Math.floor(m / 12), (m % 12) + 1];
        return language === "ja" ? `${y}年${mo}月` : `${y}-${String(mo).padStart(2, "0")}`;
      };
      assert.deepEqual(await options(), [
        ["whole", language === "ja" ? "ログ全体" : "The whole log"],
        ["last-12", language === "ja" ? `直近 12 か月（${label(last - 11)}～${label(last)}）`
          : `The log's last 12 months (${label(last - 11)} to ${label(last)})`],
        ...years.map((y) => [`year-${y}`, language === "ja" ? `${y}年` : String(y)]),
      ]);
      assert.ok(first < month(2001, 1) && years.length === 2);
      for (const [value, period] of [["year-2001", [month(2001, 1), month(2001, 12)]],
        ["last-12", [last - 11, last]], ["year-2000", [month(2000, 1), month(2000, 12)]], ["whole", null]]) {
        await expectRun(page);
        await page.select("#period-preset", value);
        assert.equal((await endOfRun(page)).state, "done", value);
        const now = await shown(page);
        assert.equal(now.period, period ? period.join("..") : "", value);
        assert.equal(now.messages, period ? inPeriod(blocks, ...period) : blocks.length, value);
        assert.equal(await page.$eval("#period-preset", (s) => s.value), value);
        if (period) {
          assert.equal(now.text, language === "ja" ? `${label(period[0])}～${label(period[1])}の書き込みだけを表示しています。`
            : `Shown: only the messages dated ${label(period[0])} to ${label(period[1])}.`);
        }
      }
      // A period that is none of them is named in the list as chosen.
      await expectRun(page);
      await typeInto(page, "#from", "2001-02");
      await endOfRun(page);
      assert.equal(await page.$eval("#period-preset", (s) => s.value), "chosen");
      assert.equal(await page.$eval("#period-preset", (s) => s.selectedOptions[0].textContent),
        language === "ja" ? `選んだ期間（2001年2月～${label(last)}）` : `The months chosen (2001-02 to ${label(last)})`);
      // Moved through with the arrow keys, the list starts no run until Enter.
      await countRuns(page);
      await page.focus("#period-preset");
      for (let i = 0; i < 2; ++i) await page.keyboard.press("ArrowUp");
      assert.equal((await shown(page)).runs, 0);
      await expectRun(page);
      await page.keyboard.press("Enter");
      assert.equal((await endOfRun(page)).state, "done");
      assert.deepEqual([(await shown(page)).period, (await shown(page)).runs], [`${month(2000, 1)}..${month(2000, 12)}`, 1]);
      clean();
      await page.close();
    });
}

// On a phone: the months of any year, chosen with a finger on targets of a
// good size, and no key pressed.
test(`${browserKind}: on a phone a period is chosen without a keyboard`, async () => {
  const log = madeLog("phone.LOG", ...kLog);
  const blocks = blocksOf(log);
  const { page, clean } = await openPage({ language: "ja", width: 320, height: 640 });
  assert.equal((await choose(page, log)).state, "done");
  await page.click("#from-pick");
  assert.equal(await page.$eval("#from-pick", (b) => b.getAttribute("aria-expanded")), "true");
  // The picker opens on the log's first month's year.
  assert.equal(await page.$eval("#picker-year", (y) => y.textContent), "2000年");
  const targets = await page.$$eval("#month-picker button", (buttons) => buttons.map((b) => {
    const box = b.getBoundingClientRect();
    return [box.width, box.height, box.right <= innerWidth];
  }));
  assert.equal(targets.length, 14);
  assert.ok(targets.every(([w, h, inside]) => w >= 40 && h >= 40 && inside), JSON.stringify(targets));
  await page.click("#picker-next");
  assert.equal(await page.$eval("#picker-year", (y) => y.textContent), "2001年");
  await expectRun(page);
  await page.click(`#picker-months button[data-month="${month(2001, 2)}"]`);
  assert.equal((await endOfRun(page)).state, "done");
  assert.equal(await page.$eval("#month-picker", (p) => p.hidden), true);
  await page.click("#to-pick");
  assert.equal(await page.$eval("#picker-year", (y) => y.textContent), "2001年");
  await expectRun(page);
  await page.click(`#picker-months button[data-month="${month(2001, 4)}"]`);
  assert.equal((await endOfRun(page)).state, "done");
  const now = await shown(page);
  assert.deepEqual([now.period, now.messages, now.from, now.to],
    [`${month(2001, 2)}..${month(2001, 4)}`, inPeriod(blocks, month(2001, 2), month(2001, 4)), "2001年2月", "2001年4月"]);
  assert.equal(now.text, "2001年2月～2001年4月の書き込みだけを表示しています。");
  // The month held is marked in the picker; Escape closes it, back on its button.
  await page.click("#to-pick");
  assert.equal(await page.$eval("#picker-months [aria-pressed=true]", (b) => b.getAttribute("aria-label")), "2001年4月");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.month), String(month(2001, 4)));
  await page.keyboard.press("Escape");
  assert.deepEqual(await page.evaluate(() => [document.getElementById("month-picker").hidden,
    document.activeElement.id]), [true, "to-pick"]);
  // The page still fits the phone.
  assert.deepEqual(await page.evaluate(() => [document.documentElement.scrollWidth,
    document.documentElement.clientWidth]).then(([scroll, client]) => scroll - client), 0);
  clean();
  await page.close();
});

// Months read as each language writes them, in the status, the period's line
// and the months chart's readout.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: months and periods read as the language writes them`, async () => {
    const log = madeLog(`months-${language}.LOG`, ...kLongLog);
    const blocks = blocksOf(log);
    const { page, clean } = await openPage({ language });
    assert.equal((await choose(page, log)).state, "done");
    await hold(page, "reads");
    await expectRun(page);
    await typeInto(page, "#to", "2001/6");
    await somethingHeld(page);
    assert.equal(await page.$eval("#status", (s) => s.textContent), language === "ja"
      ? "2000年11月～2001年6月の書き込みを読んでいます…" : "Reading the messages of 2000-11 to 2001-06…");
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
    await release(page);
    assert.equal((await endOfRun(page)).state, "done");
    await chartDrawn(page, "months");
    const march = month(2001, 3);
    await page.$eval(`#months g[data-month="${march}"]`, (bar) => bar.focus());
    const count = inPeriod(blocks, march, march).toLocaleString("en");
    assert.equal(await page.$eval("#months-readout", (r) => r.textContent),
      language === "ja" ? `2001年3月：${count} 件` : `2001-03: ${count} messages`);
    clean();
    await page.close();
  });
}

// The first and last months of a log its messages cover only in part are
// drawn lighter and said to be, in the chart and in its picture of a period;
// a log from the 1st to the month's last day has none. Each bar's readout
// holds the month's plain count.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: a month the log covers only in part is drawn lighter and said to be`,
    async () => {
      // Dates from `first` to `last` (1997), a message every other day.
      const dates = (first, last) => {
        const days = [];
        for (let d = Date.UTC(...first); d <= Date.UTC(...last); d += 2 * 86400000) days.push(new Date(d));
        if (days.at(-1).getTime() !== Date.UTC(...last)) days.push(new Date(Date.UTC(...last)));
        const two = (n) => String(n).padStart(2, "0");
        return days.map((d, i) => ({ id: `P${i % 7}`, date: `${two(d.getUTCFullYear() % 100)}/${two(d.getUTCMonth() + 1)}/` +
          `${two(d.getUTCDate())} 12:00:00` }));
      };
      const { page, clean } = await openPage({ language });
      const bars = () => page.$$eval("#months g[data-month]", (gs) => gs.map((g) => ({ month: Number(g.dataset.month),
        partial: g.hasAttribute("data-partial"), opacity: g.querySelector(".bar")?.getAttribute("fill-opacity") ?? null })));
      // What a bar says with the pointer on it, once said.
      const readout = async (m, label) => {
        await page.hover(`#months g[data-month="${m}"] rect`);
        await page.waitForFunction((label) => document.getElementById("months-readout").textContent.startsWith(label),
          {}, label);
        return page.$eval("#months-readout", (r) => r.textContent);
      };
      const counted = (blocks, m) => blocks.filter((b) => monthOfBlock(b) === m).length;
      const label = { ja: (mo) => `1997年${mo}月`, en: (mo) => `1997-${String(mo).padStart(2, "0")}` }[language];
      const says = (mo, count, part) => (language === "ja" ? `${label(mo)}：${count} 件${part ? `（${part.ja}）` : ""}`
        : `${label(mo)}: ${count} message${count === 1 ? "" : "s"}${part ? ` (${part.en})` : ""}`);

      // From the 12th of May to the 21st of September.
      const blocks = blocksOf(logOf(dates([1997, 4, 12], [1997, 8, 21])));
      assert.equal((await choose(page, scratchFile(`part-${language}.LOG`, logOf(dates([1997, 4, 12], [1997, 8, 21]))))).state,
        "done");
      await chartDrawn(page, "months");
      const [may, september] = [month(1997, 5), month(1997, 9)];
      assert.deepEqual(await bars(), [may, may + 1, may + 2, may + 3, september].map((m) => ({ month: m,
        partial: m === may || m === september, opacity: m === may || m === september ? "0.45" : null })));
      const parts = { [may]: { ja: "12日から", en: "from the 12th" }, [september]: { ja: "21日まで", en: "to the 21st" } };
      for (let m = may; m <= september; ++m) {
        assert.equal(await readout(m, label(m - month(1997, 0))), says(m - month(1997, 0), counted(blocks, m), parts[m]), String(m));
      }
      // A period of the last months: its picture draws September lighter too.
      await expectRun(page);
      await typeInto(page, "#from", "1997-07");
      assert.equal((await endOfRun(page)).state, "done");
      await chartDrawn(page, "months");
      assert.deepEqual((await bars()).filter((b) => b.partial).map((b) => b.month), [may, september]);
      await page.click("#months-svg");
      await page.waitForFunction(() => document.getElementById("months-svg").dataset.href);
      const picture = (await downloaded(page, "#months-svg")).toString("utf8");
      assert.equal((picture.match(/data-partial/g) ?? []).length, 1, "the picture's September");
      assert.match(picture, new RegExp(`data-month="${september}"[^>]*data-partial`));

      // From the 1st of May to the 30th of September: no month is partial.
      assert.equal((await choose(page, scratchFile(`whole-${language}.LOG`, logOf(dates([1997, 4, 1], [1997, 8, 30]))))).state,
        "done");
      await chartDrawn(page, "months");
      assert.deepEqual((await bars()).filter((b) => b.partial || b.opacity !== null), []);
      clean();
      await page.close();
    });
}

// A period's messages and new posters beside those of as many months just
// before it, as differences of plain counts; a period whose months before
// begin before the log's first month has none to compare with.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: a period is compared with as many months just before it`, async () => {
    const log = madeLog(`before-${language}.LOG`, ...kLog);
    const blocks = blocksOf(log);
    const firsts = [...postersOf(blocks).values()].map((p) => month(p.first.year, p.first.month));
    const fresh = (first, last) => firsts.filter((m) => m >= first && m <= last).length;
    const { page, clean } = await openPage({ language });
    assert.equal((await choose(page, log)).state, "done");
    const before = () => page.$eval("#glance-before", (p) => (p.hidden ? null : p.textContent));
    assert.equal(await before(), null);
    const signed = (n) => (n === 0 ? "±0" : n > 0 ? `+${n.toLocaleString("en")}` : `\u2212${(-n).toLocaleString("en")}`);
    await expectRun(page);
    await typeInto(page, "#from", "2001-03", null);
    await typeInto(page, "#to", "2001-05");
    assert.equal((await endOfRun(page)).state, "done");
    const [march, may, december, february] = [month(2001, 3), month(2001, 5), month(2000, 12), month(2001, 2)];
    const messages = signed(inPeriod(blocks, march, may) - inPeriod(blocks, december, february));
    const newPosters = signed(fresh(march, may) - fresh(december, february));
    assert.equal(await before(), language === "ja"
      ? `その前の 3 か月（2000年12月～2001年2月）と比べて：書き込み数 ${messages}、新しい投稿者 ${newPosters}`
      : `Against the 3 months before (2000-12 to 2001-02): messages ${messages}, new posters ${newPosters}`);
    // From December 2000: the months before begin in October, before the log.
    await expectRun(page);
    await typeInto(page, "#from", "2000-12", null);
    await typeInto(page, "#to", "2001-01");
    assert.equal((await endOfRun(page)).state, "done");
    assert.equal(await before(), language === "ja"
      ? "この期間の前の 2 か月は、ログの最初の月より前にかかるため、比べられません。"
      : "There are no 2 months before this period in the log to compare it with.");
    clean();
    await page.close();
  });
}

// On a phone the months' caption speaks of taps, and a second month tapped
// after a month alone makes the run of months between them.
test(`${browserKind}: on a phone a second month tapped on the chart makes a run of months`, async () => {
  const log = madeLog("tap-months.LOG", ...kLog);
  const blocks = blocksOf(log);
  const { page, clean } = await openPage({ language: "ja", width: 390, height: 800, finePointer: false });
  assert.equal((await choose(page, log)).state, "done");
  assert.match(await page.$eval("#months-caption", (p) => p.textContent), /タップ/);
  assert.doesNotMatch(await page.$eval("#months-caption", (p) => p.textContent), /Shift/);
  await chartDrawn(page, "months");
  const tap = (m) => page.$eval(`#months g[data-month="${m}"]`, (g) => g.dispatchEvent(new PointerEvent("click",
    { bubbles: true, pointerType: "touch" })));
  for (const [tapped, period] of [[month(2001, 4), [month(2001, 4), month(2001, 4)]],
    [month(2001, 1), [month(2001, 1), month(2001, 4)]], [month(2001, 2), [month(2001, 2), month(2001, 2)]]]) {
    await expectRun(page);
    await tap(tapped);
    assert.equal((await endOfRun(page)).state, "done");
    await chartDrawn(page, "months");
    const now = await shown(page);
    assert.deepEqual([now.period, now.messages], [period.join(".."), inPeriod(blocks, ...period)], String(tapped));
  }
  clean();
  await page.close();
});
