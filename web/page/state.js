// What the page knows at any moment, in one place: the files chosen, the run
// going on, the whole log's model and the model shown, the period, the poster
// shown and the months pass of its months, the notes and the language. It changes only through the events below,
// each named for what happened; the views read it and draw what they own.
import { isolated } from "./strings.js";

export const state = {
  language: "en",
  files: [],  // the files chosen, in the order they are read
  fileNotes: new Map(),  // what each chosen file's first bytes told
  folderNotes: [],  // the folders dropped with the files, which cannot be read
  // The run going on: { newFiles, period, counted, bytesRead }, or null.
  // `newFiles`: of files newly chosen, not of another period of the log shown.
  run: null,
  // The page's state as the body shows it ("idle", "running", "done",
  // "nothing", "stopped", "failed") and the status line's text.
  phase: "idle",
  status: { key: "status.idle", values: {} },
  notes: [],  // [key, values, kind] of the notes shown
  count: null,  // the count of messages shown beside the progress, if any
  whole: null,  // the model of the whole log: its months and their bounds
  model: null,  // the model shown
  stamps: [],  // each file's size and time when the run shown read it
  period: null,  // the period chosen ({ first, last }), or null for the whole log
  poster: null,  // the poster shown, if any
  // The months pass: { model, first, count, firstMonth, months, state, counts,
  // outside, failure }, the months of the posters first .. first + count - 1
  // of the run `model`, from `firstMonth` on; state is "counting", "done",
  // "stopped", "failed" or "changed". Null before a poster's months are
  // counted, and once the poster is hidden.
  monthsPass: null,
  monthAnchor: null,  // the month a Shift-chosen run of months starts at
  rankingSize: 0,  // how many posters the ranking shows
};

function setStatus(phase, key, values = {}) {
  state.phase = phase;
  state.status = { key, values };
}

/// The page begins where no file can be dropped, only chosen.
export function idleOnTouch() {
  setStatus("idle", "status.idle-touch");
}

/// Files chosen or dropped (`folders`: the names of folders dropped with them).
export function filesChosen(files, folders) {
  state.files = files;
  state.fileNotes = new Map();
  state.folderNotes = folders.map((name) => ["note.folder", { name: isolated(name) }, "folder"]);
  if (files.length === 0) {
    nothingShown();
    state.notes = [...state.folderNotes];
    setStatus("failed", "status.folder");
  }
}

/// The file at `at` moved by `step` places in the order of reading.
export function fileMoved(at, step) {
  const files = state.files;
  [files[at], files[at + step]] = [files[at + step], files[at]];
}

function nothingShown() {
  state.run = null;
  state.whole = null;
  state.model = null;
  state.period = null;
  state.poster = null;
  state.stamps = [];
}

/// A run begun over the files chosen, of the period chosen.
export function runBegun({ newFiles }) {
  if (newFiles) nothingShown();
  state.run = { newFiles, period: state.period, counted: 0, bytesRead: 0 };
  state.count = null;
  state.notes = [...state.folderNotes];
  const { period } = state.run;
  const files = state.files;
  // The months by number: the status line names them in the page's language.
  if (period) setStatus("running", "status.reading-period", { from: period.first, to: period.last });
  else if (files.length === 1) setStatus("running", "status.reading-one", { name: isolated(files[0].name) });
  else setStatus("running", "status.reading-many", { count: files.length });
}

/// What the files' first bytes told, before the run reads them.
export function filesSniffed(files, told) {
  files.forEach((file, i) => state.fileNotes.set(file, told[i]));
  state.notes.push(...told.flat());
}

export function runProgressed({ bytesRead, messages }) {
  state.run.bytesRead = bytesRead;
  state.run.counted = messages;
  state.count = messages;
}

/// The run read the files to their end (`read`: each file's size and time as
/// it began), whatever it found in them.
export function runEnded(model, read, notes, { nothing, done }) {
  const { newFiles } = state.run;
  state.run = null;
  if (!model.period) state.whole = model;
  state.model = model;
  state.stamps = read;
  if (newFiles) state.period = null;
  state.count = model.messages;
  state.notes.push(...notes);
  if (nothing) setStatus("nothing", "status.nothing");
  else if (done) setStatus("done", "status.done", done);
  else setStatus("failed", "status.read-error");
}

// A run that did not end changed only what it owned: a period's run leaves
// the log shown, and the period chosen goes back to the one shown.
function runGone() {
  const { newFiles } = state.run;
  state.run = null;
  if (newFiles) {
    nothingShown();
    return false;
  }
  state.period = state.model?.period ?? null;
  return state.model !== null;
}

/// Stop pressed while the run went on.
export function runStopped() {
  const { counted } = state.run;
  const kept = runGone();
  setStatus("stopped", kept ? "status.stopped-kept" : "status.stopped", { count: counted });
}

/// The run could not be made or ended on its way (`reason`: a text of why).
export function runFailed(reason) {
  const kept = runGone();
  setStatus("failed", kept ? "status.failed-kept" : "status.failed", { reason });
}

/// A file has changed or gone since it was chosen: the run of another period
/// of it cannot stand beside what is shown.
export function filesChanged() {
  runGone();
  setStatus("failed", "status.changed");
}

export function periodChosen(period) {
  state.period = period;
}

export function monthAnchored(month) {
  state.monthAnchor = month;
}

export function posterShown(poster) {
  state.poster = poster;
}

/// A months pass begun over the posters `first` .. `first + count - 1` of the
/// run `model`, of `months` months from `firstMonth` on. Gives the pass.
export function monthsPassBegun({ model, first, count, firstMonth, months }) {
  state.monthsPass = { model, first, count, firstMonth, months, state: "counting" };
  return state.monthsPass;
}

/// The months pass counted: each poster's `counts` by month, and its messages
/// `outside` the months.
export function monthsPassEnded(counts, outside) {
  Object.assign(state.monthsPass, { state: "done", counts, outside });
}

/// Stop pressed while the months pass went on.
export function monthsPassStopped() {
  state.monthsPass.state = "stopped";
}

/// The months pass could not be made or ended on its way (`failure`: a text of why).
export function monthsPassFailed(failure) {
  Object.assign(state.monthsPass, { state: "failed", failure });
}

/// A file has changed or gone since the run read it: the months counted from
/// it would not be the run's.
export function monthsPassChanged() {
  state.monthsPass.state = "changed";
}

/// The poster hidden: no months pass stands for it.
export function monthsPassDropped() {
  state.monthsPass = null;
}

export function rankingSized(size) {
  state.rankingSize = size;
}

export function languageSwitched(language) {
  state.language = language;
}
