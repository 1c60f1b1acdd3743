#include "base/platform.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <random>

#ifdef _WIN32
// windows.h first: shellapi.h needs what it declares.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
// clang-format on
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace bdtally {

void use_binary_standard_streams() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

namespace {

#ifdef _WIN32
// The narrow arguments hold the name in the system's ANSI code page, which has
// no bytes for most characters; the wide command line holds it whole.
std::FILE* open_wide_argument(int argc, char** argv) {
  int wide_count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wide_count);
  if (wide == nullptr || wide_count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return std::fopen(argv[1], "rb");
  }
  std::FILE* file = _wfopen(wide[1], L"rb");
  LocalFree(wide);
  return file;
}
#endif

}  // namespace

std::FILE* open_log_file(int argc, char** argv) {
#ifdef _WIN32
  std::FILE* file = open_wide_argument(argc, argv);
#else
  (void)argc;
  std::FILE* file = std::fopen(argv[1], "rb");
#endif
  if (file == nullptr) return nullptr;
#ifndef _WIN32
  // POSIX opens a directory for reading; its first read would then fail. On the
  // host's own system a directory cannot be opened at all, and that is the
  // answer the user expects here too.
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
#endif
  // The reader reads the file's descriptor itself, whole blocks at a time.
  return file;
}

std::ptrdiff_t read_some(std::FILE* file, char* into, std::size_t size) {
  for (;;) {
#ifdef _WIN32
    const int got = _read(
        _fileno(file), into,
        size < INT_MAX ? static_cast<unsigned>(size) : static_cast<unsigned>(INT_MAX));
#else
    const ssize_t got = read(fileno(file), into, size);
#endif
    // A read that a signal broke off before any byte came is tried again.
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
  }
}

std::uint64_t random_word() {
  std::uint64_t word = 0;
#if defined(__cpp_exceptions)
  try {
#endif
    std::random_device device;
    for (int i = 0; i < 2; ++i) word = (word << 32) ^ device();
#if defined(__cpp_exceptions)
  } catch (...) {
    // No source of randomness: the clock still differs from run to run, and
    // where the system places the stack may too.
    int here = 0;
    word = static_cast<std::uint64_t>(
               std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
           reinterpret_cast<std::uintptr_t>(&here);
  }
#endif
  return word;
}

}  // namespace bdtally
