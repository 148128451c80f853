# 64-bit IBM Z Linux. The one big-endian port: it shows any conversion that
# depends on byte order.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZELKORA_TRIPLET s390x-linux-gnu)
set(ZELKORA_QEMU_ARCH s390x)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
