# The Windows release archive: razozaz.exe with the Windows razozaz.ini
# (CR LF, backslash folders, 7-Zip's templates for cmd.exe), the README,
# the LICENSE and the empty folders that razozaz.ini names, in one folder.
#
#   cpack --config <build>/CPackConfig.cmake -G ZIP
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
install(FILES ${CMAKE_SOURCE_DIR}/examples/razozaz-windows.ini DESTINATION . RENAME razozaz.ini)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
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
include(CPack)
