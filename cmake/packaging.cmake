# Installing razozaz and packing it as a Debian package.
#
#   cmake --install <build> --prefix <prefix>
#   cpack --config <build>/CPackConfig.cmake -G DEB
#
# The binary's own install rule (bin/) sits beside its target; this file
# adds the man page and the documentation (made by docs.cmake), the
# package description, and the tests of both.
include(GNUInstallDirs)
# Installing and packing take the build as it stands and never start one:
# the package test packs this build tree while other tests run from it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(RAZOZAZ_MAINTAINER "razozaz developers <razozaz@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
include(${CMAKE_CURRENT_LIST_DIR}/docs.cmake)

install(FILES ${docs}/razozaz.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md
              ${docs}/copyright
              ${docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples the README points to, where Debian keeps examples: the
# settings, the crontab, the systemd units, and the Windows settings and
# batch file that the Windows ZIP holds.
set(razozaz_units ${CMAKE_SOURCE_DIR}/examples/razozaz@.service
                  ${CMAKE_SOURCE_DIR}/examples/razozaz@.timer)
install(FILES ${CMAKE_SOURCE_DIR}/examples/razozaz.ini
              ${CMAKE_SOURCE_DIR}/examples/crontab
              ${razozaz_units}
              ${CMAKE_SOURCE_DIR}/examples/razozaz-windows.ini
              ${CMAKE_SOURCE_DIR}/examples/weekly.cmd
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The units where systemd finds a package's units (/usr/lib/systemd/system
# under /usr); the package enables neither: each network is an instance
# that the operator enables.
install(FILES ${razozaz_units} DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME razozaz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT ${RAZOZAZ_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "keeps an FTN node list up to date with its weekly nodediffs")
# The long description, one paragraph, its lines as the control file
# holds them.
set(CPACK_PACKAGE_DESCRIPTION [=[
razozaz finds the current node list of an FTN network, applies every
weekly nodediff that follows it, and checks each new list against the
CRC-16 in its first line. As configured in razozaz.ini it first unpacks
incoming lists and nodediffs, and afterwards packs the new list and moves
it into place, all with external archivers such as zip or arj. It is made
to run from cron and reports its outcome as an exit code; it never puts a
damaged list where a good one was.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RAZOZAZ_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build for a Debian architecture (arm64, armhf: the Raspberry Pi)
# packs for it. Its C++ runtime is linked in, so that the package needs
# the C library alone, whose version the binary's symbol versions give.
if(CMAKE_CROSSCOMPILING AND DEFINED RAZOZAZ_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${RAZOZAZ_DEB_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  target_link_options(razozaz PRIVATE -static-libstdc++ -static-libgcc)
  set(razozaz_binary "$<TARGET_FILE:razozaz>")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cross-depends.cmake.in
                 ${CMAKE_BINARY_DIR}/cross-depends.cmake.gen @ONLY)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackCrossDepends.cmake
       INPUT ${CMAKE_BINARY_DIR}/cross-depends.cmake.gen)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackCrossDepends.cmake)
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zip, unzip, arc, arj")
include(CPack)

# The tests install and pack this very build tree, each into its own
# scratch directory. They share the build tree's install manifest, so they
# do not run at the same time as each other.
file(GLOB install_test_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/tests/install/*.cc)
if(install_test_sources AND BUILD_TESTING)
  add_executable(install_test ${install_test_sources})
  target_link_libraries(install_test PRIVATE test_support GTest::gtest_main)
  target_compile_definitions(install_test PRIVATE
    RAZOZAZ_BUILD_DIR="${CMAKE_BINARY_DIR}"
    RAZOZAZ_CMAKE="${CMAKE_COMMAND}"
    RAZOZAZ_CPACK="${CMAKE_CPACK_COMMAND}"
    RAZOZAZ_VERSION="${PROJECT_VERSION}"
    RAZOZAZ_MAN_PAGE="${RAZOZAZ_MAN_PAGE}"
    RAZOZAZ_LICENSE="${CMAKE_SOURCE_DIR}/LICENSE"
    RAZOZAZ_EXAMPLE_INI="${CMAKE_SOURCE_DIR}/examples/razozaz.ini"
    RAZOZAZ_PACKAGE_ARCH="${RAZOZAZ_DEB_ARCH}")
  add_dependencies(install_test razozaz razozaz_docs)
  gtest_discover_tests(install_test DISCOVERY_TIMEOUT 30
    PROPERTIES RESOURCE_LOCK razozaz_install_tree TIMEOUT 300)
endif()
