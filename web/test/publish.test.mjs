// The page to publish, as the page saves it: a file that holds no script, no
// handler and no address to load, that parses without one error, that reads
// at 390 and 1280 px and prints on A4, whose figures are the page's, whose
// ranking table is the tool's report row for row, whose topics are a plain
// count of the log's subjects and whose report is the tool's; for the board,
// a period and one poster.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import { inflateSync } from "node:zlib";
import { accessibility, blocksOf, browserKind, chartDrawn, downloaded, dropFiles, endOfRun, expectRun, inFolder,
  kLanguages, logOf, openPage, postersOf, scratch, scratchFile, shownDate, topicsOf, typeInto } from "./helpers.mjs";

const number = (n) => n.toLocaleString("en-US");
const two = (n) => String(n).padStart(2, "0");

// What the board's messages are about, as their subject lines have them
// after "Subj: " and a reply mark: 雑談 (8E 47 92 6B), markup, ｵﾌ会 (B5 CC
// 89 EF), オフ会の日程 (83 49 83 74 89 EF 82 CC 93 FA 92 F6) and a subject
// too long for a bar's label, and more topics than the chart shows.
const kSubjects = ["hello", "\x8e\x47\x92\x6b", "<i>&amp;</i>", "\xb5\xcc\x89\xef",
  "\x83\x49\x83\x74\x89\xef\x82\xcc\x93\xfa\x92\xf6 for the spring meeting of the board and of all its members",
  ...Array.from({ length: 20 }, (_, k) => `talk ${k}`)];
// The reply marks, Ｒｅ： (82 71 82 85 81 46) among them.
const kMarks = ["Re: ", "Re:", "RE: ", "Re^2: ", "Re> ", "\x82\x71\x82\x85\x81\x46"];

// A generator of numbers below n, from `seed`.
function numbers(seed) {
  return (n) => {
    seed = (seed * 48271) % 2147483647;
    return Math.floor((seed / 2147483647) * n);
  };
}

// Six months of a board: thirty posters, one whose handle name is markup,
// one in katakana and one with the byte 0x80, which Shift_JIS reads as the
// control character U+0080; each ID and name short enough for the report's
// columns. Its subjects are drawn apart from the rest.
function boardLog() {
  const names = Array.from({ length: 30 }, (_, i) => `name${i}`);
  names[3] = "<b>&\"x'</b>";
  names[5] = Buffer.from([0x83, 0x7a, 0x83, 0x56]);  // ホシ
  names[7] = Buffer.from([0x61, 0x80, 0x62]);
  const next = numbers(7);
  const about = numbers(11);
  const blocks = [];
  for (let month = 1; month <= 6; ++month) {
    for (let day = 1; day <= 28; day += 1 + next(3)) {
      for (let k = 0; k < 3; ++k) {
        const poster = Math.min(next(30), next(30));
        const reply = next(3) > 0;
        const subject = kSubjects[Math.min(about(kSubjects.length), about(kSubjects.length))];
        blocks.push({ id: `id${String(poster).padStart(2, "0")}`, hn: names[poster], reply,
          subject: Buffer.from(` ${reply ? kMarks[about(kMarks.length)] : ""}${subject}`, "latin1"),
          date: `01/${two(month)}/${two(day)} ${two(next(24))}:${two(next(60))}:00` });
      }
    }
  }
  return logOf(blocks);
}

// Shift_JIS texts decoded as the browser of `page` decodes them (it reads
// 0x80 as U+0080, where node's decoder has U+FFFD).
async function decodeIn(page, texts) {
  return page.evaluate((texts) => texts.map((base64) =>
    new TextDecoder("shift_jis").decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)))),
  texts.map((bytes) => Buffer.from(bytes).toString("base64")));
}

// The ranking rows of a report in Shift_JIS, by the report's byte columns:
// place, ID, handle name, posts (new/replies/share), the first post (its year
// of two digits as the tool reads them), days and per day.
async function reportRows(page, report) {
  const lines = [];
  for (let at = 0; at < report.length;) {
    const end = report.indexOf("\r\n", at);
    lines.push(report.subarray(at, end < 0 ? report.length : end));
    at = end < 0 ? report.length : end + 2;
  }
  const rule = lines.findIndex((line) => /^-{77}$/.test(line.toString("latin1")));
  const rowLines = lines.slice(rule + 1, lines.indexOf(lines.slice(rule + 1).find((line) => line.length === 0)));
  const kFields = [[0, 4], [6, 14], [14, 31], [31, 35], [37, 41], [42, 46], [47, 50], [52, 60], [64, 69], [70, 77]];
  const decoded = await decodeIn(page,
    rowLines.flatMap((line) => kFields.map(([from, to]) => line.subarray(from, to))));
  return rowLines.map((_, i) => {
    const [place, id, hn, posts, fresh, replies, share, first, days, perDay] =
      decoded.slice(i * kFields.length, (i + 1) * kFields.length).map((field) => field.trim());
    const [yy, month, day] = first.split(".").map(Number);
    return { place: Number(place), id, hn, posts: Number(posts), fresh: Number(fresh), replies: Number(replies), share,
      first: { year: yy <= 50 ? 2000 + yy : 1900 + yy, month, day }, days: Number(days), perDay };
  });
}

// The report as the saved page shows it: decoded, its lines ended by LF, a
// control character but a tab shown by its value.
async function reportShown(page, report) {
  const [text] = await decodeIn(page, [report]);
  return readable(text.replace(/\r\n/g, "\n"));
}

const readable = (text) => text.replace(/[\u0080-\u009f]/g, (c) => `⟨${c.charCodeAt(0).toString(16).toUpperCase()}⟩`);

// A row of the report as the saved table shows it in `language`: a control
// character shown by its value, as the page shows a byte it cannot read.
function shownRow(row, language) {
  return [number(row.place), readable(row.id), readable(row.hn), number(row.posts), number(row.fresh),
    number(row.replies), row.share, shownDate(row.first, language), number(row.days), row.perDay];
}

// The topics of `blocks` that the saved page shows, counted plainly (see
// topicsOf): the first `size` by most replies, then most messages, then first
// appearance; each as the saved table shows it in `language`, its opener by
// their ID and handle name.
async function topicRows(page, blocks, size, language) {
  const ranked = topicsOf(blocks).topics.map((topic, index) => ({ ...topic, index }))
    .sort((a, b) => b.replies - a.replies || b.messages - a.messages || a.index - b.index).slice(0, size);
  const posters = new Map(blocks.map((b) => [b.id.toString("latin1"), b]));
  const decoded = await decodeIn(page, ranked.flatMap((topic) => {
    const opener = posters.get(topic.opener);
    return [topic.subject, opener?.id ?? Buffer.alloc(0), opener?.hn ?? Buffer.alloc(0)];
  }));
  return ranked.map((topic, at) => {
    const [subject, id, hn] = decoded.slice(3 * at, 3 * at + 3);
    const n = topic.posters.size;
    return [number(at + 1), readable(subject),
      topic.opener === null ? (language === "ja" ? "不明" : "unknown") : readable(`${id} ${hn.trim()}`),
      shownDate(topic.first, language), shownDate(topic.last, language), number(topic.replies),
      language === "ja" ? `${n} 人` : `${n} ${n === 1 ? "poster" : "posters"}`];
  });
}

// Saves the page to publish through button `id`: its file's name and text.
async function save(page, id, folder) {
  await page.$eval(`#${id}`, (button) => { delete button.dataset.href; });
  await page.click(`#${id}`);
  await page.waitForFunction((id) => document.getElementById(id).dataset.href, {}, id);
  const file = await page.$eval(`#${id}`, (b) => b.dataset.file);
  if (folder) await inFolder(folder, file);
  const bytes = await downloaded(page, `#${id}`);
  return { file, text: new TextDecoder("utf-8", { fatal: true }).decode(bytes) };
}

// What the browser makes of a saved page, read in the page `page` (any page):
// its parse errors, what it would load or run, and what it shows.
//
// The parse check, with what a browser has: the text is read as XML
// (application/xhtml+xml), which fails on any error of well-formedness, and as
// HTML, which never fails but repairs; the two trees must be the same element
// for element (names, namespaces, attributes, texts, comments), so that any
// repair the HTML parser made (an end tag implied, a table's content fostered
// out of it, tags misnested, a stray end tag dropped, a duplicate attribute
// dropped, a name's case changed) shows as a difference. What neither shows is
// checked on the text itself: the doctype first (and no quirks mode), no "/>"
// on an HTML element that is not void (HTML reads it as a start tag alone),
// and no character that is an error in HTML's input (C0 and C1 controls but
// blanks, noncharacters). Namespace declarations are left out of the
// comparison: HTML gives the root's xmlns no namespace.
async function readSaved(page, text) {
  return page.evaluate((text) => {
    const problems = [];
    const xml = new DOMParser().parseFromString(text, "application/xhtml+xml");
    const html = new DOMParser().parseFromString(text, "text/html");
    for (const [kind, doc] of [["XML", xml], ["HTML", html]]) {
      const error = doc.getElementsByTagNameNS("*", "parsererror")[0];
      if (error) problems.push(`${kind}: ${error.textContent.slice(0, 300)}`);
    }
    if (!text.startsWith("<!DOCTYPE html>")) problems.push("no doctype first");
    if (html.compatMode !== "CSS1Compat") problems.push(`HTML in ${html.compatMode}`);
    const kVoid = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
      "track", "wbr"]);
    for (const [, name] of text.replace(/<svg[\s\S]*?<\/svg>/g, "").matchAll(/<([A-Za-z][\w-]*)[^<>]*\/>/g)) {
      if (!kVoid.has(name.toLowerCase())) problems.push(`<${name}/>`);
    }
    const bad = /[\u0000-\u0008\u000b\u000e-\u001f\u007f-\u009f\ufdd0-\ufdef\ufffe\uffff]/.exec(text);
    if (bad) problems.push(`U+${bad[0].charCodeAt(0).toString(16)} at ${bad.index}`);
    const xmlns = "http://www.w3.org/2000/xmlns/";
    const attributes = (e) => [...e.attributes].filter((a) => a.namespaceURI !== xmlns && a.name !== "xmlns")
      .map((a) => `${a.namespaceURI}|${a.localName}=${a.value}`).sort();
    const nodes = (e) => [...e.childNodes].filter((n) => [1, 3, 4, 8].includes(n.nodeType));
    const compare = (a, b, path) => {
      if (problems.length > 20) return;
      if (a.nodeType !== b.nodeType) {
        problems.push(`${path}: a node of type ${a.nodeType} against ${b.nodeType}`);
        return;
      }
      if (a.nodeType !== 1) {
        if (a.data !== b.data) problems.push(`${path}: "${a.data.slice(0, 80)}" against "${b.data.slice(0, 80)}"`);
        return;
      }
      const name = `${path}/${a.localName}`;
      if (a.namespaceURI !== b.namespaceURI || a.localName !== b.localName) {
        problems.push(`${name}: ${a.namespaceURI} ${a.localName} against ${b.namespaceURI} ${b.localName}`);
        return;
      }
      if (attributes(a).join("\n") !== attributes(b).join("\n")) {
        problems.push(`${name}: [${attributes(a)}] against [${attributes(b)}]`);
      }
      const [x, y] = [nodes(a), nodes(b)];
      if (x.length !== y.length) problems.push(`${name}: ${x.length} nodes against ${y.length}`);
      for (let i = 0; i < Math.min(x.length, y.length); ++i) compare(x[i], y[i], `${name}[${i}]`);
    };
    if (!problems.some((p) => p.startsWith("XML"))) compare(html.documentElement, xml.documentElement, "");
    if (html.doctype?.name !== "html") problems.push("no HTML doctype");

    // What it would run or load, and what it holds beyond what it shows.
    const all = [...html.querySelectorAll("*")];
    const loads = [];
    for (const e of all) {
      if (["script", "iframe", "object", "embed", "img", "link", "base", "image", "use", "foreignObject", "a"]
        .includes(e.localName)) loads.push(`<${e.localName}>`);
      for (const a of e.attributes) {
        if (/^on/i.test(a.name) || /^(src|href|srcset|action|formaction|poster|data|background)$/.test(a.localName) ||
          /^data-/.test(a.name) || a.name === "hidden" || a.name === "aria-hidden") loads.push(`${a.name}=`);
        if (/url\(|@import|javascript:/i.test(a.value)) loads.push(`${a.name}="${a.value.slice(0, 60)}"`);
      }
    }
    const style = [...html.querySelectorAll("style")].map((s) => s.textContent).join("");
    if (/url\(|@import/i.test(style)) loads.push("the style loads");
    // Of all there is, the style hides only a picture's other drawing.
    for (const [, selector, rule] of style.matchAll(/([^{}]*)\{([^{}]*)\}/g)) {
      if (/display:\s*none|visibility|opacity|clip|font-size:\s*0(?![.\d])/i.test(rule) &&
        !["svg.narrow", "svg.wide"].includes(selector.trim())) loads.push(`the style hides ${selector.trim()}`);
    }
    // An address anywhere but a namespace's name.
    const addresses = text.replace(/xmlns(:\w+)?="[^"]*"/g, "").match(/[a-z][\w+.-]*:\/\/\S{0,40}/gi) ?? [];
    loads.push(...addresses);
    const walker = html.createTreeWalker(html, NodeFilter.SHOW_COMMENT);
    if (walker.nextNode()) loads.push("a comment");
    const textOf = (e) => e?.textContent ?? null;
    const figures = (dl) => [...(dl?.querySelectorAll("div") ?? [])].map((d) =>
      [textOf(d.querySelector("dt")), textOf(d.querySelector("dd"))]);
    return {
      problems,
      loads,
      lang: html.documentElement.getAttribute("lang"),
      charset: html.head.firstElementChild?.outerHTML,
      viewport: html.querySelector("meta[name=viewport]")?.getAttribute("content"),
      title: textOf(html.querySelector("head > title")),
      heading: textOf(html.querySelector("h1")),
      period: textOf(html.querySelector("header p")),
      sections: [...html.querySelectorAll("main > section > h2")].map((h) => h.textContent),
      pictures: [...html.querySelectorAll("svg")].map((svg) => ({ title: textOf(svg.querySelector(":scope > title")),
        role: svg.getAttribute("role"), viewBox: svg.getAttribute("viewBox"), kind: svg.getAttribute("class"),
        header: [...svg.querySelectorAll("text[class^=picture-]")].map((text) => text.textContent),
        texts: [...svg.querySelectorAll("text:not([class^=picture-])")].map((text) => text.textContent).sort(),
        shapes: svg.querySelectorAll("rect, path, line, circle, polygon, polyline").length,
        focusable: svg.querySelectorAll("[tabindex], [aria-label], .focusable").length })),
      drawings: [...html.querySelectorAll("figure")].map((figure) =>
        [...figure.children].map((e) => `${e.localName}.${e.getAttribute("class")}`)),
      figures: figures(html.querySelector("main dl")),
      before: textOf(html.querySelector("main > section:first-child > p")),
      tables: [...html.querySelectorAll("table")].map((table) => ({
        headings: [...table.querySelectorAll("thead th")].map((th) => th.textContent),
        rows: [...table.querySelectorAll("tbody tr")].map((tr) => [...tr.children].map((td) => td.textContent)),
      })),
      report: textOf(html.querySelector("pre")),
      markup: html.querySelectorAll("main b, main i").length,
    };
  }, text);
}

// Whether `bytes` are a PDF, and the width and height of each of its pages,
// in points: its streams inflated, since a page may stand in a compressed
// stream of objects.
function pdfPages(bytes) {
  const parts = [bytes.toString("latin1")];
  for (let at = bytes.indexOf("stream"); at >= 0; at = bytes.indexOf("stream", at + 6)) {
    if (bytes.subarray(at - 3, at).toString("latin1") === "end") continue;
    const start = at + (bytes[at + 6] === 0x0d ? 8 : 7);
    const end = bytes.indexOf("endstream", start);
    if (end < 0) break;
    try {
      parts.push(inflateSync(bytes.subarray(start, end)).toString("latin1"));
    } catch {
      // not a compressed stream
    }
  }
  const text = parts.join("\n");
  const pages = [...text.matchAll(/\/Type\s*\/Page(?![s\w])[\s\S]*?\/MediaBox\s*\[([^\]]*)\]/g)].map((found) => {
    const [x0, y0, x1, y1] = found[1].trim().split(/\s+/).map(Number);
    return [x1 - x0, y1 - y0];
  });
  return { pdf: bytes.subarray(0, 5).toString("latin1") === "%PDF-", pages };
}

// Of each figure of the saved page in `page`, the drawings shown (their
// classes) and the smallest of their texts as drawn on the screen, in CSS px:
// its size in the drawing times the drawing's scale, and the height of its
// box. And whatever else is hidden.
function drawingsShown(page) {
  return page.evaluate(() => {
    const shown = (e) => getComputedStyle(e).display !== "none";
    const figures = [...document.querySelectorAll("figure")].map((figure) => {
      const drawings = [...figure.querySelectorAll("svg")].filter(shown);
      const smallest = Math.min(...drawings.flatMap((svg) => {
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        return [...svg.querySelectorAll("text")].filter((text) => text.textContent.trim())
          .flatMap((text) => [parseFloat(getComputedStyle(text).fontSize) * scale,
            text.getBoundingClientRect().height]);
      }));
      return { shown: drawings.map((svg) => svg.getAttribute("class")), smallest };
    });
    const hidden = [...document.body.querySelectorAll("*")].filter((e) => !shown(e))
      .filter((e) => !(e.localName === "svg" && e.parentElement.localName === "figure"));
    return { figures, hidden: hidden.map((e) => e.localName) };
  });
}

// The saved page opened from its file, as a reader opens it, at 390 and 1280
// px: not one request beyond the file, nothing wider than the window, of each
// picture the drawing for the window's width alone and its text at least
// 11 px, axe-core clean; printed on A4 by Chromium (`pdf`), a PDF of its
// pages, of the wide drawings.
async function openSaved(name, text, language, { pdf = false } = {}) {
  const path = scratchFile(name, text);
  const url = pathToFileURL(path).href;
  for (const width of [390, 1280]) {
    const { page, clean } = await openPage({ language, width, url });
    const requests = [];
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (request.isInterceptResolutionHandled()) return;
      if (request.url() === url) {
        request.continue();
      } else {
        requests.push(request.url());
        request.abort();
      }
    });
    await page.reload();
    const sizes = await page.evaluate(() => ({ page: document.documentElement.scrollWidth, window: innerWidth,
      svgs: [...document.querySelectorAll("svg")].map((svg) => svg.getBoundingClientRect().right) }));
    assert.ok(sizes.page <= sizes.window, `${name} at ${width} px: ${sizes.page} px wide`);
    assert.ok(sizes.svgs.every((right) => right <= sizes.window), `${name} at ${width} px: a picture is cut`);
    const drawings = await drawingsShown(page);
    assert.deepEqual(drawings.hidden, [], `${name} at ${width} px`);
    for (const { shown, smallest } of drawings.figures) {
      assert.deepEqual(shown, [width < 800 ? "narrow" : "wide"], `${name} at ${width} px`);
      assert.ok(smallest >= 11, `${name} at ${width} px: text of ${smallest} px in the ${shown[0]} drawing`);
    }
    assert.deepEqual(await accessibility(page), [], `${name} at ${width} px`);
    assert.deepEqual(requests, [], name);
    if (browserKind === "chromium") {
      await page.emulateMediaType("print");
      const printed = await drawingsShown(page);
      assert.deepEqual(printed.figures.map((figure) => figure.shown), printed.figures.map(() => ["wide"]),
        `${name} printed at ${width} px`);
      await page.emulateMediaType(null);
    }
    if (pdf && width === 1280) {
      const printed = pdfPages(Buffer.from(await page.pdf({ format: "A4" })));
      assert.ok(printed.pdf && printed.pages.length >= 1, `${name}: no page`);
      // A4 is 210 x 297 mm, 595 x 842 points.
      for (const [width, height] of printed.pages) {
        assert.ok(Math.abs(width - 595) < 2 && Math.abs(height - 842) < 2, `${name}: a page of ${width} x ${height}`);
      }
    }
    clean();
    await page.close();
  }
}

// Whether texts `a` and `b` of a picture are one text, either cut with an
// ellipsis where the other is not or is cut less.
function alike(a, b) {
  if (a === b) return true;
  const [cut, whole] = a.length < b.length ? [a, b] : [b, a];
  const at = cut.lastIndexOf("…");
  return at >= 0 && whole.startsWith(cut.slice(0, at)) && whole.endsWith(cut.slice(at + 1));
}

// What every saved page must be, whatever it shows.
function assertSound(saved, language, what) {
  assert.deepEqual(saved.problems, [], `${what}: parse`);
  assert.deepEqual(saved.loads, [], `${what}: loads, runs or hides`);
  assert.equal(saved.lang, language, what);
  assert.match(saved.charset, /^<meta charset="utf-8"\/?>$/, what);
  assert.equal(saved.viewport, "width=device-width, initial-scale=1", what);
  assert.ok(saved.title.length > 0, what);
  for (const picture of saved.pictures) {
    assert.ok(picture.title && picture.role === "img" && picture.viewBox && picture.focusable === 0,
      `${what}: ${JSON.stringify(picture)}`);
  }
  // Each picture is drawn twice, wide and narrow, the two of the same shapes
  // and texts, but that either may cut a text where the other cuts it less or
  // not at all, and the narrow one may label fewer of its axis's ticks: of the
  // figures, whichever is hidden holds none the other does not show.
  assert.deepEqual(saved.drawings, saved.drawings.map(() => ["svg.wide", "svg.narrow"]), what);
  for (let i = 0; i < saved.pictures.length; i += 2) {
    const [wide, narrow] = saved.pictures.slice(i, i + 2);
    assert.equal(narrow.title, wide.title, what);
    assert.equal(narrow.shapes, wide.shapes, `${what}: ${wide.title}`);
    assert.equal(narrow.header.length, wide.header.length, `${what}: ${wide.title}`);
    narrow.header.forEach((line, at) => assert.ok(alike(line, wide.header[at]), `${what}: ${line}`));
    const left = [...wide.texts];
    for (const text of narrow.texts) {
      const at = left.findIndex((other) => alike(text, other));
      assert.ok(at >= 0, `${what}: ${wide.title}: "${text}" drawn narrow alone`);
      left.splice(at, 1);
    }
    assert.ok(left.every((text) => /^\d+$|^\d{4}(-\d\d|年\d+月)$/.test(text)),
      `${what}: ${wide.title}: ${left} drawn wide alone`);
  }
}

// The glance figures as the page shows them.
const pageFigures = (page, list) => page.$$eval(`#${list} > div`, (divs) => divs.map((d) =>
  [d.querySelector("dt").textContent, d.querySelector("dd").textContent]));

const kHeadings = {
  en: ["No.", "ID", "HN", "Messages", "New", "Replies", "R%", "First post", "Days", "Per day"],
  ja: ["順位", "ID", "HN", "書き込み数", "新規", "返信", "返信率", "初書き日", "経過日数", "1日平均"],
};
const kTopicHeadings = {
  en: ["Place", "Subject", "Opener", "First message", "Last message", "Replies", "Posters"],
  ja: ["順位", "件名", "始めた人", "開始日", "最終書き込み日", "返信数", "投稿者数"],
};

// The bars of the topics' drawing `picture`, one for each of `rows` (see
// topicRows): its place, subject (cut as its label is) and replies.
function assertTopicBars(picture, rows, what) {
  const bars = picture.texts.filter((text) => /^\d+\. /.test(text));
  assert.equal(bars.length, rows.length, what);
  for (const row of rows) {
    assert.ok(bars.some((bar) => alike(bar, `${row[0]}. ${row[1]} ${row[5]}`)), `${what}: ${row[0]}. ${row[1]}`);
  }
}

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the board's page, a period's and a poster's, as saved, against the report`,
    async () => {
      const log = boardLog();
      const blocks = blocksOf(log);
      const folder = mkdtempSync(join(scratch, "published-"));
      const { page, clean } = await openPage({ language });
      if (browserKind === "chromium") {
        const cdp = await page.createCDPSession();
        await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
      }
      assert.equal((await dropFiles(page, [{ name: "board.LOG", bytes: log }])).state, "done");
      const saveIn = browserKind === "chromium" ? folder : null;

      // The board.
      const board = await save(page, "publish-board", saveIn);
      assert.equal(board.file, "board-report.html");
      const saved = await readSaved(page, board.text);
      assertSound(saved, language, "board");
      assert.equal(saved.heading, "board.LOG");
      assert.deepEqual(saved.figures, await pageFigures(page, "glance-figures"));
      const report = await downloaded(page, "#download-sjis");
      assert.equal(saved.report, await reportShown(page, report));
      const rows = await reportRows(page, report);
      assert.equal(rows.length, postersOf(blocks).size);
      const ja = language === "ja";
      // The topics, as many as the chart shows, fewer than the board has.
      const size = await page.$eval("#ranking-size", (list) => Number(list.value));
      assert.ok(topicsOf(blocks).topics.length > size);
      const topics = await topicRows(page, blocks, size, language);
      assert.deepEqual(saved.tables, [{ headings: kHeadings[language], rows: rows.map((r) => shownRow(r, language)) },
        { headings: kTopicHeadings[language], rows: topics }]);
      assert.ok(topics.some((row) => row[1].endsWith("members")), "the long subject is in the table");
      const topicsTitle = ja ? `返信の多い話題 上位 ${size} 件` : `Top ${size} topics by replies`;
      const bars = saved.pictures.filter((p) => p.title === topicsTitle);
      assert.equal(bars.length, 2);
      for (const picture of bars) assertTopicBars(picture, topics, `board: ${picture.kind}`);
      // The handle name of markup is its text, and no element.
      assert.ok(rows.some((r) => r.hn === "<b>&\"x'</b>"));
      assert.equal(saved.markup, 0);
      assert.deepEqual(saved.sections, ja
        ? ["概要", "曜日別・時間別の書き込み数", saved.sections[2], "月別の書き込み数", "月別の投稿者数", topicsTitle,
          "集計結果"]
        : ["At a glance", "Messages by weekday and hour", saved.sections[2], "Messages by month",
          "Posters by month", topicsTitle, "Report"]);
      assert.equal(saved.drawings.length, 5);
      // The check finds each of the faults it is there for, in the page saved.
      const faults = [
        ["an end tag implied", (text) => text.replace("</h1>", "")],
        ["a table's row fostered", (text) => text.replace("<thead>", "").replace("</thead>", "")],
        ["a non-void element closed by />", (text) => text.replace("<figure>", "<figure/><figure>")],
        ["a bare ampersand", (text) => text.replace("</h1>", " & </h1>")],
        ["a C1 control", (text) => text.replace("</h1>", "\u0080</h1>")],
        ["no doctype", (text) => text.replace("<!DOCTYPE html>", "")],
        ["a tag in capitals", (text) => text.replace("<main>", "<MAIN>").replace("</main>", "</MAIN>")],
      ];
      // (In a page of its own, whose console is not held clean: Firefox
      // reports each error of XML there.)
      const other = await openPage({ language, url: pathToFileURL(scratchFile(board.file, board.text)).href });
      for (const [fault, make] of faults) {
        assert.notDeepEqual((await readSaved(other.page, make(board.text))).problems, [], fault);
      }
      await other.page.close();
      await openSaved(board.file, board.text, language, { pdf: true });

      // A period of two months: its own figures, ranking and report.
      await expectRun(page);
      await page.$eval("#from", (f) => { f.value = "2001-03"; });
      await typeInto(page, "#to", "2001-04");
      assert.equal((await endOfRun(page)).state, "done");
      const kept = blocks.filter((b) => b.month === 3 || b.month === 4);
      const period = await save(page, "publish-board", saveIn);
      assert.equal(period.file, "board-2001-03-2001-04-report.html");
      const inPeriod = await readSaved(page, period.text);
      assertSound(inPeriod, language, "period");
      const figures = await pageFigures(page, "glance-figures");
      assert.deepEqual(inPeriod.figures, figures);
      assert.equal(figures[0][1], number(kept.length));
      assert.equal(inPeriod.before, await page.$eval("#glance-before", (p) => p.textContent));
      const periodReport = await downloaded(page, "#download-sjis");
      const periodRows = await reportRows(page, periodReport);
      assert.equal(periodRows.length, postersOf(kept).size);
      assert.deepEqual(inPeriod.tables[0].rows, periodRows.map((r) => shownRow(r, language)));
      const periodTopics = await topicRows(page, kept, size, language);
      assert.deepEqual(inPeriod.tables[1], { headings: kTopicHeadings[language], rows: periodTopics });
      const periodCount = topicsOf(kept).topics.length;
      const periodTitle = periodCount > size ? topicsTitle
        : ja ? `話題 ${periodCount} 件すべての返信数` : `All ${periodCount} topics, by replies`;
      assert.ok(inPeriod.sections.includes(periodTitle), inPeriod.sections.join());
      const periodBars = inPeriod.pictures.filter((p) => p.title === periodTitle);
      assert.equal(periodBars.length, 2);
      for (const picture of periodBars) assertTopicBars(picture, periodTopics, `period: ${picture.kind}`);
      assert.equal(inPeriod.report, await reportShown(page, periodReport));
      assert.ok(inPeriod.period.includes(ja ? "2001年3月" : "2001-03"), inPeriod.period);
      // A period of two months has its days in place of its months.
      assert.ok(inPeriod.sections.includes(ja ? "日別の書き込み数" : "Messages by day"), inPeriod.sections.join());
      await openSaved(period.file, period.text, language);

      // One poster of the period: the one whose name is markup.
      const place = periodRows.find((r) => r.hn === "<b>&\"x'</b>").place;
      await typeInto(page, "#poster-filter", "<b>", null);
      await page.waitForFunction(() => document.querySelectorAll("#posters tbody tr").length === 1);
      await page.click("#posters tbody button.poster");
      await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
      await chartDrawn(page, "poster-months");
      const poster = await save(page, "publish-poster", saveIn);
      assert.equal(poster.file, "board-2001-03-2001-04-id03-report.html");
      const one = await readSaved(page, poster.text);
      assertSound(one, language, "poster");
      assert.equal(one.heading, "id03 <b>&\"x'</b>");
      assert.deepEqual(one.figures, await pageFigures(page, "poster-figures"));
      assert.deepEqual(one.tables, [{ headings: kHeadings[language],
        rows: [shownRow(periodRows[place - 1], language)] }]);
      assert.equal(one.drawings.length, 2);
      assert.equal(one.report, null);
      await openSaved(poster.file, poster.text, language);
      clean();
      await page.close();
    });
}
