// The one way the page runs the core, for the board's runs and a poster's
// months pass alike: a run begins, tells its progress and ends, fails, is
// stopped, or gives way to the next run of the same runner.
import { runCore } from "./bridge.js";

/// A runner: one run at a time. `start(files, request, { before, onProgress })`
/// stops the run going on, which ends as "replaced", and gives a promise of how
/// this one ends: { kind: "done", ... } (see runCore), { kind: "error", reason
/// }, { kind: "stopped" } or { kind: "replaced" }; it never rejects.
/// `before()`, if given, is awaited first, Stop already stopping the run;
/// `onProgress` is told as runCore tells it, and never once the run is over.
/// `stop()` stops the run going on, if any, and says whether there was one.
export function makeRunner() {
  let going = null;  // the AbortController of the run going on
  return {
    get running() {
      return going !== null;
    },
    async start(files, request, { before = null, onProgress = () => {} } = {}) {
      going?.abort("replaced");
      const controller = new AbortController();
      going = controller;
      const { signal } = controller;
      const gone = () => ({ kind: signal.reason === "stopped" ? "stopped" : "replaced" });
      try {
        if (before) await before();
        if (signal.aborted) return gone();
        return await runCore(files, request, { signal, onProgress });
      } catch (error) {
        if (signal.aborted) return gone();
        return { kind: "error", reason: error?.message || String(error) };
      } finally {
        if (going === controller) going = null;
      }
    },
    stop() {
      if (!going) return false;
      going.abort("stopped");
      going = null;
      return true;
    },
  };
}
