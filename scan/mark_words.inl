// The marking of whole words, once for every way of comparing bytes: the file
// that includes this, inside the region and namespace of one way, gives
// `Bytes64` (load: 64 bytes; eq: a bit for each byte equal to a given one;
// any: whether one is).
// Marks whole words up to the word that holds a 0x1A, and gives the bytes it
// marked; the rest is mark_tail's.
inline std::size_t mark_words(const char* bytes, std::size_t size, char opener, Marker& state,
                              WordMarks* words) {
  Marker marker = state;
  std::size_t at = 0;
  for (; at + kWordBytes <= size; at += kWordBytes) {
    const Bytes64 word = Bytes64::load(bytes + at);
    if (word.any(kEndOfText)) break;
    marker.finish(word.eq(kLf), word.eq(kCr), word.eq(opener), at / kWordBytes, words);
  }
  state = marker;
  return at;
}
