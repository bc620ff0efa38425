# Test helpers shared by every layer.
#
#   zub_add_test(name sources... LIBS libs... [SHARED_STATE name])
#
# builds a GoogleTest program and registers its tests with CTest. In the
# Windows build the program runs under Wine (the emulator set below), in a
# private prefix inside the build tree that the first test creates and the
# last one stops. CTest runs tests side by side, each case on its own:
# SHARED_STATE names what the program's cases share in that prefix (a
# registry key), and no two tests holding the same name run at once.
include(GoogleTest)

if(ZUB_WINDOWS)
  if(NOT TARGET gtest_main)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
  set(ZUB_GTEST_LIBS gtest gmock gtest_main)
  set(ZUB_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ZUB_WINEARCH win64)
  else()
    set(ZUB_WINEARCH win32)
  endif()
  set(ZUB_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run --arch ${ZUB_WINEARCH} --prefix ${ZUB_WINEPREFIX})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUB_WINE_RUN} CACHE STRING "Runs Windows programs under Wine" FORCE)
  # The prefix is made once before the first Windows test and its server stopped after the last.
  add_test(NAME wine_prefix_setup COMMAND ${ZUB_WINE_RUN} --init)
  set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine)
  add_test(NAME wine_server_stop COMMAND ${ZUB_WINE_RUN} --stop)
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)
else()
  find_package(GTest REQUIRED)
  set(ZUB_GTEST_LIBS GTest::gtest GTest::gmock GTest::gtest_main)
endif()

function(zub_add_test name)
  cmake_parse_arguments(ARG "" "SHARED_STATE" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ZUB_GTEST_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(ZUB_WINDOWS)
    set(_properties FIXTURES_REQUIRED wine)
    if(ARG_SHARED_STATE)
      list(APPEND _properties RESOURCE_LOCK ${ARG_SHARED_STATE})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ${_properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

#   zub_embed_test_data(target GLOB_PATTERN INCLUDE_NAME)
#
# compiles committed binary fixtures into a test: each file NAME.bin becomes
# `static const unsigned char NAME[]` (with a closing 0 byte that is not data)
# and `static const size_t NAME_size`, in INCLUDE_NAME, so that the tests need
# no data path (the Windows tests run under Wine).
function(zub_embed_test_data target pattern include_name)
  file(GLOB _files CONFIGURE_DEPENDS ${pattern})
  set(_inc "")
  foreach(_f ${_files})
    file(READ ${_f} _hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
    get_filename_component(_n ${_f} NAME_WE)
    string(APPEND _inc "static const unsigned char ${_n}[] = {${_bytes} 0};\n")
    string(APPEND _inc "static const size_t ${_n}_size = sizeof ${_n} - 1;\n")
  endforeach()
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_data)
  file(CONFIGURE OUTPUT ${_dir}/${include_name} CONTENT "${_inc}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_files})
  target_include_directories(${target} PRIVATE ${_dir})
endfunction()
