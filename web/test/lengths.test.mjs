// The messages' lengths against a plain count of logs made here: each
// poster's bytes and average in the table, its CSV and the poster's view, the
// messages by length on the chart, the longest messages in their order, for
// the whole log, for two files joined with a body across them, and for a
// period, whose bodies run to the next header whether or not it counts it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { accessibility, browserKind, chartDrawn, choose, downloaded, kLanguages, openPage, periodRun, scratchFile,
  shownDate } from "./helpers.mjs";

const kSjis = new TextDecoder("shift_jis");
const number = (n) => n.toLocaleString("en-US");
const kPieceBytes = 199;
// The bins of the chart: an empty body, 1-127 bytes, then doubling to 8192
// bytes and more.
const kBinStarts = [0, 1, 128, 256, 512, 1024, 2048, 4096, 8192];
const kLongest = 10;

// A seeded random number below n.
function randomOf(seed) {
  let state = seed;
  return (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * n);
  };
}

// A log of 240 messages by six posters from April to July 1998, bodies of
// lines ended by CR LF, LF or CR alone (which joins a line to the next) and
// the odd long line, a block that fails (no Time: line) inside a body, text
// before the first header, empty bodies, subjects with blanks after "Subj:" or
// in Shift_JIS (山田, 8E 52 93 63), and the three longest bodies of one length.
function lengthsLog(seed) {
  const pick = randomOf(seed);
  const parts = [Buffer.from("text before the first header\r\n", "latin1")];
  const ends = ["\r\n", "\n", "\r"];
  for (let i = 0; i < 240; ++i) {
    const id = `L${pick(6)}`;
    const month = 4 + Math.floor(i / 60);
    const date = `98/${String(month).padStart(2, "0")}/${String(1 + (i % 28)).padStart(2, "0")} 1${pick(10)}:00:00`;
    const subject = [Buffer.from(`topic ${i}`, "latin1"), Buffer.from("8e52936320", "hex"), Buffer.from("", "latin1")][pick(3)];
    parts.push(Buffer.from(`Message  #${String(i + 1).padStart(5)}  From:  ${id} Poster ${id}\r\n` +
      `Time: ${date}\r\nSubj:${" ".repeat(pick(3))}${pick(2) ? "Re: " : ""}`, "latin1"), subject,
    Buffer.from("\r\n", "latin1"));
    let body = "";
    if ([7, 100, 200].includes(i)) {
      body = `${"y".repeat(5998)}\r\n\n`;
    } else if (pick(8) > 0) {
      for (let lines = pick(12); lines > 0; --lines) {
        body += "x".repeat(pick(10) === 0 ? 150 + pick(400) : pick(70)) + ends[pick(3)];
      }
      if (pick(10) === 0) body += `Message  #   99  From:  ZZ failed\r\nno time line\r\n`;
      // A line ended by CR alone before the next header would join it.
      body += "\r\n";
    }
    parts.push(Buffer.from(body, "latin1"));
  }
  return Buffer.concat(parts);
}

// The messages of `bytes` read plainly as the tool reads the log: every CR
// dropped, the data ended at the first 0x1A, cut into pieces after each LF or
// 199th byte, a header block three pieces in a row; a piece that fails as the
// second or third line of a block is used up. Each message's body runs from
// the end of its subject line's piece to the start of the next block or the
// end of the text.
function plainMessages(bytes) {
  const stop = bytes.indexOf(0x1a);
  const text = Buffer.from((stop < 0 ? bytes : bytes.subarray(0, stop)).filter((b) => b !== 0x0d));
  const pieces = [];
  for (let start = 0; start < text.length;) {
    const lf = text.indexOf(0x0a, start);
    const end = Math.min(lf < 0 ? text.length : lf + 1, start + kPieceBytes);
    pieces.push({ start, end, line: text.subarray(start, text[end - 1] === 0x0a ? end - 1 : end) });
    start = end;
  }
  const begins = (piece, prefix) => piece.line.subarray(0, prefix.length).toString("latin1") === prefix;
  const messages = [];
  for (let i = 0; i < pieces.length;) {
    const first = pieces[i++];
    if (!begins(first, "Message  #")) continue;
    if (i === pieces.length || !begins(pieces[i++], "Time:")) continue;
    if (i === pieces.length) break;
    const subject = pieces[i++];
    if (!begins(subject, "Subj:")) continue;
    const message = first.line.toString("latin1");
    const time = pieces[i - 2].line.toString("latin1");
    const idEnd = message.indexOf(" ", 24) < 0 ? message.length : message.indexOf(" ", 24);
    let subjectBytes = subject.line.subarray(5);
    while (subjectBytes[0] === 0x20) subjectBytes = subjectBytes.subarray(1);
    messages.push({ start: first.start, bodyStart: subject.end, number: Number(message.slice(10, 15)),
      id: message.slice(24, idEnd), hn: message.slice(idEnd), subject: kSjis.decode(subjectBytes),
      date: { year: 1900 + Number(time.slice(6, 8)), month: Number(time.slice(9, 11)), day: Number(time.slice(12, 14)) } });
  }
  messages.forEach((m, i) => { m.length = (i + 1 < messages.length ? messages[i + 1].start : text.length) - m.bodyStart; });
  return messages;
}

// What the page should show of `messages`: each poster's bytes and average as
// the table writes them, the chart's counts, the longest messages.
function expected(messages) {
  const posters = new Map();
  for (const m of messages) {
    const p = posters.get(m.id) ?? { bytes: 0, messages: 0 };
    p.bytes += m.length;
    p.messages += 1;
    posters.set(m.id, p);
  }
  const rows = new Map([...posters].map(([id, p]) => {
    const [whole, tenths] = (p.bytes / p.messages).toFixed(1).split(".");
    return [id, { bytes: number(p.bytes), average: `${number(Number(whole))}.${tenths}`, plainAverage: `${whole}.${tenths}`,
      plainBytes: String(p.bytes) }];
  }));
  const bins = kBinStarts.map((from, b) => messages.filter((m) => m.length >= from &&
    (b + 1 === kBinStarts.length || m.length < kBinStarts[b + 1])).length);
  // Longest first; of equal lengths, the earlier in the log first (the sort is stable).
  const longest = [...messages].sort((a, b) => b.length - a.length).slice(0, kLongest);
  return { rows, bins, longest };
}

async function shown(page) {
  await chartDrawn(page, "lengths");
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll("#posters tbody tr")].map((tr) => [...tr.children].map((td) => td.textContent)),
    bins: [...document.querySelectorAll("#lengths g[data-bin]")].map((g) => Number(g.dataset.count)),
    longest: [...document.querySelectorAll("#longest tbody tr")].map((tr) => [...tr.children].map((td) => td.textContent)),
  }));
}

function check(view, want, language) {
  const byId = new Map(view.rows.map((cells) => [cells[1], cells.slice(10, 12)]));
  assert.equal(byId.size, want.rows.size);
  for (const [id, row] of want.rows) assert.deepEqual(byId.get(id), [row.bytes, row.average], id);
  assert.deepEqual(view.bins, want.bins);
  const noSubject = language === "ja" ? "（件名なし）" : "(no subject)";
  assert.deepEqual(view.longest, want.longest.map((m, i) => [number(i + 1), number(m.number),
    shownDate(m.date, language), `${m.id}${m.hn}`, m.subject || noSubject, number(m.length)]));
}

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the messages' lengths are the plain count's, for the log, two files and a period`,
    async () => {
      const log = lengthsLog(language === "ja" ? 3 : 4);
      const messages = plainMessages(log);
      assert.equal(messages.length, 240);
      const want = expected(messages);
      assert.deepEqual(want.longest.slice(0, 3).map((m) => m.number), [8, 101, 201]);
      const { page, clean } = await openPage({ language });
      assert.equal((await choose(page, scratchFile(`lengths-${language}.LOG`, log))).state, "done");
      check(await shown(page), want, language);
      assert.deepEqual(await accessibility(page), []);

      // The CSV's last two columns, after the columns it had.
      const csv = new TextDecoder().decode((await downloaded(page, "#posters-csv")).subarray(3)).split("\r\n");
      const headings = language === "ja" ? ["\"総バイト数\"", "\"平均バイト数\""] : ["\"Bytes\"", "\"Average bytes\""];
      assert.deepEqual(csv[0].split(",").slice(10, 12), headings);
      for (const line of csv.slice(1, -1)) {
        const cells = line.split(",");
        const row = want.rows.get(cells[1].replaceAll("\"", ""));
        assert.deepEqual(cells.slice(10, 12), [row.plainBytes, row.plainAverage], line);
      }

      // The poster's view of the first row.
      await page.click("#posters tbody button.poster");
      const id = await page.$eval("#posters tbody tr button.poster", (b) => b.textContent);
      assert.deepEqual(await page.$eval("#poster-figures", (list) => ["bytes", "average"].map((key) =>
        list.querySelector(`[data-figure=${key}] dd`).textContent)), [want.rows.get(id).bytes, want.rows.get(id).average]);

      // Two files, the first cut inside a body and ended by 0x1A, with what
      // follows the mark never read.
      const header = (n) => log.indexOf(`Message  #${String(n).padStart(5)}  From`);
      const across = messages.findIndex((m, i) => i >= 150 && m.length > 40);
      const cut = header(across + 2) - 20;
      const first = Buffer.concat([log.subarray(0, cut), Buffer.from("\x1aMessage  #  999  From:  NO Never\r\n", "latin1")]);
      assert.equal((await choose(page, scratchFile(`lengths-a-${language}.LOG`, first),
        scratchFile(`lengths-b-${language}.LOG`, log.subarray(cut)))).state, "done");
      check(await shown(page), want, language);

      // May and June: the last message of June's body runs to July's first header.
      await periodRun(page, "1998-05", "1998-06");
      const inPeriod = messages.filter((m) => m.date.month === 5 || m.date.month === 6);
      assert.ok(inPeriod.at(-1).length > 0);
      check(await shown(page), expected(inPeriod), language);
      clean();
      await page.close();
    });
}
