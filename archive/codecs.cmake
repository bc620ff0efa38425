# The codecs: the codec run with its decoders, and the encoders.
set(ZUB_ARCHIVE_CODEC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/codec_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huffman_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huffman_adaptive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lh5_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lh5_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzh_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzh_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rle_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rle_encoder.cpp
)

macro(zub_archive_codec_targets)
  if(ZUB_TESTS)
    zub_add_test(archive_codec_tests
      ${CMAKE_CURRENT_LIST_DIR}/tests/codec_roundtrip_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/codec_run_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/codec_stream_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/codec_lh5_reference_test.cpp
      LIBS zub_archive)
    # The committed byte-exact streams, compiled in so that the tests need no
    # data path (the Windows tests run under Wine).
    file(GLOB _zub_codec_data CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/data/codec_*.bin)
    set(_zub_codec_inc "")
    foreach(_f ${_zub_codec_data})
      file(READ ${_f} _hex HEX)
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
      get_filename_component(_n ${_f} NAME_WE)
      string(APPEND _zub_codec_inc "static const unsigned char ${_n}[] = {${_bytes} 0};\n")
      string(APPEND _zub_codec_inc "static const size_t ${_n}_size = sizeof ${_n} - 1;\n")
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/codec_test_data/codec_test_data.inc
      CONTENT "${_zub_codec_inc}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zub_codec_data})
    target_include_directories(archive_codec_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/codec_test_data)
  endif()
  zub_add_fuzzer(lh5_decoder_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/lh5_decoder_fuzzer.cpp LIBS zub_archive)
  zub_add_fuzzer(lzh_decoder_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/lzh_decoder_fuzzer.cpp LIBS zub_archive)
  zub_add_fuzzer(rle_decoder_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/rle_decoder_fuzzer.cpp LIBS zub_archive)
endmacro()
