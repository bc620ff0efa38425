# The compressed file format, TArcEngine and the archive writer.
set(ZUB_ARCHIVE_FORMAT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/arc_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arc_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arc_writer.cpp
)

macro(zub_archive_format_targets)
  if(ZUB_TESTS)
    zub_add_test(archive_format_tests
      ${CMAKE_CURRENT_LIST_DIR}/tests/arc_format_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/arc_engine_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/arc_engine_faults_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/arc_writer_test.cpp
      LIBS zub_archive)
    # The committed byte-exact archives, compiled in so that the tests need no
    # data path (the Windows tests run under Wine).
    file(GLOB _zub_arc_data CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/data/arc_*.bin)
    set(_zub_arc_inc "")
    foreach(_f ${_zub_arc_data})
      file(READ ${_f} _hex HEX)
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
      get_filename_component(_n ${_f} NAME_WE)
      string(APPEND _zub_arc_inc "static const unsigned char ${_n}[] = {${_bytes}};\n")
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/arc_test_data/arc_test_data.inc
      CONTENT "${_zub_arc_inc}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zub_arc_data})
    target_include_directories(archive_format_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/arc_test_data)
  endif()
  zub_add_fuzzer(arc_expand_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/arc_expand_fuzzer.cpp LIBS zub_archive)
endmacro()
