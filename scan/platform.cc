#include "scan/platform.h"

#include <chrono>
#include <random>
#if !defined(__wasi__)
#include <thread>
#endif

#ifdef _WIN32
// windows.h first: shellapi.h needs what it declares.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
// clang-format on
#endif
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/stat.h>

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
  // The reader asks for whole blocks; stdio's own buffer would only copy them.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool is_regular_file(std::FILE* file) {
  const int descriptor = fileno(file);
  if (descriptor < 0) return false;
#ifdef _WIN32
  struct _stat64 info;
  return _fstat64(descriptor, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat info;
  return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
#endif
}

unsigned usable_processors() {
#if defined(__wasi__)
  return 1;  // WASI runs one thread
#else
#if defined(__linux__)
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
#elif defined(_WIN32)
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
#endif
  return std::thread::hardware_concurrency();
#endif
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
