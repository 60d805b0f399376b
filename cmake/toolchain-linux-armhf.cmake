# Cross build for Linux on arm (arm-linux-gnueabihf) with Debian's cross compiler, run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(RAZOZAZ_TRIPLE arm-linux-gnueabihf)
set(RAZOZAZ_QEMU qemu-arm)
# The Debian architecture of its package.
set(RAZOZAZ_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
