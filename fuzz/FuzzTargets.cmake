# vorn_add_fuzz_targets(SOURCES): an instrumented copy of the formats library and one libFuzzer executable per
# reader; needs clang.
function(vorn_add_fuzz_targets formats_sources)
  set(flags -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_library(vorn_formats_fuzzing STATIC ${formats_sources})
  target_compile_options(vorn_formats_fuzzing PRIVATE ${flags})
  target_include_directories(vorn_formats_fuzzing PUBLIC ${VORN_ROOT}/src)
  target_link_libraries(vorn_formats_fuzzing PUBLIC vorn_value vorn_db Qt6::Core SQLite::SQLite3
    PkgConfig::VORN_FREEXL PkgConfig::VORN_SHAPELIB PkgConfig::VORN_LIBMDB)
  foreach(reader wk1 xls dbf)
    add_executable(fuzz_${reader} ${VORN_ROOT}/fuzz/fuzz_${reader}.cpp)
    target_include_directories(fuzz_${reader} PRIVATE ${VORN_ROOT}/fuzz)
    target_compile_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
    target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${reader} PRIVATE vorn_formats_fuzzing)
  endforeach()
endfunction()
