// The page's own words, in both languages, as a run leaves them: in Japanese
// the board is 掲示板, a message count is 書き込み数 in one spelling, and the
// reader's machine is named by the browser the page runs in; in English the ranking is the top posters and the
// period's button says what it shows. The report's own words are the tool's
// and are not looked at.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserKind, chartDrawn, choose, logOf, openPage, sampleLog, scratchFile } from "./helpers.mjs";

// Every text of the page a reader sees or hears, but the report's, the names
// of the files read and the log's subjects (the topics' bars and rows).
async function pageWords(page) {
  return page.evaluate(() => {
    const skipped = new Set([document.getElementById("report"), document.getElementById("read"),
      document.getElementById("topics"), document.querySelector("#topic-table tbody")]);
    const texts = [];
    const walk = (node) => {
      if (skipped.has(node)) return;
      if (node.nodeType === Node.TEXT_NODE) texts.push(node.textContent);
      if (node.nodeType !== Node.ELEMENT_NODE) return;
      for (const name of ["aria-label", "title", "placeholder"]) {
        if (node.hasAttribute(name)) texts.push(node.getAttribute(name));
      }
      if (node.tagName === "OPTION") texts.push(node.textContent);
      node.childNodes.forEach(walk);
    };
    walk(document.body);
    texts.push(document.title);
    return texts.join("\n");
  });
}

test(`${browserKind}, ja: the page's own words are 掲示板, 書き込み数 and お使いのブラウザ`, async () => {
  const { page, clean } = await openPage({ language: "ja" });
  assert.equal((await choose(page, sampleLog)).state, "done");
  await page.click("#posters tbody button.poster");
  await page.waitForFunction(() => document.getElementById("poster-view").dataset.state === "done");
  const words = await pageWords(page);
  assert.ok(words.includes("掲示板") && words.includes("書き込み数") && words.includes("お使いのブラウザ"));
  assert.doesNotMatch(words, /端末/);
  assert.doesNotMatch(words, /パソコン/);
  // The report's own section may be named, in its own words.
  assert.doesNotMatch(words.replaceAll("「ボードの歴史」", ""), /ボード/);
  assert.doesNotMatch(words, /書込/);
  // One word for each thing: the first post's day, the header, the picture's title.
  for (const other of [/最初の書き込み/, /初めて書き込んだ/, /見出し/, /1 つ/, /題名/, /2 倍の大きさ/, /ログの最後の/,
    /棒を選ぶと|月を選ぶと/]) {
    assert.doesNotMatch(words, other);
  }
  assert.ok(["初書き日", "画像のタイトル", "直近 12 か月", "クリック（タップ）すると"].every((w) => words.includes(w)));
  clean();
  await page.close();
});

test(`${browserKind}, en: the ranking is the top posters, and the period's button shows the whole log`, async () => {
  const { page, clean } = await openPage({ language: "en" });
  assert.equal((await choose(page, sampleLog)).state, "done");
  assert.equal(await page.$eval("#ranking-title", (h) => h.textContent), "Top 20 posters");
  assert.equal(await page.$eval("#whole-log", (b) => b.textContent), "Show the whole log");
  clean();
  await page.close();
});

// A count of one is said in the singular, wherever a count stands in a text.
test(`${browserKind}, en: one message, one poster, one byte are said in the singular`, async () => {
  const { page, clean } = await openPage({ language: "en" });
  const log = scratchFile("one.LOG", Buffer.concat([logOf([{ id: "ONE11111", hn: "solo", date: "97/05/11 09:15:00" }]),
    Buffer.from([0x1a, 0x78])]));
  const run = await choose(page, log);
  assert.equal(run.state, "done");
  assert.match(run.status, /^Done: 1 message by 1 poster, read in [\d.]+ s\.$/);
  assert.match(run.notes.find((n) => n.kind === "early-end").text,
    /has an EOF \(0x1A\) after \d+ bytes and was read up to it: the byte after it was not read\.$/);
  assert.match(await page.$eval("#read tr:nth-child(2) td:last-child", (td) => td.textContent),
    /^\d+ bytes, then an EOF \(0x1A\); the byte after it not read$/);
  assert.equal(await page.$eval("#ranking-title", (h) => h.textContent), "The one poster, by messages");
  await chartDrawn(page, "ranking");
  await page.$eval("#ranking .focusable", (item) => item.focus());
  assert.equal(await page.$eval("#ranking-readout", (r) => r.textContent), "1. ONE11111 solo 1: 1 new post and 0 replies");
  clean();
  await page.close();
});
