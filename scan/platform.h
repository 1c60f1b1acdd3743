// What differs between the platforms the tool runs on, kept in one place.
#pragma once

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

/// Whether `file` is a regular file, whose reads never wait on a writer, as a
/// pipe's or a terminal's may.
bool is_regular_file(std::FILE* file);

/// How many processors the process may run on: those its affinity allows where
/// the system tells, else all of them; 0 when unknown.
unsigned usable_processors();

/// 64 bits that the system draws afresh for every run and that no one can
/// foretell, as far as the system allows.
std::uint64_t random_word();

}  // namespace bdtally
