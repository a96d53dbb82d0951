# vorn_add_fuzz_targets(SOURCES): instrumented copies of the value and files layers and the formats library and one libFuzzer
# executable per reader; needs clang. The readers hand every cell to the value layer, so faults there count too.
# The user-life-table target adds the exchange source that reads the text layout, the splitting it uses, and the
# setup sources that check the table it gives, which need no more.
function(vorn_add_fuzz_targets formats_sources)
  set(flags -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  file(GLOB value_sources ${VORN_ROOT}/src/platform/value/*.cpp ${VORN_ROOT}/src/platform/files/*.cpp)
  # The readers ask the person through the core prompter layer (a code page, a sheet): its core sources come along.
  foreach(ui UiServices Prompter Notice FileFilter CommonDialog GuardHandler)
    list(APPEND value_sources ${VORN_ROOT}/src/platform/ui/${ui}.cpp)
  endforeach()
  add_library(vorn_value_fuzzing STATIC ${value_sources})
  target_compile_options(vorn_value_fuzzing PRIVATE ${flags})
  target_include_directories(vorn_value_fuzzing PUBLIC ${VORN_ROOT}/src)
  target_link_libraries(vorn_value_fuzzing PUBLIC Qt6::Core)
  add_library(vorn_formats_fuzzing STATIC ${formats_sources})
  target_compile_options(vorn_formats_fuzzing PRIVATE ${flags})
  target_include_directories(vorn_formats_fuzzing PUBLIC ${VORN_ROOT}/src)
  target_link_libraries(vorn_formats_fuzzing PUBLIC vorn_value_fuzzing vorn_db Qt6::Core SQLite::SQLite3
    PkgConfig::VORN_FREEXL PkgConfig::VORN_SHAPELIB PkgConfig::VORN_LIBMDB)
  set(extra_userlifetable ${VORN_ROOT}/src/exchange/UserLifeTableText.cpp ${VORN_ROOT}/src/util/DelimitedText.cpp
      ${VORN_ROOT}/src/setup/StdLifeTable.cpp ${VORN_ROOT}/src/setup/Bounds.cpp)
  foreach(reader wk1 xls dbf userlifetable)
    add_executable(fuzz_${reader} ${VORN_ROOT}/fuzz/fuzz_${reader}.cpp ${extra_${reader}})
    target_include_directories(fuzz_${reader} PRIVATE ${VORN_ROOT}/fuzz)
    target_compile_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
    target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${reader} PRIVATE vorn_formats_fuzzing)
  endforeach()
endfunction()
