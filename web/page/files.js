// The logs chosen: whether files can be dropped, the order in which they are
// read, and what a file's first bytes tell about it before it is read.
import { crToLf, toShiftJis } from "./commands.js";
import { isolated, t } from "./strings.js";

/// Whether files can be dropped here: not where the only pointer is a finger,
/// as on a phone, which drags no file; where a mouse can, or nothing says.
export function canDrop() {
  return window.matchMedia("(any-pointer: fine)").matches || !window.matchMedia("(any-pointer: coarse)").matches;
}

// By name, numbers in names by their value: log2 before log10.
const kNames = new Intl.Collator(undefined, { numeric: true });
export function byName(a, b) {
  return kNames.compare(a, b);
}

/// The files of a choice or a drop, by name: what the page reads first.
export function sortByName(chosen) {
  return chosen.filter((f) => f instanceof File).sort((a, b) => byName(a.name, b.name));
}

// ---- What a file's first bytes tell ----

// The first bytes of files that are not logs: [where they stand, the bytes
// (null for any byte), what the file is, whether a log may be packed in it].
const kSignatures = [
  [0, [0x1f, 0x8b], "gzip", true],
  [0, [0x50, 0x4b, 0x03, 0x04], "zip", true],
  [0, [0x42, 0x5a, 0x68], "bzip2", true],
  [0, [0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00], "xz", true],
  [0, [0x28, 0xb5, 0x2f, 0xfd], "zstd", true],
  [0, [0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c], "7z", true],
  [0, [0x52, 0x61, 0x72, 0x21], "rar", true],
  // An LZH archive's first header: its size and checksum, then "-lh?-".
  [2, [0x2d, 0x6c, 0x68, null, 0x2d], "lha", true],
  [0, [0x89, 0x50, 0x4e, 0x47], "png", false],
  [0, [0xff, 0xd8, 0xff], "jpeg", false],
  [0, [0x47, 0x49, 0x46, 0x38], "gif", false],
  [0, [0x25, 0x50, 0x44, 0x46], "pdf", false],
];

// How many of the first bytes are looked at for their encoding.
const kSniffBytes = 64 << 10;

/// How the bytes read as UTF-8: whether every sequence is whole and valid (one
/// cut short by the end of the sample is), and how many take more than a byte.
export function utf8Runs(bytes) {
  let multibyte = 0;
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    const need = b < 0x80 ? 0 : b >= 0xc2 && b <= 0xdf ? 1 : b >= 0xe0 && b <= 0xef ? 2
      : b >= 0xf0 && b <= 0xf4 ? 3 : -1;
    if (need < 0) return { valid: false, multibyte };
    // A sequence cut short by the end is valid if the bytes it has are.
    const present = Math.min(need, bytes.length - i - 1);
    for (let k = 1; k <= present; ++k) {
      const c = bytes[i + k];
      // The second byte's range excludes overlong forms and surrogates.
      const low = k > 1 ? 0x80 : b === 0xe0 ? 0xa0 : b === 0xf0 ? 0x90 : 0x80;
      const high = k > 1 ? 0xbf : b === 0xed ? 0x9f : b === 0xf4 ? 0x8f : 0xbf;
      if (c < low || c > high) return { valid: false, multibyte };
    }
    if (present < need) break;
    if (need > 0) multibyte += 1;
    i += need + 1;
  }
  return { valid: true, multibyte };
}

/// Whether some byte cannot stand where it does in Shift_JIS (code page 932):
/// a lead byte without its trail byte, or a byte that is neither.
function hasInvalidShiftJis(bytes) {
  for (let i = 0; i < bytes.length; ++i) {
    const b = bytes[i];
    if (b < 0x80 || (b >= 0xa1 && b <= 0xdf)) continue;
    const lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
    if (!lead) return true;
    if (i + 1 === bytes.length) break;
    const trail = bytes[++i];
    if (trail < 0x40 || trail === 0x7f || trail > 0xfc) return true;
  }
  return false;
}

/// Whether a log's bytes look like UTF-8 rather than Shift_JIS: valid UTF-8
/// with characters of several bytes, which Shift_JIS cannot read there or which
/// are too many to be a chance. Shift_JIS text is almost never valid UTF-8: its
/// lead bytes 0x81 to 0x9F stand alone there.
function looksLikeUtf8(bytes) {
  const { valid, multibyte } = utf8Runs(bytes);
  return valid && multibyte > 0 && (multibyte >= 4 || hasInvalidShiftJis(bytes));
}

/// Which UTF-16 the bytes look like without a byte-order mark, or null: text
/// of which the ASCII characters (a log's header lines) leave a zero byte in
/// every other place, the first of each pair (big-endian) or the second. A log
/// in Shift_JIS has no zero byte at all.
export function utf16Order(bytes) {
  const zeros = [0, 0];
  for (let i = 0; i < bytes.length; ++i) if (bytes[i] === 0) zeros[i % 2] += 1;
  const pairs = Math.floor(bytes.length / 2);
  if (pairs === 0) return null;
  for (const [at, order] of [[0, "UTF-16BE"], [1, "UTF-16LE"]]) {
    if (zeros[at] >= pairs / 4 && zeros[1 - at] <= pairs / 64) return order;
  }
  return null;
}

/// What the page notes about `file` before reading it: empty, not a log, or
/// not in Shift_JIS. Gives [key, values, kind] for each note.
export async function sniff(file) {
  const name = isolated(file.name);
  if (file.size === 0) return [["note.empty", { name }, "empty"]];
  let head;
  try {
    head = new Uint8Array(await file.slice(0, kSniffBytes).arrayBuffer());
  } catch {
    return [];  // the run says what cannot be read
  }
  for (const [at, bytes, what, packed] of kSignatures) {
    if (bytes.every((b, i) => head.length > at + i && (b === null || head[at + i] === b))) {
      return [[packed ? "note.packed" : "note.not-a-log", { name, what: t(`kind.${what}`) },
        packed ? "packed" : "not-a-log"]];
    }
  }
  const end = head.indexOf(0x1a);
  const text = end < 0 ? head : head.subarray(0, end);
  // The order of a file with a byte-order mark is the mark's.
  const utf16 = (text[0] === 0xff && text[1] === 0xfe) || (text[0] === 0xfe && text[1] === 0xff) ? "UTF-16"
    : utf16Order(text);
  if (utf16) return [["note.utf16", { name, ...toShiftJis(file.name, utf16) }, "utf16"]];
  // Lines that end in CR alone make one line of the whole log.
  const crOnly = text.includes(0x0d) && !text.includes(0x0a);
  const told = crOnly ? [["note.cr-only", { name, ...crToLf(file.name) }, "cr-only"]] : [];
  const bom = text[0] === 0xef && text[1] === 0xbb && text[2] === 0xbf;
  if (bom || looksLikeUtf8(text)) told.push(["note.utf8", { name, ...toShiftJis(file.name, "UTF-8") }, "utf8"]);
  return told;
}
