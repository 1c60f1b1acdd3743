// What differs between the platforms the tool runs on, kept in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace bdtally {

/// Puts standard output and standard error in binary mode where the platform has
/// a text mode, so that a CR LF written is a CR LF received.
void use_binary_standard_streams();

/// Opens the log that the command line's first argument names, for reading in
/// binary mode: the tool does its own text-mode translation. On Windows the name
/// is taken from the wide command line, so that any name opens whatever the
/// code page. Gives null when it cannot be opened or names a directory.
/// REQUIRES: argc >= 2.
std::FILE* open_log_file(int argc, char** argv);

/// One read of at most `size` bytes of `file` into `into`, as the system gives
/// them: fewer than asked when only those have arrived (from a pipe or a
/// terminal), 0 at the end of the file, -1 when the read failed.
std::ptrdiff_t read_some(std::FILE* file, char* into, std::size_t size);

/// 64 bits that the system draws afresh for every run and that no one can
/// foretell, as far as the system allows.
std::uint64_t random_word();

}  // namespace bdtally
