# 32-bit Windows with Debian's MinGW-w64 cross compiler (the POSIX thread
# model, so std::thread is there); the tests run under 32-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ZELKORA_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELKORA_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELKORA_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELKORA_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZELKORA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles computed in SSE2 registers, each operation rounded to 53 bits as on
# every other target, never in the x87 unit's 64-bit excess precision. A
# Windows caller guarantees the stack only 4-byte alignment: functions that
# keep SSE values on the stack realign it themselves. For every target of the
# build, GoogleTest included.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The DLL beside the programs and tests that load it, where Windows looks first.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
