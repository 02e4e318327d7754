# The help file: our HTML pages in data/help/ compiled into a CHM file with Free Pascal's
# chmcmd (Debian fp-utils).
#
#   vs_add_help_file(<target>)
#
# builds <program dir>/<program name>.chm beside the program <target> as part of every build,
# which is where the program looks for it, and records that path in the target's property
# VS_HELP_FILE for the install rules. The pages themselves go beside it too, into the folder
# <program dir>/<program name>-help (property VS_HELP_PAGES), for desktops without a CHM viewer,
# whose browser shows them instead.

cmake_path(SET VS_HELP_SOURCE_DIR NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../data/help)

function(vs_add_help_file target)
  find_program(VS_CHMCMD chmcmd REQUIRED DOC "Free Pascal's CHM compiler (Debian fp-utils)")

  file(GLOB pages CONFIGURE_DEPENDS ${VS_HELP_SOURCE_DIR}/*.html)
  list(SORT pages)
  set(page_names "")
  foreach(page ${pages})
    get_filename_component(name ${page} NAME)
    string(APPEND page_names "${name}\n")
  endforeach()

  # chmcmd reads the project and the pages from one folder and stores the names as they are
  # written there, so everything is staged into a folder of the target's own.
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}-help)
  file(CONFIGURE OUTPUT ${stage}/help.hhp @ONLY CONTENT "\
[OPTIONS]
Compatibility=1.1 or later
Compiled file=compiling.chm
Contents file=toc.hhc
Default topic=index.html
Display compile progress=No
Language=0x409 English (United States)
Title=Vantor Scope Help

[FILES]
@page_names@")

  # Compiled under another name first, so that a failed run leaves no file that looks done.
  add_custom_command(
    OUTPUT ${stage}/help.chm
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pages} ${VS_HELP_SOURCE_DIR}/toc.hhc ${stage}
    COMMAND ${VS_CHMCMD} --verbosity 0 help.hhp
    COMMAND ${CMAKE_COMMAND} -E rename compiling.chm help.chm
    WORKING_DIRECTORY ${stage}
    DEPENDS ${pages} ${VS_HELP_SOURCE_DIR}/toc.hhc ${stage}/help.hhp
    COMMENT "Compiling the help file for ${target}"
    VERBATIM)

  set(help_file $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.chm)
  add_custom_target(${target}_help ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${stage}/help.chm ${help_file}
    DEPENDS ${stage}/help.chm
    VERBATIM)
  set(pages_dir $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>-help)
  add_custom_target(${target}_help_pages ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pages_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pages} ${pages_dir}
    DEPENDS ${pages}
    VERBATIM)
  set_target_properties(${target} PROPERTIES VS_HELP_FILE ${help_file} VS_HELP_PAGES ${pages_dir})
endfunction()
