# The Windows release archive: razozaz.exe with the example razozaz.ini,
# the README and the LICENSE in one folder.
#
#   cpack --config <build>/CPackConfig.cmake -G ZIP
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
install(FILES ${CMAKE_SOURCE_DIR}/examples/razozaz.ini ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION .)
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME razozaz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
