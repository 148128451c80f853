# 64-bit ARM Linux (AArch64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZELKORA_TRIPLET aarch64-linux-gnu)
set(ZELKORA_QEMU_ARCH aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
