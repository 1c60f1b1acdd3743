// The names of the files the page saves: every browser takes them whole, on
// any system. A name holds no control character and none that a file system
// reserves, and is at most kMostNameBytes of UTF-8: longer ones make Chromium
// cancel the download and Firefox cut the name's end, where the part that
// tells one picture from another stands. A long log's name is what gives way.
const kMostNameBytes = 100;
// What is kept of a log's name in a file's name, so that the period and what
// the file is still fit after it.
const kMostBaseBytes = 48;
const kUtf8 = new TextEncoder();

// Control characters (C0, DEL, C1), those Windows reserves, direction marks
// and overrides that would turn the name around, and the two non-characters.
const kNotInNames = /[\u0000-\u001f\u007f-\u009f\\/:*?"<>|\u200e\u200f\u202a-\u202e\u2066-\u2069\ufffe\uffff]/g;
const kLoneSurrogates = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

export function utf8Bytes(text) {
  return kUtf8.encode(text).length;
}

/// `text` with every character that cannot stand in a file name as "_", its
/// blanks run together and none at its ends, nor dots, which would hide it.
export function cleanName(text) {
  return String(text).replace(kLoneSurrogates, "_").replace(kNotInNames, "_").replace(/\s+/g, " ")
    .replace(/^[\s.]+|[\s.]+$/g, "");
}

/// The longest start of `text` of at most `bytes` bytes of UTF-8, never half a
/// character.
export function cutToBytes(text, bytes) {
  let kept = "";
  let used = 0;
  for (const c of text) {
    const size = utf8Bytes(c);
    if (used + size > bytes) break;
    kept += c;
    used += size;
  }
  return kept;
}

/// A log's name as the start of the names of the files made from it: without
/// its extension, cleaned and cut.
export function baseOfName(name) {
  const stem = cleanName(String(name).replace(/\.[^.]*$/, ""));
  return cutToBytes(stem, kMostBaseBytes).replace(/[\s.]+$/, "") || "bdtally";
}

/// `name` as a file's name: cleaned, and when it is still too long, cut in its
/// middle, so that its start and what tells it from its siblings at its end
/// (the last part of its stem and its extension) are kept.
export function fileName(name) {
  const clean = cleanName(name) || "bdtally";
  if (utf8Bytes(clean) <= kMostNameBytes) return clean;
  const dot = clean.lastIndexOf(".");
  const extension = dot > 0 && clean.length - dot <= 6 ? clean.slice(dot) : "";
  const stem = clean.slice(0, clean.length - extension.length);
  const room = kMostNameBytes - utf8Bytes(extension) - utf8Bytes("~");
  const tailBytes = Math.floor(room / 2);
  const tail = [...stem].reverse().join("");
  const end = [...cutToBytes(tail, tailBytes)].reverse().join("");
  const start = cutToBytes(stem, room - utf8Bytes(end));
  return `${start}~${end}${extension}`;
}

// What cannot stand in a name as it is, in a poster's ID: the characters
// cleanName takes out, blanks, and "_" and "~", which stand for them.
const kNotInIds = /[\u0000-\u0020\u007f-\u009f\u00a0\\/:*?"<>|_~\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069\ufffe\uffff]/g;

/// A poster's ID as part of a file's name, one to one: a character that
/// cannot stand in a name is written as "_" and its code (_3A, _u202E), so
/// that two IDs never give one name; no ID at all is "_".
export function idInName(id) {
  const code = (c) => {
    const hex = c.charCodeAt(0).toString(16).toUpperCase();
    return c.charCodeAt(0) < 0x100 ? `_${hex.padStart(2, "0")}` : `_u${hex.padStart(4, "0")}`;
  };
  return String(id).replace(kLoneSurrogates, code).replace(kNotInIds, code) || "_";
}
