// Reads the core's result record: a directory of named arrays in its memory,
// each with the name of its element type and its count (see bdtally_result in
// web_core.cc). Every array is copied out; counts kept in 64 bits come out as
// numbers.
const kElements = { int32: Int32Array, int64: BigInt64Array, float64: Float64Array, byte: Uint8Array };

// 64-bit integers as numbers, from their two 32-bit halves: exact up to 2^53,
// which no count of a log reaches, and far faster than through BigInt.
function numbers(memory, at, count) {
  const words = new Int32Array(memory.buffer, at, 2 * count);
  const values = new Float64Array(count);
  for (let i = 0; i < count; ++i) values[i] = words[2 * i + 1] * 4294967296 + (words[2 * i] >>> 0);
  return values;
}

// An entry: the name's address and size, the element type's name's address and
// size, the count, the elements' address, each 32 bits.
const kEntryFields = 6;

export function readRecord(memory, at) {
  const view = new DataView(memory.buffer);
  const count = view.getUint32(at, true);
  const entryBytes = view.getUint32(at + 4, true);
  if (entryBytes < 4 * kEntryFields) throw new Error(`an entry of ${entryBytes} bytes is too short`);
  const names = new TextDecoder();
  const record = {};
  for (let i = 0; i < count; ++i) {
    const entry = at + 8 + i * entryBytes;
    const [name, nameSize, element, elementSize, length, data] =
      Array.from({ length: kEntryFields }, (_, field) => view.getUint32(entry + 4 * field, true));
    const elementName = names.decode(new Uint8Array(memory.buffer, element, elementSize));
    const Type = kElements[elementName];
    if (!Type) throw new Error(`element type ${elementName} is not known`);
    const key = names.decode(new Uint8Array(memory.buffer, name, nameSize));
    record[key] = Type === BigInt64Array ? numbers(memory, data, length)
      : new Type(memory.buffer, data, length).slice();
  }
  return record;
}

/// The buffers of a record, to be handed on without a copy.
export function recordBuffers(record) {
  return Object.values(record).map((items) => items.buffer);
}
