# The codecs: the codec run with its decoders, and the encoders.
set(ZUB_ARCHIVE_CODEC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/arc_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huffman_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huffman_adaptive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lh5_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lh5_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lh5_block_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lh5_parser.cpp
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
    # The committed byte-exact streams.
    zub_embed_test_data(archive_codec_tests ${CMAKE_CURRENT_LIST_DIR}/tests/data/codec_*.bin codec_test_data.inc)
  endif()
  zub_add_fuzzer(lh5_decoder_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/lh5_decoder_fuzzer.cpp LIBS zub_archive)
  zub_add_fuzzer(lzh_decoder_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/lzh_decoder_fuzzer.cpp LIBS zub_archive)
  zub_add_fuzzer(rle_decoder_fuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz/rle_decoder_fuzzer.cpp LIBS zub_archive)
endmacro()
