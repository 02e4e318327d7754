# Fuzz targets: every tests/fuzz/<Name>Fuzz.cpp defines LLVMFuzzerTestOneInput and becomes the
# program vscope_fuzz_<name>, with its seed corpus in tests/fuzz/corpus/<name>/.
#
# With VS_FUZZ (clang only) they are libFuzzer programs, run for a bounded time by scripts/fuzz.
# Otherwise each runs its target once over its corpus, which also holds every input a fuzzer
# found a fault with: a regression test (label fuzz), under the sanitizers in a VS_SANITIZE build.
file(GLOB vs_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Fuzz.cpp)
foreach(source ${vs_fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "Fuzz$" "" name ${name})
  string(TOLOWER ${name} name)
  set(target vscope_fuzz_${name})
  set(corpus ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
  if(VS_FUZZ)
    add_executable(${target} ${source})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${source} ${CMAKE_CURRENT_LIST_DIR}/ReplayMain.cpp)
    add_test(NAME fuzz.replay.${name} COMMAND ${target} ${corpus})
    set_tests_properties(fuzz.replay.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
  target_link_libraries(${target} PRIVATE vscope_core)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  vs_project_flags(${target})
endforeach()
