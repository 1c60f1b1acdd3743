// The page's core under node, without a browser: the files are joined as the
// host's own system joins text files, each up to its first 0x1A, wherever the
// reads of the files and the core's blocks fall; and the files are put in the
// order of their names, numbers by their value.
//   BDTALLY_CORE=build-web/web/core/bdtally_core.wasm node --test web/test/core_node.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { byName, utf8Runs } from "../page/files.js";
import { monthKey, parseMonth } from "../views/period.js";
import { formatBytes } from "../page/strings.js";
import { readRecord, startRun } from "../worker/record.js";
import { systemCalls } from "../worker/system_calls.js";

const core = new WebAssembly.Module(readFileSync(process.env.BDTALLY_CORE ?? "build-web/web/core/bdtally_core.wasm"));
const kBlock = 256 * 1024;  // the core's block (kBlockBytes)

// What `chunk` gives for bytes still being read.
const kWait = "wait";

// A run of the core over `files` (Uint8Arrays), each read `chunk(file, at,
// capacity)` bytes at a time, as a slice of it ends, or told to wait when that
// is kWait: each such answer must be followed by one wait for the same file
// before the next read.
function runCore(files, chunk = (file, at, capacity) => capacity) {
  let memory;
  const offsets = files.map(() => 0);
  let waitingFor = -1;
  let stillBeingRead = null;
  const imports = {
    bdtally: {
      read_file(file, into, capacity) {
        assert.equal(waitingFor, -1, "a read before the wait it was told to make");
        const at = offsets[file];
        const size = chunk(file, at, capacity);
        if (size === kWait) {
          waitingFor = file;
          return stillBeingRead;
        }
        const count = Math.min(files[file].length - at, Math.max(1, size), capacity);
        new Uint8Array(memory.buffer, into, count).set(files[file].subarray(at, at + count));
        offsets[file] = at + count;
        return count;
      },
      wait_for_file(file) {
        assert.equal(file, waitingFor, "a wait for another file than the one being read");
        waitingFor = -1;
      },
      messages_counted() {},
    },
    wasi_snapshot_preview1: systemCalls(() => memory, { nanoseconds: () => 0n, fillRandom: (bytes) => bytes.fill(7) }),
  };
  const instance = new WebAssembly.Instance(core, imports);
  memory = instance.exports.memory;
  instance.exports._initialize();
  assert.ok(startRun(instance.exports, files.length, { period: null, posterMonths: null }));
  [stillBeingRead] = readRecord(memory, instance.exports.bdtally_result()).still_being_read;
  instance.exports.bdtally_run();
  return readRecord(memory, instance.exports.bdtally_result());
}

// Logs of header blocks and other lines, some with 0x1A bytes in them, of
// sizes about the core's blocks.
function randomFile(random) {
  const lines = [];
  let size = [0, 1, 100, kBlock - 3, kBlock, kBlock + 5, 2 * kBlock + 1, 3 * kBlock - 40][random(8)] + random(200);
  while (size > 0) {
    const id = `p${random(30)}`;
    const line = random(3) === 0 ? `text ${"x".repeat(random(300))}\r\n`
      : `Message  #${random(2000)}  From:  ${id} Taro\r\nTime: 97/05/${10 + random(18)} ${random(24)}:00\r\nSubj: ${random(2) ? "Re: " : ""}x\r\n`;
    lines.push(line);
    size -= line.length;
  }
  const bytes = Buffer.from(lines.join(""), "latin1");
  const marks = [[], [bytes.length], [random(bytes.length + 1)], [random(bytes.length + 1), random(bytes.length + 1)]][random(4)];
  const withMarks = Buffer.alloc(bytes.length + marks.length);
  let from = 0;
  let to = 0;
  for (const at of [...marks].sort((a, b) => a - b)) {
    to += bytes.copy(withMarks, to, from, at);
    withMarks[to++] = 0x1a;
    from = at;
  }
  bytes.copy(withMarks, to, from);
  return new Uint8Array(withMarks);
}

test("files are joined each up to its first 0x1A, wherever the reads and blocks fall", () => {
  let seed = 17;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * n);
  };
  for (let round = 0; round < 40; ++round) {
    const files = Array.from({ length: 1 + random(4) }, () => randomFile(random));
    // The copy rule: each file up to its first 0x1A, one after the other.
    const prefixes = files.map((f) => (f.indexOf(0x1a) < 0 ? f : f.subarray(0, f.indexOf(0x1a))));
    const joined = new Uint8Array(Buffer.concat(prefixes));
    const expected = runCore([joined]);
    // Reads that end anywhere: a byte, a few, a block, or the edge of a slice;
    // and in every other round, some bytes that are still being read.
    const slice = [1, 7, 4096, kBlock - 1, kBlock, kBlock + 1, 1 << 20][random(7)];
    const waits = round % 2 === 1;
    const got = runCore(files, (file, at, capacity) => (waits && random(4) === 0 ? kWait
      : random(3) === 0 ? 1 + random(capacity) : slice - (at % slice)));
    assert.deepEqual(Buffer.from(got.report), Buffer.from(expected.report), `round ${round}`);
    assert.deepEqual([...got.data_bytes], prefixes.map((p) => p.length), `round ${round}`);
    assert.deepEqual([...got.end_marks], files.map((f) => (f.includes(0x1a) ? 1 : 0)), `round ${round}`);
    // Where every 0x1A ends its file, the cat | tr -d '\032' line gives the same.
    if (files.every((f) => f.indexOf(0x1a) < 0 || f.indexOf(0x1a) === f.length - 1)) {
      const catTr = Buffer.concat(files.map((f) => Buffer.from(f).filter((b) => b !== 0x1a)));
      assert.deepEqual(Buffer.from(runCore([new Uint8Array(catTr)]).report), Buffer.from(expected.report));
    }
  }
});

// A message's body runs on from one file into the next, each up to its first
// 0x1A, its CR bytes not counted, however the reads fall: "abc\nde" then
// "f\n" is 8 bytes, the last message's "gh\n" 3, the header lines none.
test("a message's body runs on across the files joined", () => {
  const block = (n) => `Message  #${String(n).padStart(5)}  From:  aa Taro\r\nTime: 97/05/12 14:00\r\nSubj: x\r\n`;
  const files = [`${block(1)}abc\r\nde\x1aMessage  #    9  never read\r\n`, `f\r\n${block(2)}gh\n`]
    .map((text) => new Uint8Array(Buffer.from(text, "latin1")));
  for (const size of [1, 5, kBlock]) {
    const got = runCore(files, () => size);
    assert.deepEqual([...got.longest_lengths], [8, 3], `reads of ${size}`);
    assert.deepEqual([...got.longest_numbers], [1, 2], `reads of ${size}`);
    assert.deepEqual([...got.poster_body_bytes], [11], `reads of ${size}`);
    assert.deepEqual([...got.length_counts].slice(0, 2), [0, 2], `reads of ${size}`);
  }
});

// Names in order of their letters, and of the value of their numbers: a plain
// restatement for names of a word, a number and an ending, against the page's.
test("files are ordered by name, numbers by their value", () => {
  const names = [];
  for (const word of ["log", "board", "b"]) {
    for (const number of [0, 1, 2, 9, 10, 11, 99, 100, 101, 1000, 20000]) {
      for (const ending of ["", "a", "z"]) names.push({ word, number, ending });
    }
  }
  const text = (n) => `${n.word}${n.number}${n.ending}.LOG`;
  const order = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
  const plain = [...names].sort((a, b) => order(a.word, b.word) || a.number - b.number ||
    order(a.ending, b.ending)).map(text);
  // Shuffled the same way every time.
  const shuffled = names.map(text);
  for (let i = shuffled.length - 1; i > 0; --i) {
    const j = (i * 7919) % (i + 1);
    [shuffled[i], shuffled[j]] = [shuffled[j], shuffled[i]];
  }
  assert.deepEqual(shuffled.sort(byName), plain);
});

// A log's bytes are valid UTF-8, a sequence cut short by the end of the sample
// allowed, exactly where a strict UTF-8 decoder told to expect more reads them.
test("UTF-8 is told as a strict decoder tells it", () => {
  let seed = 5;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * n);
  };
  // Bytes about the edges of UTF-8's ranges, and plain ones.
  const kinds = [0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe3, 0xed,
    0xee, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff];
  let valid = 0;
  for (let round = 0; round < 200000; ++round) {
    const bytes = Uint8Array.from({ length: 1 + random(6) }, () => kinds[random(kinds.length)]);
    let strict = true;
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(bytes, { stream: true });
    } catch {
      strict = false;
    }
    valid += strict ? 1 : 0;
    assert.equal(utf8Runs(bytes).valid, strict, `${[...bytes].map((b) => b.toString(16))}`);
  }
  assert.ok(valid > 1000, `only ${valid} valid samples`);
});

// A period's end as it is typed: a month from 0 for January 1951, any year of
// four digits (those outside 1951 to 2050 are said to be outside), a year
// alone as its first or last month, nothing, or no month at all; the months
// and their file names' texts go both ways.
test("a month is read however it is typed, or is said to be none", () => {
  const march2001 = 50 * 12 + 2;
  const cases = [["2001-03", march2001], ["2001/03", march2001], ["2001/3", march2001], ["2001.3", march2001],
    ["200103", march2001], ["2001年3月", march2001], ["2001年03月", march2001], [" 2001 年 3 月 ", march2001],
    ["２００１－０３", march2001], ["２００１／３", march2001], ["２００１年３月", march2001], ["2001−3", march2001],
    ["1951-01", 0], ["2050-12", 1199], ["1950-12", -1], ["2051-01", 1200], ["1940-01", -132], ["0000-01", -1951 * 12],
    ["9999-12", (9999 - 1951) * 12 + 11]];
  const read = (month) => (month < 0 || month >= 1200 ? { month, outside: true } : { month });
  for (const [text, month] of cases) assert.deepEqual(parseMonth(text, "from", 1951), read(month), text);
  assert.deepEqual(parseMonth("2001", "from", 1951), { month: 50 * 12 });
  assert.deepEqual(parseMonth("2001年", "to", 1951), { month: 50 * 12 + 11 });
  for (const text of ["", "  ", undefined]) assert.deepEqual(parseMonth(text), { empty: true }, String(text));
  for (const text of ["2001-00", "2001-13", "2001年13月", "2001/0", "2001-3-4", "20011",
    "2001-03-", "1e3-03", "２００１－１３"]) {
    assert.deepEqual(parseMonth(text), { invalid: true }, text);
  }
  for (const month of [-132, 0, 11, 12, 600, 1199, 1200]) {
    assert.deepEqual(parseMonth(monthKey(month, 1951), "from", 1951), read(month), String(month));
  }
});

// The months as an operator of a board writes them: the log's own two digits
// (00 to 50 are 2000 to 2050, 51 to 99 are 1951 to 1999), an era's year by
// name or letter (元 its first; a year alone cut to the months the era holds
// in it, a month the era does not hold is none), and English month names.
test("a month is read as the log, the eras and English write it", () => {
  const m = (year, month) => (year - 1951) * 12 + month - 1;
  const cases = [["97/05", "from", m(1997, 5)], ["97/5", "to", m(1997, 5)], ["97-05", "from", m(1997, 5)],
    ["97年5月", "from", m(1997, 5)], ["51/01", "from", m(1951, 1)], ["50/12", "from", m(2050, 12)],
    ["00/01", "from", m(2000, 1)], ["９７／０５", "from", m(1997, 5)],
    ["平成9年5月", "from", m(1997, 5)], ["H9.5", "from", m(1997, 5)], ["H9/5", "to", m(1997, 5)],
    ["h9-05", "from", m(1997, 5)], ["H9年5月", "from", m(1997, 5)], ["平成 9 年 5 月", "from", m(1997, 5)],
    ["Ｈ９．５", "from", m(1997, 5)], ["㍻9年5月", "from", m(1997, 5)],
    ["昭和63年", "from", m(1988, 1)], ["昭和63年", "to", m(1988, 12)], ["S63", "to", m(1988, 12)],
    ["昭和26年", "from", m(1951, 1)], ["昭和64年", "to", m(1989, 1)], ["昭和64年1月", "from", m(1989, 1)],
    ["平成元年", "from", m(1989, 1)], ["平成元年1月", "from", m(1989, 1)], ["平成31年", "to", m(2019, 4)],
    ["平成31年4月", "from", m(2019, 4)], ["令和元年", "from", m(2019, 5)], ["令和元年", "to", m(2019, 12)],
    ["令和元年5月", "from", m(2019, 5)], ["令和2年3月", "from", m(2020, 3)], ["R2.3", "from", m(2020, 3)],
    ["令和32年", "to", m(2050, 12)],
    ["May 1997", "from", m(1997, 5)], ["1997 May", "from", m(1997, 5)], ["Jan 1997", "from", m(1997, 1)],
    ["JANUARY 1997", "from", m(1997, 1)], ["sep. 2001", "from", m(2001, 9)], ["September, 2001", "from", m(2001, 9)],
    ["2001 dec", "to", m(2001, 12)], ["March 2001", "from", m(2001, 3)]];
  for (const [text, end, month] of cases) assert.deepEqual(parseMonth(text, end, 1951), { month }, text);
  // Outside the hundred years the core counts, said as outside.
  assert.deepEqual(parseMonth("昭和25年", "from", 1951), { month: -12, outside: true });
  assert.deepEqual(parseMonth("令和33年", "from", 1951), { month: 1200, outside: true });
  for (const text of ["平成32年", "平成31年5月", "令和元年4月", "昭和64年2月", "平成0年", "H9.13", "H9.0",
    "平成9年13月", "X9.5", "Mayo 1997", "Ma 1997", "May 97", "97", "97/13", "97/00", "1997 May 5", "令和"]) {
    assert.deepEqual(parseMonth(text, "from", 1951), { invalid: true }, text);
  }
});

// A file's size in the binary units, the next one from 1024 of the last.
test("sizes go up a unit at 1024", () => {
  const cases = [[1024, "1.00 KiB"], [1536, "1.50 KiB"], [10 * 1024, "10.0 KiB"], [1024 * 1024, "1.00 MiB"],
    [1024 ** 3, "1.00 GiB"], [5 * 1024 ** 4, "5.00 TiB"], [2048 * 1024 ** 4, "2048.0 TiB"]];
  for (const [bytes, text] of cases) assert.equal(formatBytes(bytes), text, String(bytes));
});
