# WebAssembly System Interface: static programs only, named .wasm.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
