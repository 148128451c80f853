# 32-bit Windows (MinGW-w64); the tests run under 32-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZELKORA_TRIPLET i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")

# Doubles computed in SSE2 registers, each operation rounded to 53 bits as on
# every other target, never in the x87 unit's 64-bit excess precision. A
# Windows caller guarantees the stack only 4-byte alignment: functions that
# keep SSE values on the stack realign it themselves. For every target of the
# build, GoogleTest included.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
