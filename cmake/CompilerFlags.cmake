# Warnings are errors, and floating point follows the source exactly: no fast-math, no
# FMA contraction and no host-specific code, so every build computes the same results.
set(VS_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
set(VS_FP_FLAGS -ffp-contract=off -fno-fast-math)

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
