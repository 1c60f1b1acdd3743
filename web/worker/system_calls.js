// The WASI system calls the core imports, as the page's run answers them: the
// clock for its progress lines and random bytes for the key of its poster
// index. The file calls belong to ways of writing that the page's run never
// takes, and say there is no such call.

// WASI's ENOSYS.
const kNoSuchCall = 52;

/// The calls, over the memory that `memory()` gives once the core has one:
/// `nanoseconds()` is the clock's time, a BigInt, and `fillRandom(bytes)` fills
/// a Uint8Array.
export function systemCalls(memory, { nanoseconds, fillRandom }) {
  return {
    clock_time_get(clock, precision, at) {
      new DataView(memory().buffer).setBigUint64(at, nanoseconds(), true);
      return 0;
    },
    random_get(at, size) {
      fillRandom(new Uint8Array(memory().buffer, at, size));
      return 0;
    },
    fd_close: () => kNoSuchCall,
    fd_fdstat_get: () => kNoSuchCall,
    fd_seek: () => kNoSuchCall,
    fd_write: () => kNoSuchCall,
  };
}
