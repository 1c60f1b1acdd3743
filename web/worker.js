// The run, away from the page's thread: feeds the chosen logs to the core a
// block at a time, straight from the files, and hands back the report and the
// numbers of the pictures. A run is one message in and one message out, with
// progress messages between them; the page stops a run by ending the worker.
"use strict";

// The files are read in slices of this size and handed on a block at a time:
// the memory taken does not grow with the files. Each slice read costs some
// milliseconds of its own, so they are large (1 MiB slices read the benchmark
// log in 0.62 s, 16 MiB ones in 0.24 s).
const kSliceBytes = 16 << 20;
const kProgressEveryMs = 50;
const kRankedShown = 20;

self.onmessage = (event) => {
  let result;
  try {
    result = run(event.data.module, event.data.files);
  } catch (error) {
    result = { kind: "error", reason: String((error && error.message) || error) };
  }
  self.postMessage(result);
};

function run(module, files) {
  let memory = null;
  const reader = new FileReaderSync();
  const offsets = files.map(() => 0);
  let slice = { file: -1, start: 0, bytes: new Uint8Array(0) };
  let bytesRead = 0;
  let lastProgress = 0;
  let unreadable = null;

  // The next bytes of a file, from the slice in hand or a new one.
  function readFile(file, into, capacity) {
    const blob = files[file];
    const at = offsets[file];
    if (at >= blob.size) return 0;
    if (slice.file !== file || at < slice.start || at >= slice.start + slice.bytes.length) {
      try {
        const end = Math.min(blob.size, at + kSliceBytes);
        slice = { file, start: at, bytes: new Uint8Array(reader.readAsArrayBuffer(blob.slice(at, end))) };
      } catch (error) {
        unreadable = { file, name: blob.name, why: error.name || String(error) };
        return -1;
      }
      if (slice.bytes.length === 0) return 0;
    }
    const from = at - slice.start;
    const count = Math.min(capacity, slice.bytes.length - from);
    new Uint8Array(memory.buffer, into, count).set(slice.bytes.subarray(from, from + count));
    offsets[file] = at + count;
    bytesRead += count;
    return count;
  }

  function messagesCounted(messages) {
    const now = performance.now();
    if (now - lastProgress < kProgressEveryMs) return;
    lastProgress = now;
    self.postMessage({ kind: "progress", bytesRead, messages });
  }

  // The few system calls the core makes of its own: the clock for its progress
  // lines and the key of its poster index. The file calls belong to ways of
  // writing that the page's run never takes.
  const kNoSuchCall = 52;
  const view = () => new DataView(memory.buffer);
  const system = {
    clock_time_get(clock, precision, at) {
      view().setBigUint64(at, BigInt(Math.round(performance.now() * 1e6)), true);
      return 0;
    },
    random_get(at, size) {
      crypto.getRandomValues(new Uint8Array(memory.buffer, at, size));
      return 0;
    },
    fd_close: () => kNoSuchCall,
    fd_fdstat_get: () => kNoSuchCall,
    fd_seek: () => kNoSuchCall,
    fd_write: () => kNoSuchCall,
  };
  const instance = new WebAssembly.Instance(module, {
    bdtally: { read_file: readFile, messages_counted: messagesCounted },
    wasi_snapshot_preview1: system,
  });
  const core = instance.exports;
  memory = core.memory;
  core._initialize();
  if (!core.bdtally_start(files.length)) return { kind: "error", reason: "Too few memory." };
  const memoryBefore = memory.buffer.byteLength;
  const started = performance.now();
  const status = core.bdtally_run();
  const seconds = (performance.now() - started) / 1000;

  const bytes = (at, size) => new Uint8Array(memory.buffer, at, size).slice();
  const sjis = new TextDecoder("shift_jis");
  const posters = core.bdtally_poster_count();
  const ranked = [];
  for (let place = 1; place <= Math.min(posters, kRankedShown); ++place) {
    ranked.push({
      place,
      id: sjis.decode(bytes(core.bdtally_ranked_id(place), core.bdtally_ranked_id_size(place))),
      hn: sjis.decode(bytes(core.bdtally_ranked_hn(place), core.bdtally_ranked_hn_size(place))),
      posts: core.bdtally_ranked_posts(place),
      replies: core.bdtally_ranked_replies(place),
    });
  }
  const range = (n, f) => Array.from({ length: n }, (_, i) => f(i));
  return {
    kind: "done",
    status,
    unreadable,
    seconds,
    report: bytes(core.bdtally_report(), core.bdtally_report_size()),
    messages: core.bdtally_message_count(),
    posters,
    dataBytes: range(files.length, (i) => core.bdtally_data_bytes(i)),
    bytesRead,
    weekdays: range(7, (w) => core.bdtally_weekday_count(w)),
    hours: range(24, (h) => core.bdtally_hour_count(h)),
    cells: range(7, (w) => range(24, (h) => core.bdtally_cell_count(w, h))),
    months: range(1200, (m) => core.bdtally_month_count(m)),
    outsideMonths: core.bdtally_messages_outside_months(),
    ranked,
    memoryBefore,
    memoryAfter: memory.buffer.byteLength,
  };
}
