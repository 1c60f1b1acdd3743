// The count of a piece's bytes in the marks, once for every way of marking:
// the file that includes this, inside the region and namespace of one way,
// gives `count_set_bits` and `select_set_bit` (the place of set bit k), each an
// instruction where the way's processors have a fast one.
// Where the piece that starts at byte `from` of a window of `size` bytes
// ends, after its LF or its `room`-th byte other than CR (the piece rule),
// its CR bytes not counted (the CR rule).
inline CountedPiece count_piece(const WordMarks* words, std::size_t size,
                                std::size_t from, std::size_t room) {
  const std::size_t last_word = size / kWordBytes;
  std::size_t counted = 0;
  std::uint64_t mask = bits_from(from);
  for (std::size_t word = from / kWordBytes; word <= last_word; ++word) {
    std::uint64_t text = ~cr_of(words[word]) & mask;
    const std::uint64_t lf = words[word].lf & mask;
    if (lf != 0) text &= (std::uint64_t{2} << lowest_bit(lf)) - 1;
    const std::size_t count = static_cast<std::size_t>(count_set_bits(text));
    if (counted + count >= room) {
      const int last = select_set_bit(text, static_cast<int>(room - counted) - 1);
      return {word * kWordBytes + static_cast<std::size_t>(last) + 1, room, true};
    }
    if (lf != 0) {
      return {word * kWordBytes + static_cast<std::size_t>(lowest_bit(lf)) + 1,
              counted + count, true};
    }
    counted += count;
    mask = ~std::uint64_t{0};
  }
  return {size, counted, false};
}
