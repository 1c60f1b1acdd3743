// The commands the notes give for a file the page cannot read as it is: one
// for a POSIX shell and one for Windows PowerShell, each naming the file it
// reads and the file it writes beside it. A name is always one word to the
// command, whatever it holds (see strings.js code for how the parts are
// shown).
import { code, isolated } from "./strings.js";

/// A name as one word for a POSIX shell. A name that begins with "-" is
/// given as ./-rf.LOG, which no command takes for an option.
function shellWord(name) {
  if (name.startsWith("-")) return shellWord(`./${name}`);
  return /^[\w.,+@%/:=-]+$/.test(name) ? [isolated(name)] : ["'", isolated(name.replaceAll("'", "'\\''")), "'"];
}

/// A name as one PowerShell string: quoted, its quotes doubled. PowerShell
/// takes the curved single quotes for quotes too; a quoted word is never an
/// option.
function powerShellWord(name) {
  return ["'", isolated(name.replace(/['\u2018-\u201b]/g, "$&$&")), "'"];
}

// The name of the file written beside `name`: BOARD.LOG gives BOARD-sjis.LOG.
function besideName(name, mark) {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)}-${mark}${name.slice(dot)}` : `${name}-${mark}`;
}

// PowerShell reads and writes files by their full paths: .NET's own current
// folder is not the prompt's. Reading never expands wildcards in the name.
const readPath = (name) => ["(Convert-Path -LiteralPath ", ...powerShellWord(name), ")"];
const writePath = (name) => ["(Join-Path $PWD ", ...powerShellWord(name), ")"];

// The .NET encodings of the texts iconv names.
const kDotNetEncodings = { "UTF-8": "UTF8", "UTF-16": "Unicode", "UTF-16LE": "Unicode",
  "UTF-16BE": "BigEndianUnicode" };

/// The commands that turn file `name` from the text encoding `from` (UTF-8,
/// UTF-16, UTF-16LE or UTF-16BE) into Shift_JIS: { command, powershell }.
export function toShiftJis(name, from) {
  const to = besideName(name, "sjis");
  return {
    command: code(`iconv -f ${from} -t CP932 `, ...shellWord(name), " > ", ...shellWord(to)),
    powershell: code("[IO.File]::WriteAllText(", ...writePath(to), ", [IO.File]::ReadAllText(", ...readPath(name),
      `, [Text.Encoding]::${kDotNetEncodings[from]}), [Text.Encoding]::GetEncoding(932))`),
  };
}

/// The commands that turn every CR of file `name` into LF, byte for byte:
/// { command, powershell }. Shift_JIS never has the byte 0x0D inside a
/// character, and ISO-8859-1 reads and writes each byte as one character.
export function crToLf(name) {
  const to = besideName(name, "lf");
  return {
    command: code("tr '\\r' '\\n' < ", ...shellWord(name), " > ", ...shellWord(to)),
    powershell: code("$e = [Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText(", ...writePath(to),
      ", [IO.File]::ReadAllText(", ...readPath(name), ', $e).Replace("`r", "`n"), $e)'),
  };
}
