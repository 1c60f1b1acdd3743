// The marking of whole words, once for every way of comparing bytes: the file
// that includes this, inside the region and namespace of one way, gives
// `Bytes64` (load: 64 bytes; eq: a bit for each byte equal to a given one;
// see: the bytes equal to one kept over words, without the bits; seen_any:
// whether there was one).
// Marks words first_word .. end_word - 1, whose bytes start at `bytes`.
inline void mark_words(const char* bytes, std::size_t first_word, std::size_t end_word,
                       char opener, Marker& state, WordMarks* words) {
  Marker marker = state;
  std::size_t word = first_word;
  // Whether a 0x1A is in the words is asked once, at the end: not a test for
  // each word.
  Bytes64::Seen end_of_text = Bytes64::nothing_seen();
  // Marks the word at `word`; gives its LF marks.
  auto mark = [&]() {
    const Bytes64 w = Bytes64::load(bytes);
    const std::uint64_t lf = w.eq(kLf);
    end_of_text = w.see(kEndOfText, end_of_text);
    marker.finish(lf, w.eq(kCr), w.eq(opener), word, words);
    return lf;
  };
  while (word < end_word) {
    // The usual words, each with an LF or after one. A long line needs two
    // words without LF one after the other, and only such a pair leaves this
    // loop: no branch on whether a word has an LF, which the text's line
    // lengths would make hard to foretell.
    while (!marker.in_run && word < end_word) {
      const std::uint64_t lf = mark();
      const std::uint64_t before = marker.last_lf;
      marker.last_lf = lf;
      ++word;
      bytes += kWordBytes;
      if ((lf | before) == 0) {
        marker.in_run = true;
        marker.run_start = word - 2;
      }
    }
    // A run of words without LF, rare in most logs: its end may end a long
    // line.
    for (; marker.in_run && word < end_word; ++word, bytes += kWordBytes) {
      const std::uint64_t lf = mark();
      if (lf != 0) marker.end_run(lf, word, words);
    }
  }
  marker.end_of_text |= Bytes64::seen_any(end_of_text);
  state = marker;
}
