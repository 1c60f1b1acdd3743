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
  return entries(memory, at, (Type, data, length) => (Type === BigInt64Array ? numbers(memory, data, length)
    : new Type(memory.buffer, data, length).slice()));
}

// Each entry of the record at `at` in `memory`, as `take(Type, address, count)`
// gives it, by its name.
function entries(memory, at, take) {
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
    record[key] = take(Type, data, length);
  }
  return record;
}

/// The buffers of a record, to be handed on without a copy.
export function recordBuffers(record) {
  return Object.values(record).map((items) => items.buffer);
}

/// Readies the core's next run over `fileCount` files for `request` (see
/// runCore), written by name into the ask_ fields of its record; false where
/// the core cannot run it (its memory, or more than it reads at once).
export function startRun(core, fileCount, { period, posterMonths }) {
  if (!core.bdtally_ready()) return false;
  const memory = core.memory;
  // The fields themselves, in the core's memory, to be written.
  const ask = entries(memory, core.bdtally_result(), (Type, data, length) => new Type(memory.buffer, data, length));
  ask.ask_file_count[0] = fileCount;
  ask.ask_has_period[0] = period ? 1 : 0;
  ask.ask_first_month[0] = period ? period.first : 0;
  ask.ask_last_month[0] = period ? period.last : 0;
  ask.ask_months_first_poster[0] = posterMonths ? posterMonths.firstPoster : 0;
  ask.ask_months_posters[0] = posterMonths ? posterMonths.posters : 0;
  ask.ask_months_first_month[0] = posterMonths ? posterMonths.firstMonth : 0;
  ask.ask_months_months[0] = posterMonths ? posterMonths.months : 0;
  return core.bdtally_start();
}
