# Cross build for Linux on aarch64 (aarch64-linux-gnu) with Debian's cross compiler, run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RAZOZAZ_TRIPLE aarch64-linux-gnu)
set(RAZOZAZ_QEMU qemu-aarch64)
# The Debian architecture of its package.
set(RAZOZAZ_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
