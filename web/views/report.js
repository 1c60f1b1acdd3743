// The report and what was read: the tool's report as it wrote it, its
// downloads in Shift_JIS and in UTF-8, and the table of how far each file was
// read.
import { nameElement } from "./file_list.js";
import { fileName as downloadName } from "../page/names.js";
import { state } from "../page/state.js";
import { formatBytes, fragment, t } from "../page/strings.js";

const $ = (id) => document.getElementById(id);

let downloads = [];  // the addresses of the report's downloads, given back when it is drawn again

/// The report as the tool wrote it, and its downloads named from `base`.
export function showReport(base) {
  for (const url of downloads) URL.revokeObjectURL(url);
  downloads = [];
  const text = new TextDecoder("shift_jis").decode(state.model.report);
  $("report").textContent = text.replace(/\r\n/g, "\n");
  link($("download-sjis"), new Blob([state.model.report], { type: "text/plain;charset=shift_jis" }),
    downloadName(`${base}-report.txt`));
  link($("download-utf8"), new Blob([text], { type: "text/plain;charset=utf-8" }),
    downloadName(`${base}-report-utf8.txt`));
}

function link(a, blob, name) {
  const url = URL.createObjectURL(blob);
  downloads.push(url);
  a.href = url;
  a.download = name;
}

/// How much of each of `files` was read, and how it ended.
export function showRead(files) {
  const table = $("read");
  const row = (cells, header) => {
    const tr = document.createElement("tr");
    for (const [value, numeric] of cells) {
      const cell = document.createElement(header ? "th" : "td");
      if (header) cell.scope = "col";
      cell.append(value);
      if (numeric) cell.className = "n";
      tr.append(cell);
    }
    return tr;
  };
  const rows = [row([[t("read.file")], [t("read.size"), true], [t("read.read")]], true)];
  files.forEach((file, i) => {
    const data = state.model.dataBytes[i];
    const after = file.size - data - 1;
    const key = !state.model.endMarks[i] ? (data < file.size ? "read.cut" : "read.all")
      : after > 0 ? "read.early-end" : "read.end-mark";
    rows.push(row([[nameElement(file.name)], [formatBytes(file.size), true],
      [fragment(key, { count: data, after })]]));
  });
  table.replaceChildren(...rows);
}
