# GoogleTest: the installed package for a native build; for a cross build,
# the sources Debian ships (package googletest) compiled for the target,
# which name their targets as the package does (GTest::gtest_main).
set(RAZOZAZ_GTEST_SOURCE "" CACHE PATH
    "GoogleTest sources to build for the target (empty: find the installed package)")
if(RAZOZAZ_GTEST_SOURCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${RAZOZAZ_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # The matchers of GoogleMock, whose headers a native machine has beside
  # GoogleTest's, come with every test program.
  target_link_libraries(gtest_main PUBLIC gmock)
else()
  find_package(GTest REQUIRED)
endif()
