// Runs the tool built as a wasm32-wasi command under node as the system runs the
// native one: its arguments, the standard streams, the exit status, and every
// path of the file system. The program's current folder is the root, so its
// arguments that are no options (those that begin with -) are taken as paths and
// made absolute first.
//   node --no-warnings web/wasi_run.mjs build-web/bdtally.wasm examples/sample.LOG
import { readFile } from "node:fs/promises";
import { resolve } from "node:path";
import { WASI } from "node:wasi";

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
  version: "preview1",
  args: [program, ...args.map((arg) => (arg.startsWith("-") ? arg : resolve(arg)))],
  env: {},
  preopens: { "/": "/" },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
