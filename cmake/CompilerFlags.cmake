# Floating point follows the source exactly: no fast-math, no FMA contraction and no
# host-specific code, so every build computes the same results.
set(VS_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
set(VS_FP_FLAGS -ffp-contract=off -fno-fast-math)

# Warnings are errors in our own checks (scripts/test, CI), where a new one must stop the change;
# a user's or packager's build with another compiler or optimisation level only shows them.
if(VS_WERROR)
  list(APPEND VS_WARNINGS -Werror)
  # GCC 12 at -O3 (Release) reports a false -Wrestrict overlap inside std::string's operator+,
  # a known fault of that compiler's inlined library code, not of ours: it stays a warning there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND VS_WARNINGS $<$<CONFIG:Release>:-Wno-error=restrict>)
  endif()
endif()

if(VS_FUZZ)
  # Everything is instrumented for coverage; only the fuzz programs link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(vs_project_flags target)
  target_compile_options(${target} PRIVATE ${VS_WARNINGS} ${VS_FP_FLAGS})
endfunction()
