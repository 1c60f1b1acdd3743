// The run, away from the page's thread: feeds the chosen logs to the core a
// block at a time, straight from the files, and hands back the core's result
// record. A run is one message in ({ module, files, request, readAhead }) and
// one message out ({ kind: "done", ... } or { kind: "error", reason }), with
// progress messages between them.
//
// Where the browser lets WebAssembly wait for a promise, the run's reader
// (reader_worker.js) reads the slices the run asks for ({ kind: "ask" }) while
// the core counts, and every message after the first is a slice it has read;
// the run gives each slice's buffer back ({ kind: "spare" }) once it is done
// with it. The page stops such a run with { kind: "stop" }: the core, which
// may be waiting for a slice, is told that the files cannot be read any
// further, and the worker ends itself once the core has returned. Elsewhere
// the run reads each slice itself, in turn, and the page stops it by ending
// the worker.
import { readRecord, recordBuffers, startRun } from "./record.js";
import { cannotRead, kStreamSliceBytes } from "./slices.js";
import { systemCalls } from "./system_calls.js";

// The files are read in slices of this size and handed on a block at a time:
// the memory taken does not grow with the files. Each slice read in turn costs
// some milliseconds of its own, so they are large (1 MiB slices read the
// benchmark log in 0.62 s, 16 MiB ones in 0.24 s).
const kSliceBytes = 16 << 20;
// Slices asked for beyond the one the core reads, when a reader reads ahead.
const kSlicesAhead = 2;
const kProgressEveryMs = 50;

// Where the slices a reader has read go, in the run.
let takeSlice = null;
// The page has stopped the run; `letGo` lets the core go on from a wait.
let stopped = false;
let letGo = () => {};
let ended = false;

self.onmessage = async ({ data }) => {
  self.onmessage = ({ data: next }) => {
    if (next.kind !== "stop") {
      takeSlice(next);
      return;
    }
    stopped = true;
    letGo();
    if (ended) self.close();
  };
  let result;
  try {
    result = await run(data);
  } catch (error) {
    result = { kind: "error", reason: String((error && error.message) || error) };
  }
  ended = true;
  if (stopped) self.close();
  else self.postMessage(result, result.record ? recordBuffers(result.record) : []);
};

// Slices read in turn by the run itself, when it asks for them.
function slicesInTurn(files) {
  const reader = new FileReaderSync();
  return {
    take(file, start) {
      const blob = files[file];
      try {
        const bytes = reader.readAsArrayBuffer(blob.slice(start, Math.min(blob.size, start + kSliceBytes)));
        return { bytes, size: bytes.byteLength };
      } catch (error) {
        return cannotRead(error);
      }
    },
    arrival: () => Promise.resolve(),
    done() {},
  };
}

// Slices read ahead by the run's reader: the one asked for and the next
// kSlicesAhead of the files joined, so that the reader has always read on
// while the core counts. `take` gives a slice that has come, or null while it
// is still being read, `arrival` the moment it comes, and `done` gives a
// slice's buffer back to be read into again.
function slicesAhead(files) {
  const asked = new Map();  // `${file}:${start}` -> { file, start, slice (null until it comes) }
  let waiting = null;  // { key, done } while the core waits for a slice
  const giveBack = (bytes) => self.postMessage({ kind: "spare", bytes }, [bytes]);
  letGo = () => {
    waiting?.done();
    waiting = null;
  };
  takeSlice = (data) => {
    const key = `${data.file}:${data.start}`;
    const entry = asked.get(key);
    if (!entry) {
      if (data.bytes) giveBack(data.bytes);
      return;
    }
    entry.slice = data;
    if (waiting?.key === key) {
      waiting.done();
      waiting = null;
    }
  };
  const ask = (file, start) => {
    const key = `${file}:${start}`;
    if (!asked.has(key)) {
      asked.set(key, { file, start, slice: null });
      self.postMessage({ kind: "ask", file, start });
    }
  };
  // The slice after the one of `file` at `start`, in the files joined.
  const after = (file, start) => {
    start += kStreamSliceBytes;
    while (file < files.length && start >= files[file].size) {
      file += 1;
      start = 0;
    }
    return { file, start };
  };
  return {
    take(file, start) {
      ask(file, start);
      let next = { file, start };
      for (let i = 0; i < kSlicesAhead; ++i) {
        next = after(next.file, next.start);
        if (next.file < files.length) ask(next.file, next.start);
      }
      // Slices before this one are never read again: an end mark made the
      // core leave their file early.
      for (const [key, entry] of asked) {
        if (entry.file < file || (entry.file === file && entry.start < start)) {
          if (entry.slice?.bytes) giveBack(entry.slice.bytes);
          asked.delete(key);
        }
      }
      const entry = asked.get(`${file}:${start}`);
      if (entry.slice === null) return null;
      asked.delete(`${file}:${start}`);
      return entry.slice;
    },
    arrival(file, start) {
      const key = `${file}:${start}`;
      if (asked.get(key)?.slice !== null) return Promise.resolve();
      return new Promise((done) => { waiting = { key, done }; });
    },
    done: giveBack,
  };
}

// `request`: the months the run is kept to ({ first, last } or null) and the
// posters whose months are counted ({ firstPoster, posters, firstMonth, months }
// or null), as runCore takes them. `readAhead`: the run has a
// reader that reads ahead.
async function run({ module, files, request, readAhead }) {
  let memory = null;
  const slices = readAhead ? slicesAhead(files) : slicesInTurn(files);
  const offsets = files.map(() => 0);
  let slice = null;
  let bytesRead = 0;
  let lastProgress = 0;
  let unreadable = null;
  // What read_file gives for a file that cannot be read and for bytes that are
  // still being read: the core's, in its record from the start of the run on.
  let cannotBeRead = null;
  let stillBeingRead = null;

  // The next bytes of a file, from the slice in hand or the next one.
  function readFile(file, into, capacity) {
    // Stopped: the core reads no further and ends at once.
    if (stopped) return cannotBeRead;
    const blob = files[file];
    const at = offsets[file];
    if (at >= blob.size) return 0;
    if (slice?.file !== file || at < slice.start || at >= slice.start + slice.bytes.length) {
      const next = slices.take(file, at);
      if (next === null) return stillBeingRead;
      if (next.why) {
        unreadable = { file, why: next.why };
        return cannotBeRead;
      }
      if (slice) slices.done(slice.bytes.buffer);
      slice = { file, start: at, bytes: new Uint8Array(next.bytes, 0, next.size) };
      if (next.size === 0) return 0;
    }
    const from = at - slice.start;
    const count = Math.min(capacity, slice.bytes.length - from);
    new Uint8Array(memory.buffer, into, count).set(slice.bytes.subarray(from, from + count));
    offsets[file] = at + count;
    bytesRead += count;
    return count;
  }

  function messagesCounted(messages) {
    if (stopped) return;
    const now = performance.now();
    if (now - lastProgress < kProgressEveryMs) return;
    lastProgress = now;
    self.postMessage({ kind: "progress", bytesRead, messages });
  }

  const waitForFile = (file) => slices.arrival(file, offsets[file]);
  const instance = new WebAssembly.Instance(module, {
    bdtally: {
      read_file: readFile,
      wait_for_file: readAhead ? new WebAssembly.Suspending(waitForFile) : waitForFile,
      messages_counted: messagesCounted,
    },
    wasi_snapshot_preview1: systemCalls(() => memory, {
      nanoseconds: () => BigInt(Math.round(performance.now() * 1e6)),
      fillRandom: (bytes) => crypto.getRandomValues(bytes),
    }),
  });
  const core = instance.exports;
  memory = core.memory;
  core._initialize();
  if (!startRun(core, files.length, request)) {
    return { kind: "error", reason: "memory" };
  }
  const constants = readRecord(memory, core.bdtally_result());
  [cannotBeRead] = constants.cannot_be_read;
  [stillBeingRead] = constants.still_being_read;
  const memoryBefore = memory.buffer.byteLength;
  const started = performance.now();
  await (readAhead ? WebAssembly.promising(core.bdtally_run) : core.bdtally_run)();
  const seconds = (performance.now() - started) / 1000;
  const record = readRecord(memory, core.bdtally_result());
  return {
    kind: "done",
    record,
    unreadable,
    seconds,
    bytesRead,
    memoryBefore,
    memoryAfter: memory.buffer.byteLength,
    reading: readAhead ? "ahead" : "in turn",
  };
}
