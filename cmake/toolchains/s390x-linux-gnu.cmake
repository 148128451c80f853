# 64-bit IBM Z Linux (big-endian) with Debian's cross compiler; the tests run
# under qemu-user against the cross C library. The one big-endian port: it
# shows any conversion that depends on byte order.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(ZELKORA_TRIPLET s390x-linux-gnu)
set(CMAKE_C_COMPILER ${ZELKORA_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZELKORA_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ZELKORA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${ZELKORA_TRIPLET})
