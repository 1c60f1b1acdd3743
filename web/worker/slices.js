// What the run and its reader agree on: the size of the slices the reader
// reads, and what a slice is when it comes. A slice is { file, start, bytes,
// size }, its bytes the first `size` of an ArrayBuffer, or { file, start, why }
// when it cannot be read.

// A reader's stream has no cost for each slice, as a slice read in turn has
// (see run_worker.js), and its smaller slices keep fewer bytes in hand.
export const kStreamSliceBytes = 4 << 20;

/// What a slice says of a read that failed with `error`.
export function cannotRead(error) {
  return { why: error.name || String(error) };
}
