// The topics: the chart's bars and readout, every row of the table and of its
// CSV, the filter that folds kana, the pictures, each poster's topics opened
// and the replies those drew, and a period's own topics, all against a plain
// count of a log made here, in both languages.
import assert from "node:assert/strict";
import { test } from "node:test";
import { blocksOf, browserKind, chartDrawn, choose, csvRecords, downloaded, endOfRun, expectRun, kLanguages, logOf,
  openersOf, openPage, scratchFile, shownDate, topicsOf, typeInto } from "./helpers.mjs";

const kSjis = new TextDecoder("shift_jis");
const sjis = (text) => Buffer.from(text, "latin1");

// Subject lines after "Subj:", as bytes: one subject written with every kind
// of reply mark, 話題 (98 62 91 E8) with full-width blanks around it, ワダイ
// (83 8F 83 5F 83 43) and ﾜﾀﾞｲ (DC C0 DE B2), which fold alike but are two
// topics, a topic of replies only, a byte that reads as no character, ＝@
// (81 81 40) whose 40 is no blank, and empty subjects.
const kSubjects = [" hello", " Re: hello", " RE:hello", " Re^2: hello", " \x82\x71\x82\x85\x81\x46hello",
  " Re: Re: hello", " Hello", " \x98\x62\x91\xE8", " Re: \x98\x62\x91\xE8", " \x81\x40\x98\x62\x91\xE8\x81\x40",
  " \x83\x8F\x83\x5F\x83\x43", " Re> \x83\x8F\x83\x5F\x83\x43", " \xDC\xC0\xDE\xB2", " Re: only replies",
  " \xA0odd", " Re: \xA0odd", " x\x81\x81\x40", "", " Re: "];
const kPosters = [["ZA01", "Taro"], ["ZA02", "Hanako"], ["ZA03", "\xCA\xC5\xBA"], ["ZA04", "Jiro"], ["ZA05", "Ken"]];

function makeLog() {
  let seed = 12345;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const blocks = [];
  for (let i = 0; i < 90; ++i) {
    const [id, hn] = kPosters[next(kPosters.length)];
    const month = 4 + Math.floor(i / 30);
    const day = 1 + (i % 30);
    blocks.push({ id, hn: sjis(hn), subject: sjis(kSubjects[next(kSubjects.length)]),
      date: `98/${String(month).padStart(2, "0")}/${String(day).padStart(2, "0")} 12:00:00` });
  }
  return scratchFile("topics.LOG", logOf(blocks));
}

// A subject as the page shows it: a byte that reads as no character by its
// value, as ⟨A0⟩.
function readable(bytes) {
  let shown = "";
  for (let at = 0; at < bytes.length;) {
    const lead = (bytes[at] >= 0x81 && bytes[at] <= 0x9f) || bytes[at] >= 0xe0;
    const size = lead && at + 1 < bytes.length ? 2 : 1;
    const c = kSjis.decode(bytes.subarray(at, at + size));
    if (c.includes("\ufffd")) {
      shown += `\u27e8${bytes[at].toString(16).toUpperCase()}\u27e9`;
      at += 1;
    } else {
      shown += c;
      at += size;
    }
  }
  return shown;
}

// The plain count of `blocks`' topics, in the chart's order, with what each
// row of the table shows in `language`.
function expectedTopics(blocks, language) {
  const { topics, withoutSubject } = topicsOf(blocks);
  const names = new Map(blocks.map((b) => [b.id.toString("latin1"), `${kSjis.decode(b.id)} ${kSjis.decode(b.hn).trim()}`]));
  const ranked = topics.map((topic, index) => ({ ...topic, index }))
    .sort((a, b) => b.replies - a.replies || b.messages - a.messages || a.index - b.index);
  const unknown = language === "ja" ? "不明" : "unknown";
  const posters = (n) => (language === "ja" ? `${n} 人` : `${n} ${n === 1 ? "poster" : "posters"}`);
  const rows = ranked.map((topic, at) => [String(at + 1), readable(topic.subject),
    topic.opener === null ? unknown : names.get(topic.opener), shownDate(topic.first, language),
    shownDate(topic.last, language), String(topic.messages), String(topic.replies), posters(topic.posters.size)]);
  return { topics, ranked, rows, withoutSubject, names, unknown, posters };
}

const tableRows = (page) => page.$$eval("#topic-table tbody tr", (trs) => trs.map((tr) =>
  [...tr.children].map((td) => td.textContent)));

// The filter as a reader types it, and the rows it leaves.
const filtered = (page, text) => page.$eval("#topic-filter", (input, text) => {
  input.value = text;
  input.dispatchEvent(new InputEvent("input", { bubbles: true, data: text }));
}, text);

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the topics, their table and CSV, the openers and a period's topics are the log's`,
    async () => {
      const log = makeLog();
      const blocks = blocksOf(log);
      const whole = expectedTopics(blocks, language);
      assert.ok(whole.withoutSubject > 0 && whole.topics.some((t) => t.opener === null), "the log has both");
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, log)).state, "done");

      // The chart: every topic (fewer than 20), in the order of the count, and
      // the first bar's readout with its opener, dates, replies and posters.
      await chartDrawn(page, "topics");
      assert.equal(await page.$eval("#topics-title", (h) => h.textContent), language === "ja"
        ? `話題 ${whole.topics.length} 件すべての返信数` : `All ${whole.topics.length} topics, by replies`);
      assert.deepEqual(await page.$$eval("#topics g[data-topic]", (gs) => gs.map((g) => Number(g.dataset.topic))),
        whole.ranked.map((t) => t.index));
      await page.$eval("#topics g[tabindex='0']", (bar) => bar.focus());
      const [first] = whole.rows;
      const top = whole.ranked[0];
      assert.equal(await page.$eval("#topics-readout", (p) => p.textContent), language === "ja"
        ? `1. ${first[1]}：返信 ${top.replies} 件、書き込み ${top.messages} 件、投稿者 ${first[7]}、始めた人 ${first[2]}、${first[3]}～${first[4]}`
        : `1. ${first[1]}: ${top.replies} replies, ${top.messages} messages, ${first[7]}, opened by ${first[2]}, ${first[3]} to ${first[4]}`);

      // The table, every row, and the filter: ワダイ and ﾜﾀﾞｲ both for わだい.
      assert.deepEqual(await tableRows(page), whole.rows);
      assert.ok((await page.$eval("#topic-notes", (ul) => ul.textContent)).includes(String(whole.withoutSubject)));
      await filtered(page, "わだい");
      assert.deepEqual((await tableRows(page)).map((row) => row[1]).sort(), ["ワダイ", "ﾜﾀﾞｲ"].sort());
      await filtered(page, "");
      assert.equal((await tableRows(page)).length, whole.rows.length);

      // The CSV: every topic, plain numbers and ISO dates.
      const iso = ({ year, month, day }) => `${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
      const records = csvRecords(await downloaded(page, "#topics-csv"));
      assert.deepEqual(records.slice(1), whole.ranked.map((topic, at) => {
        const [id, hn] = topic.opener === null ? ["", ""] : whole.names.get(topic.opener).split(" ");
        return [String(at + 1), readable(topic.subject), id, hn, iso(topic.first), iso(topic.last),
          String(topic.messages), String(topic.replies), String(topic.posters.size)];
      }));
      assert.equal(records[0].length, 9);
      assert.equal(await page.$eval("#topics-csv", (a) => a.download), "topics-topics.csv");

      // The chart's pictures, titled.
      for (const kind of ["svg", "png"]) {
        await page.click(`#topics-${kind}`);
        await page.waitForFunction((id) => document.getElementById(id).dataset.href, {}, `topics-${kind}`);
        const bytes = await downloaded(page, `#topics-${kind}`);
        if (kind === "png") assert.equal(bytes.subarray(1, 4).toString(), "PNG");
        else assert.ok(bytes.toString("utf8").includes("topics.LOG") && bytes.toString("utf8").includes("\u8a71\u984c"));
        assert.ok((await page.$eval(`#topics-${kind}`, (b) => b.dataset.file)).endsWith(`-topics.${kind}`));
      }

      // Each poster's topics opened and the replies they drew, in the table
      // and the poster's view.
      const openers = openersOf(whole.topics);
      const counts = (id) => openers.get(id) ?? { opened: 0, drawn: 0 };
      const posterRows = await page.$$eval("#posters tbody tr", (trs) => trs.map((tr) =>
        [...tr.children].map((td) => td.textContent)));
      assert.equal(posterRows.length, kPosters.length);
      for (const row of posterRows) assert.deepEqual(row.slice(-2), [String(counts(row[1]).opened), String(counts(row[1]).drawn)], row[1]);
      await page.click("#posters tbody button.poster");
      const shownId = posterRows[0][1];
      assert.deepEqual(await page.$eval("#poster-figures", (dl) => [dl.querySelector("[data-figure=opened] dd").textContent,
        dl.querySelector("[data-figure=drawn] dd").textContent]), [String(counts(shownId).opened), String(counts(shownId).drawn)]);

      // A period's topics are those of its messages alone.
      await expectRun(page);
      await page.$eval("#from", (input) => { input.value = "1998-05"; });
      await typeInto(page, "#to", "1998-05");
      assert.equal((await endOfRun(page)).state, "done");
      const may = expectedTopics(blocks.filter((b) => b.month === 5), language);
      assert.ok(may.topics.length > 0);
      assert.deepEqual(await tableRows(page), may.rows);
      clean();
      await page.close();
    });
}
