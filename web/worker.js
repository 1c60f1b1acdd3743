// The run, away from the page's thread: feeds the chosen logs to the core a
// block at a time, straight from the files, and hands back the core's result
// record. A run is one message in and one message out, with progress messages
// between them; the page stops a run by ending the worker.
import { readRecord, recordBuffers } from "./record.js";

// The files are read in slices of this size and handed on a block at a time:
// the memory taken does not grow with the files. Each slice read costs some
// milliseconds of its own, so they are large (1 MiB slices read the benchmark
// log in 0.62 s, 16 MiB ones in 0.24 s).
const kSliceBytes = 16 << 20;
const kProgressEveryMs = 50;

self.onmessage = (event) => {
  let result;
  try {
    result = run(event.data);
  } catch (error) {
    result = { kind: "error", reason: String((error && error.message) || error) };
  }
  self.postMessage(result, result.record ? recordBuffers(result.record) : []);
};

// `request`: the months the run is kept to ({ first, last } or null) and the
// poster whose months are counted (an index, or -1).
function run({ module, files, request }) {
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
        unreadable = { file, why: error.name || String(error) };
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
  const period = request.period;
  if (!core.bdtally_start(files.length, period ? period.first : -1, period ? period.last : -1,
    request.poster)) {
    return { kind: "error", reason: "memory" };
  }
  const memoryBefore = memory.buffer.byteLength;
  const started = performance.now();
  core.bdtally_run();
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
  };
}
