// Runs the core over the chosen files in a worker of its own, one run at a
// time per caller: the core's module is compiled once, each run gets a fresh
// instance, and stopping a run ends its worker at once.
const $ = (id) => document.getElementById(id);

const core = WebAssembly.compile(
  Uint8Array.from(atob($("core").textContent.trim()), (c) => c.charCodeAt(0)),
);
const workerUrl = URL.createObjectURL(
  new Blob([$("worker-source").textContent], { type: "text/javascript" }),
);

/// Starts a run of `files`: `request.period` keeps it to some months ({ first,
/// last } or null), `request.poster` counts one poster's months (an index or
/// -1). `onProgress({ bytesRead, messages })` is told as it goes. Gives the run:
/// its `result`, a promise of the worker's last message ({ kind: "done", ... }
/// or { kind: "error", reason }), and `stop()`, after which that promise never
/// settles.
export function startRun(files, request, onProgress) {
  let worker = null;
  let stopped = false;
  const result = new Promise((done) => {
    core.then((module) => {
      if (stopped) return;
      worker = new Worker(workerUrl);
      worker.onmessage = (event) => {
        if (event.data.kind === "progress") {
          onProgress(event.data);
          return;
        }
        worker.terminate();
        done(event.data);
      };
      worker.onerror = (event) => {
        event.preventDefault();
        worker.terminate();
        done({ kind: "error", reason: event.message || "the run stopped" });
      };
      worker.postMessage({ module, files, request });
    }, (error) => done({ kind: "error", reason: String(error) }));
  });
  return {
    result,
    stop() {
      stopped = true;
      worker?.terminate();
    },
  };
}
