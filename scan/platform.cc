#include "scan/platform.h"

#include <chrono>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#endif

namespace bdtally {

void use_binary_standard_streams() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

std::FILE* open_log_file(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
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
  // The reader asks for whole blocks; stdio's own buffer would only copy them.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::uint64_t random_word() {
  std::uint64_t word = 0;
  try {
    std::random_device device;
    for (int i = 0; i < 2; ++i) word = (word << 32) ^ device();
  } catch (...) {
    // No source of randomness: the clock still differs from run to run, and
    // where the system places the stack may too.
    int here = 0;
    word = static_cast<std::uint64_t>(
               std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
           reinterpret_cast<std::uintptr_t>(&here);
  }
  return word;
}

}  // namespace bdtally
