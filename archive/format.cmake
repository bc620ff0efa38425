# The compressed file format, TArcEngine and the archive writer.
set(ZUB_ARCHIVE_FORMAT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/arc_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_decoder.cpp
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
    # The committed byte-exact archives.
    zub_embed_test_data(archive_format_tests ${CMAKE_CURRENT_LIST_DIR}/tests/data/arc_*.bin arc_test_data.inc)
  endif()
  zub_add_fuzzer(arc_expand_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/arc_expand_fuzzer.cpp LIBS zub_archive)
endmacro()
