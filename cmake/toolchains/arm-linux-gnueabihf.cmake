# 32-bit ARM Linux, hard-float ABI.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZELKORA_TRIPLET arm-linux-gnueabihf)
set(ZELKORA_QEMU_ARCH arm)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
