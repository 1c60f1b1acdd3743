// The page: takes the logs the reader chooses or drops, runs the tool's core on
// them in a worker, and shows the report and its pictures. Every rule of the
// log and of the report is the core's; the page does files, progress, display.
const $ = (id) => document.getElementById(id);
const SVG = "http://www.w3.org/2000/svg";
const kWeekdays = ["日", "月", "火", "水", "木", "金", "土"];
const kWeekdayNames = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
const kFirstYear = 1951;
const number = new Intl.NumberFormat("en");

const core = WebAssembly.compile(
  Uint8Array.from(atob($("core").textContent.trim()), (c) => c.charCodeAt(0)),
);
const workerUrl = URL.createObjectURL(
  new Blob([$("worker-source").textContent], { type: "text/javascript" }),
);

let files = [];
let worker = null;
let totalBytes = 0;
let downloads = [];
let runs = 0;

function setState(state, message) {
  document.body.dataset.state = state;
  $("status").textContent = message;
}

function note(text) {
  const li = document.createElement("li");
  li.textContent = text;
  $("notes").append(li);
}

function byteSize(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  const units = ["KiB", "MiB", "GiB", "TiB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(value < 10 ? 2 : 1)} ${units[unit]}`;
}

// ---- Choosing files ----

function take(chosen, folders) {
  const taken = chosen.filter((f) => f instanceof File);
  taken.sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true }));
  files = taken;
  showOrder();
  const notes = folders.map((name) => `${name} is a folder: drop or choose the log files in it.`);
  if (files.length === 0) {
    runs += 1;
    if (worker) worker.terminate();
    worker = null;
    $("results").hidden = true;
    $("notes").replaceChildren();
    notes.forEach(note);
    setState("failed", folders.length > 0 ? "A folder cannot be read as a log." : "No file was chosen.");
    return;
  }
  start(notes);
}

function showOrder() {
  const list = $("order");
  list.replaceChildren();
  files.forEach((file, i) => {
    const li = document.createElement("li");
    li.textContent = `${file.name} (${byteSize(file.size)})`;
    for (const [label, step] of [["Up", -1], ["Down", 1]]) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.setAttribute("aria-label", `Read ${file.name} ${step < 0 ? "earlier" : "later"}`);
      button.disabled = i + step < 0 || i + step >= files.length;
      button.addEventListener("click", () => {
        [files[i], files[i + step]] = [files[i + step], files[i]];
        showOrder();
        list.children[i + step].querySelectorAll("button")[step < 0 ? 0 : 1]?.focus();
        start();
      });
      li.append(button);
    }
    list.append(li);
  });
}

$("files").addEventListener("change", (event) => {
  take([...event.target.files], []);
  event.target.value = "";
});

const drop = $("drop");
for (const name of ["dragenter", "dragover"]) {
  drop.addEventListener(name, (event) => {
    event.preventDefault();
    drop.classList.add("over");
  });
}
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (event) => {
  event.preventDefault();
  drop.classList.remove("over");
  const chosen = [];
  const folders = [];
  const items = [...(event.dataTransfer.items || [])].filter((item) => item.kind === "file");
  if (items.length > 0) {
    for (const item of items) {
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      const file = item.getAsFile();
      if (entry && entry.isDirectory) folders.push(entry.name);
      else if (file) chosen.push(file);
    }
  } else {
    chosen.push(...event.dataTransfer.files);
  }
  take(chosen, folders);
});
// A file dropped beside the zone is not opened by the browser in place of the page.
window.addEventListener("dragover", (event) => event.preventDefault());
window.addEventListener("drop", (event) => event.preventDefault());

// ---- What a file's first bytes tell ----

const kSignatures = [
  [[0x1f, 0x8b], "gzip-compressed"],
  [[0x50, 0x4b, 0x03, 0x04], "a ZIP archive"],
  [[0x42, 0x5a, 0x68], "bzip2-compressed"],
  [[0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00], "xz-compressed"],
  [[0x28, 0xb5, 0x2f, 0xfd], "zstd-compressed"],
  [[0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c], "a 7-Zip archive"],
  [[0x52, 0x61, 0x72, 0x21], "a RAR archive"],
  [[0x4c, 0x48, 0x41], "LHA-compressed"],
  [[0x89, 0x50, 0x4e, 0x47], "a PNG picture"],
  [[0xff, 0xd8, 0xff], "a JPEG picture"],
  [[0x47, 0x49, 0x46, 0x38], "a GIF picture"],
  [[0x25, 0x50, 0x44, 0x46], "a PDF document"],
];

async function sniff(file) {
  if (file.size === 0) return `${file.name} is empty.`;
  let head;
  try {
    head = new Uint8Array(await file.slice(0, 8).arrayBuffer());
  } catch {
    return null;  // the run says what cannot be read
  }
  for (const [bytes, what] of kSignatures) {
    if (bytes.every((b, i) => head[i] === b)) {
      const compressed = what.includes("compressed") || what.includes("archive");
      return `${file.name} looks ${compressed ? "" : "like "}${what}, not a log` +
        (compressed ? ": unpack it first and choose the log inside." : ".");
    }
  }
  return null;
}

// ---- The run ----

async function start(notes = []) {
  if (worker) worker.terminate();
  worker = null;
  for (const url of downloads) URL.revokeObjectURL(url);
  downloads = [];
  $("results").hidden = true;
  $("notes").replaceChildren();
  notes.forEach(note);
  totalBytes = files.reduce((sum, f) => sum + f.size, 0);
  $("progress").max = Math.max(totalBytes, 1);
  $("progress").value = 0;
  $("count").textContent = "";
  setState("running", `Reading ${files.length === 1 ? files[0].name : `${files.length} files`}…`);
  $("stop").disabled = false;
  const chosen = [...files];
  const run = ++runs;
  const warnings = await Promise.all(chosen.map(sniff));
  if (run !== runs) return;  // another run began meanwhile
  for (const warning of warnings) if (warning) note(warning);
  const me = new Worker(workerUrl);
  worker = me;
  me.onmessage = (event) => {
    if (worker !== me) return;
    const message = event.data;
    if (message.kind === "progress") {
      $("progress").value = message.bytesRead;
      $("count").textContent = `${number.format(message.messages)} messages`;
      return;
    }
    finish(me, message);
  };
  me.onerror = (event) => {
    event.preventDefault();
    if (worker !== me) return;
    finish(me, { kind: "error", reason: event.message || "the run stopped" });
  };
  const module = await core;
  if (worker === me) me.postMessage({ module, files: chosen });
}

$("stop").addEventListener("click", () => {
  if (!worker) return;
  runs += 1;
  worker.terminate();
  worker = null;
  $("stop").disabled = true;
  setState("stopped", `Stopped after ${$("count").textContent || "0 messages"}; no report was made.`);
});

function finish(me, result) {
  me.terminate();
  worker = null;
  $("stop").disabled = true;
  if (result.kind === "error") {
    setState("failed", `The run failed: ${result.reason}`);
    return;
  }
  $("progress").value = $("progress").max;
  // What the core's memory was once the run was ready, and at its end: a log of
  // any size reads in the same memory.
  document.body.dataset.memoryStart = result.memoryBefore;
  document.body.dataset.memoryEnd = result.memoryAfter;
  $("count").textContent = `${number.format(result.messages)} messages`;
  if (result.unreadable) {
    note(`${result.unreadable.name} could not be read to its end (${result.unreadable.why}): ` +
      "the report counts what was read before. The tool says \"Read error.\" here.");
  }
  if (result.messages === 0 && !result.unreadable) {
    note("No message was found: not one header block (\"Message  #\", \"Time:\", \"Subj:\"). " +
      "Below is the report the tool writes for such a log.");
  }
  showResults(result);
  const secs = result.seconds.toFixed(2);
  if (result.status === 0) {
    setState("done", `Done: ${number.format(result.messages)} messages by ` +
      `${number.format(result.posters)} posters, read in ${secs} s.`);
  } else {
    setState("failed", `Read error: a file could not be read to its end; the report counts what was read.`);
  }
}

// ---- Showing the results ----

function showResults(result) {
  const text = new TextDecoder("shift_jis").decode(result.report);
  $("report").textContent = text.replace(/\r\n/g, "\n");
  const base = files.length === 1 ? files[0].name.replace(/\.[^.]*$/, "") : "joined";
  link($("download-sjis"), new Blob([result.report], { type: "text/plain;charset=shift_jis" }),
    `${base}-report.txt`);
  link($("download-utf8"), new Blob([text], { type: "text/plain;charset=utf-8" }),
    `${base}-report-utf8.txt`);
  showRead(result);
  $("results").hidden = false;
  drawHeatmap(result);
  drawRanking(result);
  drawMonths(result);
}

function link(a, blob, name) {
  const url = URL.createObjectURL(blob);
  downloads.push(url);
  a.href = url;
  a.download = name;
}

function showRead(result) {
  const table = $("read");
  table.replaceChildren();
  const row = (cells, header) => {
    const tr = document.createElement("tr");
    for (const [value, numeric] of cells) {
      const cell = document.createElement(header ? "th" : "td");
      cell.textContent = value;
      if (numeric) cell.className = "n";
      tr.append(cell);
    }
    table.append(tr);
  };
  row([["File"], ["Bytes read as log", true]], true);
  files.forEach((file, i) => {
    const data = result.dataBytes[i];
    const rest = file.size - data;
    row([[file.name], [number.format(data) + (rest > 0 ? ` of ${number.format(file.size)}` : ""), true]]);
  });
  row([["Messages"], [number.format(result.messages), true]]);
  row([["Posters"], [number.format(result.posters), true]]);
}

function svgElement(name, attributes, text) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

// One tab stop for a whole chart; the arrow keys move between its values, and
// the value in focus or under the pointer is read out beside the chart.
function focusable(svg, items, readout, stepDown) {
  items.forEach((item, i) => {
    item.element.classList.add("focusable");
    item.element.setAttribute("tabindex", i === 0 ? "0" : "-1");
    item.element.setAttribute("role", "img");
    item.element.setAttribute("aria-label", item.text);
    item.element.append(svgElement("title", {}, item.text));
    const show = () => { readout.textContent = item.text; };
    item.element.addEventListener("focus", show);
    item.element.addEventListener("pointerenter", show);
  });
  svg.addEventListener("keydown", (event) => {
    const at = items.findIndex((item) => item.element === document.activeElement);
    if (at < 0) return;
    const steps = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: stepDown, ArrowUp: -stepDown,
      Home: -at, End: items.length - 1 - at };
    const step = steps[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const next = Math.min(items.length - 1, Math.max(0, at + step));
    items[at].element.setAttribute("tabindex", "-1");
    items[next].element.setAttribute("tabindex", "0");
    items[next].element.focus();
  });
}

// Light to dark through blue and green: a sequential scale that readers with
// any kind of colour blindness see in order (viridis, reversed).
const kScale = ["#fde725", "#7ad151", "#22a884", "#2a788e", "#414487", "#440154"];
function shade(value, most) {
  if (value === 0 || most === 0) return "#ffffff";
  const at = (Math.sqrt(value / most)) * (kScale.length - 1);
  const low = Math.floor(at);
  const high = Math.min(low + 1, kScale.length - 1);
  const mix = (a, b, t) => Math.round(a + (b - a) * t);
  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  const [a, b] = [rgb(kScale[low]), rgb(kScale[high])];
  return `rgb(${mix(a[0], b[0], at - low)},${mix(a[1], b[1], at - low)},${mix(a[2], b[2], at - low)})`;
}

function drawHeatmap(result) {
  const cell = 26;
  const left = 40;
  const top = 22;
  const right = 70;
  const width = left + 24 * cell + right;
  const height = top + 7 * cell + 30;
  const svg = svgElement("svg", { viewBox: `0 0 ${width} ${height}`, width,
    "aria-labelledby": "heatmap-title" });
  const most = Math.max(0, ...result.cells.flat());
  const items = [];
  for (let h = 0; h < 24; ++h) {
    svg.append(svgElement("text", { x: left + h * cell + cell / 2, y: top - 8, "text-anchor": "middle" }, String(h)));
  }
  for (let w = 0; w < 7; ++w) {
    svg.append(svgElement("text", { x: left - 8, y: top + w * cell + cell / 2 + 4, "text-anchor": "end",
      lang: "ja" }, kWeekdays[w]));
    for (let h = 0; h < 24; ++h) {
      const value = result.cells[w][h];
      const rect = svgElement("rect", { x: left + h * cell + 1, y: top + w * cell + 1, width: cell - 2,
        height: cell - 2, fill: shade(value, most), stroke: "#d0d3d8", "data-weekday": w, "data-hour": h,
        "data-count": value });
      svg.append(rect);
      items.push({ element: rect, text: `${kWeekdayNames[w]}, ${h}:00 to ${h}:59: ${number.format(value)} messages` });
    }
    // The report's own weekday count as the row's margin.
    svg.append(svgElement("text", { x: left + 24 * cell + 8, y: top + w * cell + cell / 2 + 4,
      class: "margin", "data-weekday": w }, number.format(result.weekdays[w])));
  }
  // And its hour counts as the columns' margin, turned to fit.
  for (let h = 0; h < 24; ++h) {
    const x = left + h * cell + cell / 2;
    const y = top + 7 * cell + 8;
    svg.append(svgElement("text", { x, y, "text-anchor": "end", transform: `rotate(-90 ${x} ${y}) translate(0 4)`,
      class: "margin", "data-hour": h, "font-size": 9 }, number.format(result.hours[h])));
  }
  focusable(svg, items, $("heatmap-readout"), 24);
  $("heatmap").replaceChildren(svg);
  $("heatmap-readout").textContent = "Row margins: the report's weekday counts; column margins: its hour counts.";
}

function drawRanking(result) {
  const rows = result.ranked;
  const barLeft = 230;
  const barWidth = 420;
  const row = 22;
  const width = barLeft + barWidth + 60;
  const svg = svgElement("svg", { viewBox: `0 0 ${width} ${rows.length * row + 6}`, width,
    "aria-labelledby": "ranking-title" });
  const most = Math.max(1, ...rows.map((r) => r.posts));
  const items = [];
  rows.forEach((r, i) => {
    const y = i * row + 3;
    const fresh = r.posts - r.replies;
    const g = svgElement("g", {});
    g.append(svgElement("text", { x: 0, y: y + 14, lang: "ja" }, `${r.place}. ${r.id} ${r.hn.trim()}`.slice(0, 34)));
    const wNew = (fresh / most) * barWidth;
    const wReply = (r.replies / most) * barWidth;
    g.append(svgElement("rect", { x: barLeft, y, width: wNew, height: row - 6, fill: "#0072B2" }));
    g.append(svgElement("rect", { x: barLeft + wNew, y, width: wReply, height: row - 6, fill: "#E69F00" }));
    g.append(svgElement("text", { x: barLeft + wNew + wReply + 6, y: y + 13 }, number.format(r.posts)));
    svg.append(g);
    items.push({ element: g, text: `${r.place}. ${r.id}${r.hn}: ${number.format(r.posts)} messages, ` +
      `${number.format(fresh)} new posts and ${number.format(r.replies)} replies` });
  });
  focusable(svg, items, $("ranking-readout"), 1);
  $("ranking").replaceChildren(rows.length ? svg : document.createTextNode("No poster."));
  $("ranking-readout").textContent = "";
}

function drawMonths(result) {
  const used = result.months.map((count, i) => [count, i]).filter(([count]) => count > 0);
  const holder = $("months");
  if (used.length === 0) {
    holder.replaceChildren(document.createTextNode("No message has a date in 1951 to 2050."));
    return;
  }
  const first = used[0][1];
  const last = used[used.length - 1][1];
  const count = last - first + 1;
  const bar = Math.max(3, Math.min(24, Math.floor(900 / count)));
  const height = 140;
  const width = Math.max(240, 50 + count * bar);
  const svg = svgElement("svg", { viewBox: `0 0 ${width} ${height + 34}`, width,
    "aria-labelledby": "months-title" });
  const most = Math.max(...used.map(([c]) => c));
  svg.append(svgElement("text", { x: 0, y: 12 }, number.format(most)));
  const items = [];
  for (let m = first; m <= last; ++m) {
    const value = result.months[m];
    const year = kFirstYear + Math.floor(m / 12);
    const month = (m % 12) + 1;
    const h = (value / most) * height;
    const x = 50 + (m - first) * bar;
    const rect = svgElement("rect", { x, y: height - h + 4, width: Math.max(1, bar - 1), height: Math.max(h, 0.5),
      fill: "#0072B2" });
    svg.append(rect);
    if (month === 1 || m === first) {
      svg.append(svgElement("text", { x, y: height + 20 }, String(year)));
    }
    items.push({ element: rect, text: `${year}-${String(month).padStart(2, "0")}: ${number.format(value)} messages` });
  }
  focusable(svg, items, $("months-readout"), 12);
  holder.replaceChildren(svg);
  $("months-readout").textContent = result.outsideMonths > 0
    ? `${number.format(result.outsideMonths)} messages have a date outside 1951 to 2050 or a month outside 1 to 12.`
    : "";
}
