// The run's reader, where the browser lets WebAssembly wait for a promise: a
// worker that reads the slices the run asks for while the core counts, so that
// reading and counting overlap. Its first message gives it the files; each one
// after asks for a slice ({ kind: "ask", file, start }) or gives a slice's
// buffer back to be read into again ({ kind: "spare", bytes }). Every slice
// asked for is read in the order asked and handed over ({ kind: "slice", ... },
// see slices.js) as soon as it is read.
//
// The page passes the asks and the slices between the run and its reader (a
// slice is handed over, not copied): a channel of their own is much slower in
// Firefox.
import { cannotRead, kStreamSliceBytes } from "./slices.js";

self.onmessage = ({ data }) => readSlices(data.files);

// The file is read as a stream into buffers that the run gives back once it is
// done with them, so that reading a log of any size leaves no garbage behind:
// a slice read as a new buffer every time is let go only at the next
// collection, which in Firefox comes many slices late.
function readSlices(files) {
  const asks = [];
  const spare = [];
  let stream = null;  // { file, at, reader }: the stream being read, and where
  let busy = false;
  async function readAsked() {
    busy = true;
    while (asks.length > 0) {
      const { file, start } = asks.shift();
      const size = Math.min(kStreamSliceBytes, files[file].size - start);
      let buffer = spare.pop() ?? new ArrayBuffer(kStreamSliceBytes);
      try {
        if (stream?.file !== file || stream.at !== start) {
          stream?.reader.cancel().catch(() => {});
          stream = { file, at: start, reader: files[file].slice(start).stream().getReader({ mode: "byob" }) };
        }
        let filled = 0;
        while (filled < size) {
          const { done, value } = await stream.reader.read(new Uint8Array(buffer, filled, size - filled));
          if (value) buffer = value.buffer;
          // A file that ends before its size was cut short after it was
          // chosen: it is not read to its end.
          if (done) throw new DOMException("the file ended early", "NotReadableError");
          filled += value.length;
        }
        stream.at += filled;
        self.postMessage({ kind: "slice", file, start, bytes: buffer, size: filled }, [buffer]);
      } catch (error) {
        stream = null;
        self.postMessage({ kind: "slice", file, start, ...cannotRead(error) });
      }
    }
    busy = false;
  }
  self.onmessage = ({ data }) => {
    if (data.kind === "spare") spare.push(data.bytes);
    else asks.push(data);
    if (!busy) readAsked();
  };
}
