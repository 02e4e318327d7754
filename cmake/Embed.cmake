# Builds a file's bytes into a target as a function returning std::span<const std::uint8_t>:
#   vs_embed_file(<target> <file> <function> <header>)
# defines `vscope::<function>()`, declared in <header> (an include path such as
# "display/EmbeddedAssets.h"). The bytes are regenerated whenever the file changes; nothing
# outside CMake is needed.
function(vs_embed_file target file function header)
  set(output ${CMAKE_BINARY_DIR}/embedded/${function}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DFUNCTION=${function}
            -DHEADER=${header} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scripts/EmbedBytes.cmake
    DEPENDS ${file} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scripts/EmbedBytes.cmake
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
