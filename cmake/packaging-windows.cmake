# The Windows release archive: razozaz.exe with the Windows razozaz.ini
# (CR LF, backslash folders, 7-Zip's templates for cmd.exe), the batch file
# weekly.cmd, the README, the LICENSE and the empty folders that
# razozaz.ini names, with no top folder: unpacked into C:\FIDO\NODELIST\
# it is the setup itself.
#
#   cpack --config <build>/CPackConfig.cmake -G ZIP
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
install(FILES ${CMAKE_SOURCE_DIR}/examples/razozaz-windows.ini DESTINATION . RENAME razozaz.ini)
install(FILES ${CMAKE_SOURCE_DIR}/examples/weekly.cmd ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
install(DIRECTORY DESTINATION incoming)
install(DIRECTORY DESTINATION temp)
install(DIRECTORY DESTINATION nodelist)
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME razozaz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

# The test of the archive as an operator meets it: packed by the build
# machine's cpack first, then unpacked and run under the emulator.
if(BUILD_TESTING)
  # wine sees the build machine's / as drive Z:.
  set(razozaz_zip_root "")
  if(CMAKE_HOST_UNIX)
    set(razozaz_zip_root "Z:")
  endif()
  set(razozaz_zip_dir ${CMAKE_BINARY_DIR}/zip-test)
  add_test(NAME windows_zip_pack
           COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP -B ${razozaz_zip_dir}
                   --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
  set_tests_properties(windows_zip_pack PROPERTIES FIXTURES_SETUP windows_zip
                       RESOURCE_LOCK razozaz_install_tree)
  add_executable(windows_zip_test ${CMAKE_SOURCE_DIR}/tests/windows_zip/zip_test.cc)
  target_link_libraries(windows_zip_test PRIVATE test_support GTest::gmock GTest::gtest_main)
  target_compile_definitions(windows_zip_test PRIVATE
    RAZOZAZ_WINDOWS_ZIP="${razozaz_zip_root}${razozaz_zip_dir}/razozaz-${PROJECT_VERSION}-win64.zip")
  add_dependencies(windows_zip_test razozaz)
  gtest_discover_tests(windows_zip_test DISCOVERY_TIMEOUT 30
    PROPERTIES FIXTURES_REQUIRED windows_zip RESOURCE_LOCK razozaz_install_tree)
endif()
