# What every port shares, included by its toolchain file once that has set
# CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR and ZELKORA_TRIPLET: Debian's
# cross compiler for the triplet, the target's libraries and headers from
# /usr/<triplet> only, and the programs of the build machine. Linux ports run
# their tests under qemu-user against the cross C library, Windows ports under
# Wine (POSIX thread model compilers, so std::thread is there; the DLL beside
# the programs and tests that load it, where Windows looks first).
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(CMAKE_C_COMPILER ${ZELKORA_TRIPLET}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${ZELKORA_TRIPLET}-g++-posix)
  set(CMAKE_RC_COMPILER ${ZELKORA_TRIPLET}-windres)
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
else()
  set(CMAKE_C_COMPILER ${ZELKORA_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${ZELKORA_TRIPLET}-g++)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${ZELKORA_QEMU_ARCH} -L /usr/${ZELKORA_TRIPLET})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZELKORA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
