# 64-bit Windows with Debian's MinGW-w64 cross compiler (the POSIX thread
# model, so std::thread is there); the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELKORA_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELKORA_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELKORA_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELKORA_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZELKORA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The DLL beside the programs and tests that load it, where Windows looks first.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
