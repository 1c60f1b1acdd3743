// What the run tells beyond the report, as notes under the status: where files
// ended, where the numbering starts over, what the report cannot show, and
// whether anything was counted at all. Each note is [key, values, kind].
import { code, isolated, list } from "./strings.js";
import { sum } from "./model.js";

/// The notes of a run over `files` whose model is `shown` and whose result is
/// `result` (see runCore).
export function runNotes(files, shown, result) {
  const told = [];
  if (result.unreadable) {
    // Why the browser could not read it is an exception's name, which tells a
    // reader nothing: a file chosen is readable until it changes or goes.
    told.push(["note.unreadable", { name: isolated(files[result.unreadable.file].name) }, "unreadable"]);
  }
  files.forEach((file, i) => {
    const data = shown.dataBytes[i];
    const after = file.size - data - 1;
    if (shown.endMarks[i] && after > 0) {
      told.push(["note.early-end", { name: isolated(file.name), at: data, after }, "early-end"]);
    }
  });
  // Once for the run, however often and in however many files it starts again.
  const restarted = [...new Set(shown.restartFiles)].sort((a, b) => a - b);
  if (restarted.length > 0) {
    told.push(["note.restart", { names: list(restarted.map((file) => files[file].name)) }, "restart"]);
  }
  if (shown.messages === 0 && !result.unreadable) {
    told.push(shown.period ? ["note.period-empty", {}, "period-empty"]
      : ["note.no-messages", { message: code("Message  #"), time: code("Time:"), subject: code("Subj:") },
        "no-messages"]);
  }
  if (shown.outsideMonths > 0) told.push(["note.outside-months", { count: shown.outsideMonths }, "outside-months"]);
  if (shown.period && shown.leftOutInNoMonth > 0) {
    told.push(["note.left-out-no-month", { count: shown.leftOutInNoMonth }, "left-out-no-month"]);
  }
  const outsideHours = shown.messages - sum(shown.cells);
  if (outsideHours > 0) told.push(["note.outside-hours", { count: outsideHours }, "outside-hours"]);
  if (shown.withoutPoster > 0) {
    told.push(["note.full-table", { count: shown.withoutPoster, most: shown.posterCapacity }, "full-table"]);
  }
  return told;
}

/// Whether a run counted nothing at all: no message in the whole log, with
/// nothing unreadable to blame. A period without messages is a period's answer.
export function countedNothing(shown, result) {
  return shown.messages === 0 && !shown.period && !result.unreadable && shown.status === 0;
}
