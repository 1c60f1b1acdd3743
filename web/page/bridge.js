// The page's side of a run: the core's module, compiled once, run over the
// chosen files in a worker of its own (run_worker.js) with a fresh instance
// each time; and where the browser lets WebAssembly wait for a promise, a
// second worker (reader_worker.js) that reads the files ahead of the core,
// whose asks and slices pass through here. Both end with the run. A stopped run
// ends at once for the page; its reader is ended then, and the run's worker,
// where the core may be waiting for the reader, is told to stop and ends itself
// (ended from outside while the core waits, Firefox reports an uncaught
// exception of its own).
const $ = (id) => document.getElementById(id);

const core = WebAssembly.compile(
  Uint8Array.from(atob($("core").textContent.trim()), (c) => c.charCodeAt(0)),
);
const workerUrl = (id) => URL.createObjectURL(new Blob([$(id).textContent], { type: "text/javascript" }));
const runUrl = workerUrl("run-worker");
const readerUrl = workerUrl("reader-worker");

// WebAssembly's promise integration, which lets the core wait for the reader.
const readsAhead = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function";

// A message whose slice's buffer is handed over with it, not copied.
const pass = (to, data) => to.postMessage(data, data.bytes ? [data.bytes] : []);

/// Runs the core over `files`: `request.period` keeps it to some months ({
/// first, last } or null), `request.posterMonths` counts posters' messages by
/// month ({ firstPoster, posters, firstMonth, months } or null; the record's
/// poster_month_counts then holds poster firstPoster + p in month firstMonth +
/// m at p * months + m). `onProgress({ bytesRead, messages })` is told as it goes, and
/// never once `signal` (an AbortSignal) is aborted. Gives a promise of the
/// run's end, { kind: "done", ... } or { kind: "error", reason }, which rejects
/// with the signal's reason when the signal stops the run first.
export function runCore(files, request, { signal, onProgress }) {
  return new Promise((resolve, reject) => {
    let worker = null;
    let reader = null;
    let ended = false;
    // `waiting`: the core may be waiting for its reader, and is told to stop.
    const end = (settle, value, { waiting = true } = {}) => {
      if (ended) return;
      ended = true;
      signal.removeEventListener("abort", stopped);
      reader?.terminate();
      if (waiting && reader) worker.postMessage({ kind: "stop" });
      else worker?.terminate();
      settle(value);
    };
    const stopped = () => end(reject, signal.reason ?? new DOMException("The run was stopped.", "AbortError"));
    if (signal.aborted) {
      stopped();
      return;
    }
    signal.addEventListener("abort", stopped);
    const failed = (waiting) => (event) => {
      event.preventDefault();
      end(resolve, { kind: "error", reason: event.message || "the run stopped" }, { waiting });
    };
    core.then((module) => {
      if (ended) return;
      worker = new Worker(runUrl);
      worker.onerror = failed(false);
      reader = readsAhead ? new Worker(readerUrl) : null;
      worker.onmessage = ({ data }) => {
        if (ended) return;
        if (data.kind === "progress") onProgress(data);
        else if (data.kind === "ask" || data.kind === "spare") pass(reader, data);
        else end(resolve, data, { waiting: false });
      };
      if (reader) {
        reader.onerror = failed(true);
        reader.onmessage = ({ data }) => {
          if (!ended) pass(worker, data);
        };
        reader.postMessage({ files });
      }
      worker.postMessage({ module, files, request, readAhead: reader !== null });
    }, (error) => end(resolve, { kind: "error", reason: String(error) }));
  });
}
