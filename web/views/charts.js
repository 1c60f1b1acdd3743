// The page's places for charts: each draws its chart at the width it has, again
// when that width or the page's language changes, keeps the keyboard's place in
// it and what its readout reads, and offers it as a picture with its title and
// period. A chart readied as lazy is drawn once its place is in or near the
// view, so that the page shows what is in view first and draws the rest as it
// is scrolled to.
import { focusable, pictureButtons } from "./svg.js";
import { t } from "../page/strings.js";

const $ = (id) => document.getElementById(id);
/// CSS px of a downloaded picture's chart; a PNG has twice as many.
export const kPictureWidth = 760;
// How far from the view a lazy chart's place may be and still be drawn, in
// heights of the view.
const kNearViews = 0.5;
const shown = new Map();  // the name of each place with a chart, and how to draw it
const pending = new Set();  // those to be drawn
const widths = new Map();  // the width each was drawn at
let pictureTitle = () => "";

/// The title of every picture, as `title()` gives it when one is saved.
export function setPictureTitle(title) {
  pictureTitle = title;
}

/// Fills each <section data-chart="name"> from the page's chart-section
/// template, once, as the page starts: its title `name`-title (of the text
/// `name`.title, unless data-title="" says the page writes it), then what the
/// section holds already, the chart's place `name`, its caption of the text
/// `name`.caption (`name`-caption), its readout `name`-readout and its pictures' buttons
/// `name`-svg and `name`-png.
export function fillChartSections() {
  const template = $("chart-section").content;
  for (const section of document.querySelectorAll("section[data-chart]")) {
    const name = section.dataset.chart;
    const [title, chart, caption, readout, pictures] = template.cloneNode(true).children;
    title.id = `${name}-title`;
    if (section.dataset.title === undefined) title.dataset.text = `${name}.title`;
    chart.id = name;
    caption.dataset.text = `${name}.caption`;
    caption.id = `${name}-caption`;
    readout.id = `${name}-readout`;
    const [svg, png] = pictures.querySelectorAll("button");
    svg.id = `${name}-svg`;
    png.id = `${name}-png`;
    section.id = `${name}-section`;
    section.setAttribute("aria-labelledby", title.id);
    section.replaceChildren(title, ...section.children, chart, caption, readout, pictures);
  }
}

/// Readies a chart for place `name`, whose elements are `name`, `name`-title,
/// `name`-readout, `name`-svg and `name`-png; drawCharts draws it.
/// `spec.draw(width, header)` gives { svg, items, stepDown }; `spec.title()`
/// and `spec.period()` name the picture, `spec.file()` its file;
/// `spec.choose(item, event)`, when given, is what choosing an item does;
/// `spec.lazy` waits for the place to be in or near the view, keeping the room
/// that `spec.height(width)` says the chart takes meanwhile, so that nothing
/// moves once it is drawn. The place's data-drawn is "pending" until the chart
/// is drawn, then "yes".
export function showChart(name, spec) {
  if (spec.lazy && !shown.get(name)?.lazy) nearView.observe($(name));
  shown.set(name, spec);
  pending.add(name);
  $(name).dataset.drawn = "pending";
  // A picture is drawn when it is asked for, whether or not the chart is yet.
  const readout = $(`${name}-readout`);
  pictureButtons($(`${name}-svg`), $(`${name}-png`),
    () => spec.draw(kPictureWidth, { title: pictureTitle(), chart: spec.title(), period: spec.period() }).svg,
    spec.file, (reason) => { readout.textContent = t("picture.failed", { reason }); });
}

/// The chart in place `name` as its picture is saved ({ svg, title, period }),
/// its chart drawn at `width` CSS px, or null where the place has no chart.
export function chartPicture(name, width = kPictureWidth) {
  const spec = shown.get(name);
  if (!spec) return null;
  const [title, period] = [spec.title(), spec.period()];
  return { svg: spec.draw(width, { title: pictureTitle(), chart: title, period }).svg, title, period };
}

export function hideChart(name) {
  shown.delete(name);
  pending.delete(name);
  delete $(name).dataset.drawn;
  $(name).style.height = "";
  $(name).replaceChildren();
}

/// Draws the charts readied since the last time, the lazy ones among them once
/// they are in or near the view unless `all`: their places are all measured
/// first, so that the page is laid out once for them.
export function drawCharts({ all = false } = {}) {
  const sized = [...pending].map((name) => {
    const place = $(name);
    const box = shown.get(name).lazy && !all ? place.getBoundingClientRect() : null;
    return [name, Math.floor(place.clientWidth), box];
  });
  const margin = kNearViews * innerHeight;
  for (const [name, width, box] of sized) {
    if (box && (box.bottom < -margin || box.top > innerHeight + margin || width <= 0)) {
      if (width > 0) $(name).style.height = `${shown.get(name).height(width)}px`;
      continue;
    }
    pending.delete(name);
    draw(name, width);
  }
}

/// Draws every chart again, as after a change of language: all at once, so
/// that no chart or readout is left in the other language.
export function redrawCharts() {
  for (const name of shown.keys()) pending.add(name);
  drawCharts({ all: true });
}

function draw(name, width) {
  const spec = shown.get(name);
  const holder = $(name);
  const readout = $(`${name}-readout`);
  widths.set(name, width);
  if (width <= 0) return;
  // The item in focus keeps it when the chart is drawn again.
  const had = holder.contains(document.activeElement)
    ? [...holder.querySelectorAll(".focusable")].indexOf(document.activeElement) : -1;
  const { svg, items, stepDown = 1 } = spec.draw(width, null);
  svg.setAttribute("role", "group");
  svg.setAttribute("aria-labelledby", `${name}-title`);
  focusable(svg, items, readout, { stepDown, choose: spec.choose });
  holder.replaceChildren(svg);
  holder.style.height = "";
  holder.dataset.drawn = "yes";
  if (had >= 0 && had < items.length) {
    items[0].element.setAttribute("tabindex", "-1");
    items[had].element.setAttribute("tabindex", "0");
    items[had].element.focus();
  }
  // What was read out is read out again, in the words of the chart as drawn.
  const read = Number(readout.dataset.item ?? -1);
  if (read >= 0 && read < items.length) {
    readout.textContent = items[read].text;
  } else {
    readout.textContent = "";
    delete readout.dataset.item;
  }
}

/// Forgets what the charts' readouts read: a new run's charts read nothing yet.
export function clearReadouts() {
  for (const readout of document.querySelectorAll(".readout")) {
    readout.textContent = "";
    delete readout.dataset.item;
  }
}

// A lazy chart is drawn as its place comes near the view.
const nearView = new IntersectionObserver((entries) => {
  if (entries.some((entry) => entry.isIntersecting && pending.has(entry.target.id))) drawCharts();
}, { rootMargin: `${kNearViews * 100}% 0px` });

// A chart follows the width of its place, as the window turns or is resized.
const resized = new ResizeObserver(() => {
  for (const name of shown.keys()) {
    if (Math.floor($(name).clientWidth) !== widths.get(name)) pending.add(name);
  }
  drawCharts();
});

export function watchChartWidths(root) {
  resized.observe(root);
}
