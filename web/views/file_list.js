// The logs being chosen: the file input, the drop zone and the list of the
// files in the order in which they are read, with a file's buttons to move it.
import { canDrop, sortByName } from "../page/files.js";
import { fileMoved, state } from "../page/state.js";
import { formatBytes, t } from "../page/strings.js";

const $ = (id) => document.getElementById(id);

let onOrder = () => {};

/// Calls `take(files, folders)` when files are chosen or dropped, and `reorder()`
/// when the reader moves one.
export function watchChoices(take, reorder) {
  onOrder = reorder;
  // The words speak of dropping only where it can be done.
  const droppable = canDrop();
  $("drop").classList.toggle("droppable", droppable);
  $("drop-hint").dataset.text = droppable ? "drop.hint" : "drop.hint-touch";
  $("drop-hint").textContent = t($("drop-hint").dataset.text);
  $("files").addEventListener("change", (event) => {
    const chosen = [...event.target.files];
    event.target.value = "";
    if (chosen.length > 0) take(sortByName(chosen), []);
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
    // A drop of text, a link or nothing at all leaves everything as it was.
    if (chosen.length === 0 && folders.length === 0) return;
    take(sortByName(chosen), folders);
  });
  // A file dropped beside the zone is not opened by the browser in place of the page.
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => event.preventDefault());
}

/// A file's name, isolated from the text around it, cut to fit with the whole
/// name in its title.
export function nameElement(name) {
  const element = document.createElement("bdi");
  element.className = "file-name";
  element.textContent = name;
  element.title = name;
  return element;
}

export function showOrder(focus) {
  const list = $("order");
  list.replaceChildren();
  const files = state.files;
  files.forEach((file, i) => {
    const li = document.createElement("li");
    const size = document.createElement("span");
    size.className = "size";
    size.textContent = ` (${formatBytes(file.size)})`;
    li.append(nameElement(file.name), size);
    for (const [key, step] of [["order.up", -1], ["order.down", 1]]) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = t(key);
      button.dataset.step = step;
      // The visible word starts the name, the file follows it.
      button.setAttribute("aria-label", t(`${key}.label`, { name: file.name }));
      button.disabled = i + step < 0 || i + step >= files.length;
      button.addEventListener("click", () => {
        fileMoved(i, step);
        showOrder({ at: i + step, step });
        onOrder();
      });
      li.append(button);
    }
    list.append(li);
  });
  if (focus) {
    // The moved file's button for the same way, or its other one at an end.
    const buttons = [...list.children[focus.at].querySelectorAll("button")];
    const same = buttons.find((b) => Number(b.dataset.step) === focus.step);
    (same && !same.disabled ? same : buttons.find((b) => !b.disabled))?.focus();
  }
}
