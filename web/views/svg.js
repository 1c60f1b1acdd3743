// What the charts share: making SVG elements, one tab stop per chart with the
// arrow keys between its values, the colour scale, how wide a text is drawn,
// and a chart as a picture to download, in SVG or in PNG at twice its size.
import { fileName } from "../page/names.js";

const kSvg = "http://www.w3.org/2000/svg";

/// Chart text is never drawn smaller than this, in CSS pixels.
export const kTextPx = 12;
const kFont = "system-ui, 'Noto Sans CJK JP', 'IPAGothic', 'Hiragino Sans', 'Meiryo', sans-serif";
const kInk = "#1d1d1f";
export const kMuted = "#5f6368";
export const kLine = "#d0d3d8";
export const kNewColour = "#0072B2";
export const kReplyColour = "#E69F00";
/// The blank around a picture, in CSS pixels.
export const kPictureMargin = 16;
// A picture's header: its title, what it shows and its period, a line each.
const kHeaderLines = [{ key: "title", px: 16, bold: true }, { key: "chart", px: 13 }, { key: "period", px: kTextPx }];
const kHeaderLineGap = 8;

// Text in XML 1.0 holds no control character but tab, LF and CR, and no
// U+FFFE, U+FFFF or lone surrogate: a name from a log may hold any of them. A
// control character is shown by its picture (U+2400 on), the rest as U+FFFD,
// so that every picture is well-formed whatever the bytes.
const kNotXml = /[\u0000-\u001f\u007f]|[\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
export function xmlText(text) {
  return String(text).replace(kNotXml, (c) => {
    const code = c.charCodeAt(0);
    return code < 0x20 ? String.fromCharCode(0x2400 + code) : code === 0x7f ? "\u2421" : "\ufffd";
  }).replace(kDirections, (c) => `\u27e8${kDirectionNames[c]}\u27e9`);
}

// A picture is one line of text in one direction: a mark or an override from a
// file's name or a typed title would turn the rest of its line around, so it
// is shown by its name, as ⟨RLO⟩. Shift_JIS has none, so no log's text is
// changed by this.
const kDirectionNames = { "\u061c": "ALM", "\u200e": "LRM", "\u200f": "RLM", "\u202a": "LRE", "\u202b": "RLE",
  "\u202c": "PDF", "\u202d": "LRO", "\u202e": "RLO", "\u2066": "LRI", "\u2067": "RLI", "\u2068": "FSI",
  "\u2069": "PDI" };
const kDirections = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

export function svgElement(name, attributes = {}, text) {
  const element = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, xmlText(value));
  if (text !== undefined) element.textContent = xmlText(text);
  return element;
}

/// An SVG drawn at `width` CSS pixels, one unit a pixel, so that its text keeps
/// its size. With `header` ({ title, chart, period }) it is a picture of its
/// own: a blank margin around it, and above the chart the picture's title,
/// what the chart shows and its period, each on a line of its own; a title too
/// long is cut, the period never. `body` is where the chart is drawn, at 0, 0.
export function chartSvg(width, height, header) {
  if (!header) {
    const svg = svgElement("svg", { xmlns: kSvg, width, height, viewBox: `0 0 ${width} ${height}`,
      "font-family": kFont, "font-size": kTextPx, fill: kInk });
    return { svg, body: svg };
  }
  const lines = kHeaderLines.filter((line) => header[line.key]);
  const top = lines.reduce((y, line) => y + line.px + kHeaderLineGap, 0) + 6;
  const [outerWidth, outerHeight] = [width + 2 * kPictureMargin, height + top + 2 * kPictureMargin];
  const svg = svgElement("svg", { xmlns: kSvg, width: outerWidth, height: outerHeight,
    viewBox: `0 0 ${outerWidth} ${outerHeight}`, "font-family": kFont, "font-size": kTextPx, fill: kInk });
  svg.append(svgElement("rect", { width: outerWidth, height: outerHeight, fill: "#ffffff" }));
  let y = kPictureMargin;
  for (const line of lines) {
    y += line.px + kHeaderLineGap;
    // Bold text is measured a tenth wider: a font without a bold face is
    // drawn thicker, and so wider.
    const text = line.key === "period" ? header.period
      : fitText(header[line.key], width, line.bold ? 1.1 * line.px : line.px);
    svg.append(svgElement("text", { x: kPictureMargin, y: y - kHeaderLineGap / 2, "font-size": line.px,
      class: `picture-${line.key}`, ...(line.bold ? { "font-weight": "bold" } : {}),
      ...(line.key === "period" ? { fill: kMuted } : {}) }, text));
  }
  const body = svgElement("g", { transform: `translate(${kPictureMargin} ${kPictureMargin + top})` });
  svg.append(body);
  return { svg, body };
}

/// A legend of `entries` ([colour, text] each) along `body`'s top edge, each
/// a square of its colour and its text, its squares' tops at `top`.
export function drawLegend(body, entries, top) {
  let x = 0;
  for (const [colour, text] of entries) {
    body.append(svgElement("rect", { x, y: top, width: 12, height: 12, fill: colour }));
    body.append(svgElement("text", { x: x + 16, y: top + 11 }, text));
    x += 16 + textWidth(text) + 16;
  }
}

/// About how wide `text` is drawn at `px`, erring wide: wide characters fill a
/// square, capitals most of one, the rest a little over half.
export function textWidth(text, px = kTextPx) {
  let width = 0;
  for (const c of String(text)) {
    const code = c.codePointAt(0);
    width += px * (code > 0x2e7f ? 1 : c >= "A" && c <= "Z" ? 0.75 : 0.62);
  }
  return width;
}

/// `text` cut with an ellipsis to fit `width`.
export function fitText(text, width, px = kTextPx) {
  if (textWidth(text, px) <= width) return text;
  let kept = "";
  for (const c of String(text)) {
    if (textWidth(kept + c + "…", px) > width) break;
    kept += c;
  }
  return kept + "…";
}

// Light to dark through green and blue: a sequential scale that readers with
// any kind of colour blindness see in order (viridis, reversed).
export const kScale = ["#fde725", "#7ad151", "#22a884", "#2a788e", "#414487", "#440154"];

/// The colour of `value` on a scale up to `most`; white for nothing.
export function shade(value, most) {
  if (value === 0 || most === 0) return "#ffffff";
  const at = Math.sqrt(value / most) * (kScale.length - 1);
  const low = Math.floor(at);
  const high = Math.min(low + 1, kScale.length - 1);
  const mix = (a, b, t) => Math.round(a + (b - a) * t);
  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  const [a, b] = [rgb(kScale[low]), rgb(kScale[high])];
  return `rgb(${mix(a[0], b[0], at - low)},${mix(a[1], b[1], at - low)},${mix(a[2], b[2], at - low)})`;
}

/// One tab stop for a whole chart: the arrow keys move between its items, Home
/// and End to its ends, and the item in focus or under the pointer is read out
/// (its index kept as the readout's data-item, so that a chart drawn again reads
/// out the same item in its new words). With `stepDown` above 1 the items are a
/// grid of rows that long: Up and Down step between rows, Left and Right stay
/// in theirs. `choose`, when given, is what Enter, Space or a click on an item
/// does.
export function focusable(svg, items, readout, { stepDown = 1, choose } = {}) {
  items.forEach((item, i) => {
    const element = item.element;
    element.classList.add("focusable");
    element.setAttribute("tabindex", i === 0 ? "0" : "-1");
    element.setAttribute("role", choose ? "button" : "img");
    element.setAttribute("aria-label", item.text);
    element.append(svgElement("title", {}, item.text));
    const show = () => {
      readout.textContent = item.text;
      readout.dataset.item = i;
    };
    element.addEventListener("focus", show);
    element.addEventListener("pointerenter", show);
    if (choose) element.addEventListener("click", (event) => choose(item, event));
  });
  svg.addEventListener("keydown", (event) => {
    const at = items.findIndex((item) => item.element === document.activeElement);
    if (at < 0) return;
    if (choose && (event.key === "Enter" || event.key === " ")) {
      event.preventDefault();
      choose(items[at], event);
      return;
    }
    const column = stepDown > 1 ? at % stepDown : at;
    const rowEnd = stepDown > 1 ? stepDown - 1 - column : items.length - 1 - at;
    const steps = { ArrowRight: Math.min(1, rowEnd), ArrowLeft: -Math.min(1, column), ArrowDown: stepDown,
      ArrowUp: -stepDown, Home: -at, End: items.length - 1 - at };
    const step = steps[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const next = at + step;
    if (next < 0 || next >= items.length || next === at) return;
    items[at].element.setAttribute("tabindex", "-1");
    items[next].element.setAttribute("tabindex", "0");
    items[next].element.focus();
  });
}

// ---- Pictures to download ----

/// Saves `blob` as the file `name` (made a file's name), as a click on
/// `button` asked.
export function save(button, blob, name) {
  if (button.dataset.href) URL.revokeObjectURL(button.dataset.href);
  const url = URL.createObjectURL(blob);
  const file = fileName(name);
  // Kept on the button, where a test finds what was saved.
  button.dataset.href = url;
  button.dataset.file = file;
  const link = document.createElement("a");
  link.href = url;
  link.download = file;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
}

export function svgBlob(svg) {
  const text = `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(svg)}\n`;
  return new Blob([text], { type: "image/svg+xml" });
}

/// The picture as PNG, drawn at twice the size of its SVG.
export async function pngBlob(svg) {
  const width = Number(svg.getAttribute("width"));
  const height = Number(svg.getAttribute("height"));
  const url = URL.createObjectURL(svgBlob(svg));
  try {
    const image = new Image(width, height);
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = 2 * width;
    canvas.height = 2 * height;
    const context = canvas.getContext("2d");
    context.scale(2, 2);
    context.drawImage(image, 0, 0, width, height);
    return await new Promise((done, fail) =>
      canvas.toBlob((blob) => (blob ? done(blob) : fail(new Error("no PNG"))), "image/png"));
  } finally {
    URL.revokeObjectURL(url);
  }
}

/// Wires a picture's two download buttons: `picture()` draws the picture anew
/// when one is asked for, `name()` is its file name without the extension, and
/// `failed(reason)` is told when no PNG could be made of it.
export function pictureButtons(svgButton, pngButton, picture, name, failed = () => {}) {
  svgButton.onclick = () => save(svgButton, svgBlob(picture()), `${name()}.svg`);
  pngButton.onclick = async () => {
    if (pngButton.getAttribute("aria-busy") === "true") return;
    pngButton.setAttribute("aria-busy", "true");
    delete pngButton.dataset.failed;
    try {
      save(pngButton, await pngBlob(picture()), `${name()}.png`);
    } catch (error) {
      pngButton.dataset.failed = String(error?.message ?? error);
      failed(pngButton.dataset.failed);
    } finally {
      pngButton.removeAttribute("aria-busy");
    }
  };
}
