# Cross build for Linux on s390x (s390x-linux-gnu) with Debian's cross compiler, run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(RAZOZAZ_TRIPLE s390x-linux-gnu)
set(RAZOZAZ_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
