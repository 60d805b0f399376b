# Shared part of the Linux cross toolchains: Debian's cross compiler for
# RAZOZAZ_TRIPLE, its libraries under /usr/<triple>, and qemu-user to run
# what it builds, as this machine has no binfmt_misc to do that itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${RAZOZAZ_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${RAZOZAZ_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${RAZOZAZ_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${RAZOZAZ_QEMU} -L /usr/${RAZOZAZ_TRIPLE})
