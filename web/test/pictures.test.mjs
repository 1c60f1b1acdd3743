// The pictures, ready to post: every one under the title chosen (the log's
// name at first), with a blank margin and its period whole, well-formed
// whatever bytes the names hold, its PNG the SVG drawn at twice its size; the
// ranking and its picture of 10, 20 or 50 posters; one summary picture; and
// names of the files saved that every browser takes, one for each.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { blocksOf, browserKind, chartDrawn, choose, downloaded, dropFiles, expectRun, endOfRun, inFolder,
  kLanguages, madeLog, openPage, scratch, typeInto } from "./helpers.mjs";

const kWeekdays = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const kJaWeekdays = ["日", "月", "火", "水", "木", "金", "土"];
const two = (n) => String(n).padStart(2, "0");
const kUtf8 = new TextEncoder();

// The period a picture names: the first and last days of the messages.
function periodOf(blocks, language) {
  const days = blocks.map((b) => Date.UTC(b.year, b.month - 1, b.day)).sort((a, b) => a - b);
  const date = (ms) => {
    const d = new Date(ms);
    const names = language === "ja" ? kJaWeekdays : kWeekdays;
    if (language === "ja") {
      return `${d.getUTCFullYear()}年${d.getUTCMonth() + 1}月${d.getUTCDate()}日（${names[d.getUTCDay()]}）`;
    }
    return `${d.getUTCFullYear()}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())} (${names[d.getUTCDay()]})`;
  };
  return language === "ja" ? `${date(days[0])}～${date(days.at(-1))}` : `${date(days[0])} to ${date(days.at(-1))}`;
}

// Saves the picture of button `id` and gives its file's name and bytes.
async function save(page, id) {
  await page.$eval(`#${id}`, (button) => { delete button.dataset.href; });
  await page.click(`#${id}`);
  await page.waitForFunction((id) => document.getElementById(id).dataset.href ||
    document.getElementById(id).dataset.failed, {}, id);
  const [file, failed] = await page.$eval(`#${id}`, (b) => [b.dataset.file, b.dataset.failed ?? null]);
  assert.equal(failed, null, `${id}: ${failed}`);
  return { file, bytes: await downloaded(page, `#${id}`) };
}

// What the page's browser makes of an SVG: whether it is well-formed, its
// size, each text and where it is drawn, and the fills of the heatmap's cells
// where they are drawn.
async function readSvg(page, text) {
  return page.evaluate((text) => {
    const parsed = new DOMParser().parseFromString(text, "image/svg+xml");
    if (parsed.querySelector("parsererror")) return { wellFormed: false };
    const svg = document.importNode(parsed.documentElement, true);
    const holder = document.createElement("div");
    holder.style.cssText = "position: absolute; left: 0; top: 0";
    holder.append(svg);
    document.body.append(holder);
    const origin = svg.getBoundingClientRect();
    const box = (element) => {
      const b = element.getBoundingClientRect();
      return { left: b.left - origin.left, top: b.top - origin.top, right: b.right - origin.left,
        bottom: b.bottom - origin.top };
    };
    const read = {
      wellFormed: true,
      width: Number(svg.getAttribute("width")),
      height: Number(svg.getAttribute("height")),
      texts: [...svg.querySelectorAll("text")].map((t) => ({ text: t.textContent, cls: t.getAttribute("class"),
        ...box(t) })),
      cells: [...svg.querySelectorAll("rect[data-count]")].map((r) => ({ count: Number(r.dataset.count),
        fill: getComputedStyle(r).fill, ...box(r) })),
      bars: svg.querySelectorAll("g[data-poster]").length,
    };
    holder.remove();
    return read;
  }, text);
}

// Every text of a picture stands inside its margin of 16 px (less a glyph's
// overhang); the period's line is the period whole, the title's the title or
// its start cut with an ellipsis.
function assertPictureFrame(svg, { title, period, what }) {
  assert.ok(svg.wellFormed, what);
  const inside = 16 - 2;
  for (const t of svg.texts) {
    assert.ok(t.left >= inside && t.right <= svg.width - inside && t.top >= inside &&
      t.bottom <= svg.height - inside, `${what}: "${t.text}" at ${t.left}..${t.right} of ${svg.width}`);
  }
  const line = (cls) => svg.texts.find((t) => t.cls === `picture-${cls}`)?.text;
  assert.equal(line("period"), period, what);
  const shownTitle = line("title");
  assert.ok(shownTitle === title || (shownTitle.endsWith("…") && title.startsWith(shownTitle.slice(0, -1)) &&
    shownTitle.length > 10), `${what}: title ${shownTitle}`);
}

const kPictures = ["heatmap", "ranking", "months", "days", "board-posters"];

for (const language of kLanguages) {
  test(`${browserKind}, ${language}: every picture has its title, a margin and its whole period, and its own name`,
    async () => {
      // Five months of messages, and a name longer than any picture is wide.
      const name = `${"掲示板の記録".repeat(14)}.LOG`;
      const log = madeLog("pictures.LOG", "--messages", "1500", "--posters", "30", "--start", "2003-02-10",
        "--per-day", "10", "--seed", "3");
      const blocks = blocksOf(log);
      const { page, clean } = await openPage({ language });
      assert.equal((await dropFiles(page, [{ name, bytes: readFileSync(log) }])).state, "done");
      assert.equal(await page.$eval("#picture-title", (f) => f.value), name);
      // A period of two months: its days and months both have pictures.
      await expectRun(page);
      await page.$eval("#from", (f) => { f.value = "2003-03"; });
      await typeInto(page, "#to", "2003-04");
      assert.equal((await endOfRun(page)).state, "done");
      const kept = blocks.filter((b) => b.year === 2003 && (b.month === 3 || b.month === 4));
      const period = periodOf(kept, language);
      const names = [];
      for (const title of [name, "うちの掲示板 3月と4月"]) {
        await page.$eval("#picture-title", (f, title) => { f.value = title; }, title);
        for (const chart of kPictures) {
          await chartDrawn(page, chart);
          for (const kind of ["svg", "png"]) {
            const saved = await save(page, `${chart}-${kind}`);
            names.push(saved.file);
            if (kind === "svg") assertPictureFrame(await readSvg(page, saved.bytes.toString("utf8")), { title, period, what: chart });
          }
        }
        const summary = await save(page, "summary-svg");
        assertPictureFrame(await readSvg(page, summary.bytes.toString("utf8")), { title, period, what: "summary" });
        names.push(summary.file, (await save(page, "summary-picture")).file);
      }
      names.push(...await page.$$eval("#download-sjis, #download-utf8", (links) => links.map((a) => a.download)));
      // Each name tells its picture, its period and its kind; none is longer
      // than 100 bytes, and none holds what a file system reserves.
      const kinds = [...kPictures, "summary"].flatMap((chart) => [`-${chart}.svg`, `-${chart}.png`]);
      const unique = [...new Set(names)];
      assert.equal(unique.length, kinds.length + 2, unique.join("\n"));
      for (const [i, end] of [...kinds, "-report.txt", "-report-utf8.txt"].entries()) {
        const file = unique[i];
        assert.ok(file.endsWith(`-2003-03-2003-04${end}`), file);
        assert.ok(file.startsWith("掲示板の記録"), file);
        assert.ok(kUtf8.encode(file).length <= 100, `${file}: ${kUtf8.encode(file).length} bytes`);
        assert.doesNotMatch(file, /[\u0000-\u001f\u007f\\/:*?"<>|]/, file);
      }
      clean();
      await page.close();
    });
}

// The names of a log's files, one by one, for a log with a short name and for
// names that browsers cut or refuse: 250 characters, 80 Japanese ones, and
// names with control and reserved characters. Chromium saves every one of
// them under that name.
// Chromium begins at most ten downloads a second in one tab and drops the
// rest without a word (an eleventh click within the second saves nothing; the
// click after it saves again). A reader saving picture after picture by hand
// never comes near it; a test that clicks as fast as the page answers does.
// So each log's thirteen files are saved from two tabs, each file awaited in
// the folder before the next is asked for: the board's nine pictures from
// one, the poster's two and the two reports from the other.
test(`${browserKind}: the files saved have names of at most 100 bytes, one for each`, async () => {
  const log = madeLog("names.LOG", "--messages", "1500", "--posters", "30", "--start", "2003-02-10",
    "--per-day", "10", "--seed", "3");
  const cases = [
    { name: "board.LOG", start: "board" },
    { name: `${"x".repeat(246)}.LOG`, start: "x".repeat(40) },
    { name: `${"長い名前の掲示板ログ".repeat(8)}.LOG`, start: "長い名前の掲示板ログ" },
    { name: "a\u0001b<c>:d\"e|f?g*h\\i.LOG", start: "a_b_c__d_e_f_g_h_i" },
  ];
  // A tab of its own with the log dropped on it, saving into `folder`.
  const openWith = async (name, folder) => {
    const { page, clean } = await openPage();
    if (browserKind === "chromium") {
      const cdp = await page.createCDPSession();
      await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
    }
    assert.equal((await dropFiles(page, [{ name, bytes: readFileSync(log) }])).state, "done", name);
    return { page, clean };
  };
  for (const c of cases) {
    const folder = mkdtempSync(join(scratch, "downloads-"));
    const names = [];
    const saveOne = async (page, id) => {
      const { file } = await save(page, id);
      if (browserKind === "chromium") await inFolder(folder, file);
      names.push(file);
    };
    const board = await openWith(c.name, folder);
    for (const chart of ["heatmap", "ranking", "months", "board-posters"]) {
      await chartDrawn(board.page, chart);
      for (const kind of ["svg", "png"]) await saveOne(board.page, `${chart}-${kind}`);
    }
    await saveOne(board.page, "summary-picture");
    board.clean();
    await board.page.close();
    const { page, clean } = await openWith(c.name, folder);
    await page.click("#posters tbody button.poster");
    await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
    await chartDrawn(page, "poster-months");
    for (const chart of ["poster-heatmap", "poster-months"]) await saveOne(page, `${chart}-png`);
    const links = await page.$$eval("#download-sjis, #download-utf8", (a) => a.map((l) => l.download));
    names.push(...links);
    assert.equal(new Set(names).size, names.length, names.join("\n"));
    for (const file of names) {
      assert.ok(kUtf8.encode(file).length <= 100, `${file}: ${kUtf8.encode(file).length} bytes`);
      assert.ok(file.startsWith(c.start), `${file} starts with ${c.start}`);
      assert.doesNotMatch(file, /[\u0000-\u001f\u007f\\/:*?"<>|]/, file);
    }
    if (c.name === "board.LOG") {
      assert.deepEqual(names.slice(0, 9), ["board-heatmap.svg", "board-heatmap.png", "board-ranking.svg",
        "board-ranking.png", "board-months.svg", "board-months.png", "board-board-posters.svg",
        "board-board-posters.png", "board-summary.png"]);
      assert.deepEqual(links, ["board-report.txt", "board-report-utf8.txt"]);
    }
    if (browserKind === "chromium") {
      // The reports too, as a reader clicks their links: every file comes
      // under its name, none cancelled.
      for (const [i, link] of ["#download-sjis", "#download-utf8"].entries()) {
        await page.click(link);
        await inFolder(folder, links[i]);
      }
    }
    clean();
    await page.close();
  }
});

// A poster's pictures add the poster's ID to the name: with the longest ID, a
// name of 30 bytes of Shift_JIS, a long log's name and a period, their names
// are still at most 100 bytes, and still tell one picture from the other.
test(`${browserKind}: a poster's pictures have names of at most 100 bytes, however long the ID`, async () => {
  const id = Buffer.alloc(30, Buffer.from([0x83, 0x41]));  // アアア... in Shift_JIS
  const block = (n, date) => Buffer.concat([Buffer.from(`Message  #    ${n}  From:  `, "latin1"), id,
    Buffer.from(` Name\r\nTime: ${date}\r\nSubj: x\r\n\r\nbody\r\n`, "latin1")]);
  const log = Buffer.concat([block(1, "03/03/11 09:15:00"), block(2, "03/04/12 10:15:00"), block(3, "03/09/01 11:00:00")]);
  const { page, clean } = await openPage();
  assert.equal((await dropFiles(page, [{ name: `${"長い名前の掲示板ログ".repeat(8)}.LOG`, bytes: log }])).state, "done");
  await expectRun(page);
  await page.$eval("#from", (f) => { f.value = "2003-03"; });
  await typeInto(page, "#to", "2003-04");
  assert.equal((await endOfRun(page)).state, "done");
  await page.click("#posters tbody button.poster");
  await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
  assert.equal(await page.$eval("#poster-name", (n) => n.textContent), `${"ア".repeat(15)} Name`);
  await chartDrawn(page, "poster-months");
  const names = [];
  for (const chart of ["poster-heatmap", "poster-months"]) {
    for (const kind of ["svg", "png"]) names.push((await save(page, `${chart}-${kind}`)).file);
  }
  assert.equal(new Set(names).size, 4, names.join("\n"));
  names.forEach((file, i) => {
    assert.ok(kUtf8.encode(file).length <= 100, `${file}: ${kUtf8.encode(file).length} bytes`);
    assert.ok(file.startsWith("長い名前の掲示板ログ"), file);
    assert.ok(file.endsWith(["-heatmap.svg", "-heatmap.png", "-months.svg", "-months.png"][i]), file);
  });
  clean();
  await page.close();
});

// Control bytes in an ID, a handle name and a file's name: every picture is
// well-formed XML, shows them as their pictures, and becomes a PNG.
test(`${browserKind}: control bytes in IDs, names and file names make well-formed pictures`, async () => {
  const block = (n, from, date, subject) =>
    `Message  #    ${n}  From:  ${from}\r\nTime: ${date}\r\nSubj: ${subject}\r\n\r\nbody\r\n`;
  const log = Buffer.from(block(1, "a\u0001b\u001bc HN\u0000\u0008x\u001f\u007f", "03/05/11 09:15:00", "x") +
    block(2, "a\u0001b\u001bc HN\u0000\u0008x\u001f\u007f", "03/06/12 10:15:00", "Re: x") +
    block(3, "plain Taro", "03/07/12 11:00:00", "y") + block(4, "plain Taro", "03/09/12 11:00:00", "Re: y"),
  "latin1");
  const { page, clean } = await openPage();
  assert.equal((await dropFiles(page, [{ name: "log\u0002\u0003.LOG", bytes: log }])).state, "done");
  await page.click("#posters tbody button.poster");
  await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
  for (const chart of ["heatmap", "ranking", "months", "board-posters", "poster-heatmap", "poster-months"]) {
    await chartDrawn(page, chart);
    const svg = await save(page, `${chart}-svg`);
    const text = svg.bytes.toString("utf8");
    assert.ok((await readSvg(page, text)).wellFormed, chart);
    assert.doesNotMatch(text, /[\u0000-\u0008\u000b\u000c\u000e-\u001f]/, chart);
    assert.ok(text.includes("log\u2402\u2403.LOG"), `${chart}: the file's name, its control bytes shown`);
    if (chart === "ranking") assert.ok(text.includes("a\u2401b\u241bc HN\u2400\u2408x\u241f\u2421"), chart);
    const png = await save(page, `${chart}-png`);
    assert.equal(png.bytes.subarray(1, 4).toString(), "PNG", chart);
  }
  clean();
  await page.close();
});

// The PNG is the picture drawn at twice its size: each heatmap cell's colour
// stands at twice its place, and the last pixel is the picture's white.
test(`${browserKind}: a PNG is its SVG drawn at twice the size`, async () => {
  const log = madeLog("png.LOG", "--messages", "800", "--posters", "20", "--start", "2003-02-10",
    "--per-day", "6", "--seed", "5");
  const { page, clean } = await openPage();
  assert.equal((await choose(page, log)).state, "done");
  await chartDrawn(page, "heatmap");
  const svg = await readSvg(page, (await save(page, "heatmap-svg")).bytes.toString("utf8"));
  const png = await save(page, "heatmap-png");
  assert.deepEqual([png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20)], [2 * svg.width, 2 * svg.height]);
  const points = svg.cells.map((c) => [Math.round(c.left + c.right), Math.round(c.top + c.bottom)]);
  points.push([2 * svg.width - 1, 2 * svg.height - 1], [0, 0]);
  const pixels = await page.evaluate(async (base64, points) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return points.map(([x, y]) => [...data.subarray(4 * (y * bitmap.width + x), 4 * (y * bitmap.width + x) + 4)]);
  }, png.bytes.toString("base64"), points);
  const rgb = (fill) => fill.match(/\d+/g).slice(0, 3).map(Number);
  svg.cells.forEach((cell, i) => {
    const [r, g, b, a] = pixels[i];
    const want = rgb(cell.fill);
    assert.ok(a === 255 && Math.abs(r - want[0]) <= 3 && Math.abs(g - want[1]) <= 3 && Math.abs(b - want[2]) <= 3,
      `cell ${i}: ${pixels[i]} for ${cell.fill}`);
  });
  assert.deepEqual(pixels.at(-2), [255, 255, 255, 255], "the last pixel");
  assert.deepEqual(pixels.at(-1), [255, 255, 255, 255], "the first pixel");
  clean();
  await page.close();
});

// The ranking shows 10, 20 or 50 posters, and so do its picture and the
// summary's; the summary's figures and cells are the log's.
for (const language of kLanguages) {
  test(`${browserKind}, ${language}: the ranking of 10, 20 or 50, and one summary picture of the board`, async () => {
    const log = madeLog(`summary-${language}.LOG`, "--messages", "3000", "--posters", "60", "--start", "2002-01-05",
      "--per-day", "12", "--seed", "9");
    const blocks = blocksOf(log);
    const { page, clean } = await openPage({ language });
    assert.equal((await choose(page, log)).state, "done");
    assert.deepEqual(await page.$$eval("#ranking-size option", (o) => o.map((x) => x.value)), ["10", "20", "50"]);
    assert.equal(await page.$eval("#ranking-size", (s) => s.value), "20");
    for (const size of [10, 50, 20]) {
      await page.select("#ranking-size", String(size));
      await chartDrawn(page, "ranking");
      assert.equal(await page.$$eval("#ranking g[data-poster]", (g) => g.length), size);
      assert.equal(await page.$eval("#ranking-title", (h) => h.textContent),
        language === "ja" ? `書き込み数の上位 ${size} 人` : `Top ${size} posters`);
      const picture = await readSvg(page, (await save(page, "ranking-svg")).bytes.toString("utf8"));
      assert.equal(picture.bars, size);
      assert.equal(picture.texts.find((t) => t.cls === "picture-chart").text,
        language === "ja" ? `書き込み数の上位 ${size} 人` : `Top ${size} posters`);
      const summary = await readSvg(page, (await save(page, "summary-svg")).bytes.toString("utf8"));
      assert.equal(summary.bars, size);
      if (size === 20) {
        const figures = summary.texts.filter((t) => t.cls === "figure-value").map((t) => t.text);
        assert.deepEqual(figures.slice(0, 2), [blocks.length.toLocaleString("en"),
          String(new Set(blocks.map((b) => b.id.toString("latin1"))).size)]);
        const cells = Array(7 * 24).fill(0);
        for (const b of blocks) cells[new Date(Date.UTC(b.year, b.month - 1, b.day)).getUTCDay() * 24 + b.hour] += 1;
        assert.deepEqual(summary.cells.map((c) => c.count), cells);
        assert.equal(summary.texts.find((t) => t.cls === "picture-period").text, periodOf(blocks, language));
      }
    }
    const png = await save(page, "summary-picture");
    assert.equal(png.bytes.subarray(1, 4).toString(), "PNG");
    clean();
    await page.close();
  });
}

// A picture is a line of text in one direction: the direction marks and
// overrides of a file's name or a typed title are shown by their names, and
// never turn the title around. A file's name holds no control character: not
// DEL, nor one of U+0080 to U+009F.
test(`${browserKind}: direction marks in titles are shown by name, and no control character is in a file's name`,
  async () => {
    const { page, clean } = await openPage();
    const log = readFileSync(madeLog("bidi.LOG", "--messages", "300", "--posters", "12", "--start", "2003-03-01",
      "--per-day", "6", "--seed", "5"));
    const name = "evil\u202Etxt\u007f\u0085\u009f.log";
    assert.equal((await dropFiles(page, [{ name, bytes: log }])).state, "done");
    await chartDrawn(page, "heatmap");
    const titleOf = async () => {
      const svg = await readSvg(page, (await save(page, "heatmap-svg")).bytes.toString("utf8"));
      return svg.texts.find((t) => t.cls === "picture-title").text;
    };
    assert.equal(await titleOf(), "evil\u27e8RLO\u27e9txt\u2421\u0085\u009f.log");
    const files = [];
    for (const id of ["heatmap-svg", "heatmap-png", "summary-svg", "download-sjis", "download-utf8", "posters-csv"]) {
      const file = id.startsWith("download") || id === "posters-csv"
        ? await page.$eval(`#${id}`, (a) => a.download) : (await save(page, id)).file;
      assert.doesNotMatch(file, /[\u0000-\u001f\u007f-\u009f\u202a-\u202e]/, `${id}: ${JSON.stringify(file)}`);
      assert.ok(file.startsWith("evil_txt_"), `${id}: ${JSON.stringify(file)}`);
      files.push(file);
    }
    assert.equal(new Set(files).size, files.length, files.join("\n"));
    await page.$eval("#picture-title", (field) => {
      field.value = "\u2067abc\u200F def\u202D";
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    assert.equal(await titleOf(), "\u27e8RLI\u27e9abc\u27e8RLM\u27e9 def\u27e8LRO\u27e9");
    clean();
    await page.close();
  });
