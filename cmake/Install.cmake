# Install rules for the program:
#
#   include(cmake/Install.cmake)     (in the top-level CMakeLists.txt, after project())
#   vs_install_program(<target>)     (after vs_add_help_file(<target>), if the help is wanted)
#   vs_install_tool(<target>)
#
# vs_install_program installs the program into <prefix>/bin with its help file and the folder of
# its help pages beside it, its icon into share/icons/hicolor (each size desktops use, made at
# build time from the SVGs, and the main SVG as the scalable one), its desktop entry (starting the
# program by its installed path) into share/applications, its AppStream metainfo into
# share/metainfo and its man page into share/man/man1.
# vs_install_tool installs a command-line companion (the renderer) into <prefix>/bin and its man
# page into share/man/man1.
#
# The metainfo and the man pages carry the project's version (project(VERSION)) and the day it
# was released (VS_RELEASE_DATE, set beside it): both must be set before these rules are used.
#
# The program writes its INI file beside itself, so it belongs where its user can write. Without
# a prefix of the user's choice the prefix is ~/.local; a system prefix such as /usr or
# /usr/local, or one the installing user cannot write to, is refused when installing.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/scripts/InstallPrefixCheck.cmake)
set(VS_INSTALL_PREFIX_CHECK ${CMAKE_CURRENT_LIST_DIR}/scripts/InstallPrefixCheck.cmake)
set(VS_DESKTOP_ENTRY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/scripts/DesktopEntry.cmake)
cmake_path(SET VS_INSTALL_DATA_DIR NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../data)
# The program's AppStream ID, which names its metainfo file: reverse-DNS, all lower case, with
# '_' for the program name's '-', as AppStream asks.
set(VS_APPSTREAM_ID org.vantorscope.vantor_scope)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND NOT "$ENV{HOME}" STREQUAL "")
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH
      "Where to install Vantor Scope: a prefix its user can write to" FORCE)
endif()

# Configuring never fails on the prefix, so the build and the tests go on; installing does.
vs_system_prefix_problem("${CMAKE_INSTALL_PREFIX}" vs_prefix_problem)
if(vs_prefix_problem)
  message(WARNING "CMAKE_INSTALL_PREFIX: ${vs_prefix_problem}; installing there will be "
                  "refused. Set -DCMAKE_INSTALL_PREFIX=$ENV{HOME}/.local or another folder the "
                  "program's user can write to.")
endif()
unset(vs_prefix_problem)

# Checked first, before anything is copied, with the prefix of this install run.
function(vs_refuse_unusable_prefix_on_install)
  install(CODE "include(\"${VS_INSTALL_PREFIX_CHECK}\")
vs_refuse_unusable_prefix(\"\${CMAKE_INSTALL_PREFIX}\")")
endfunction()

function(vs_install_program target)
  vs_refuse_unusable_prefix_on_install()
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  get_target_property(help_file ${target} VS_HELP_FILE)
  if(help_file)
    install(FILES ${help_file} DESTINATION bin)
  endif()
  get_target_property(help_pages ${target} VS_HELP_PAGES)
  if(help_pages)
    install(DIRECTORY ${help_pages}/ DESTINATION bin/$<TARGET_FILE_BASE_NAME:${target}>-help)
  endif()
  vs_install_icons(${target})
  # Made when installing, with that run's prefix (see DesktopEntry.cmake), then installed as any
  # other file, so that DESTDIR and the install manifest apply to it.
  set(entry ${CMAKE_BINARY_DIR}/desktop-entry/vantor-scope.desktop)
  install(CODE "include(\"${VS_DESKTOP_ENTRY_SCRIPT}\")
vs_write_desktop_entry(\"${VS_INSTALL_DATA_DIR}/vantor-scope.desktop.in\" \"${entry}\"
                       \"\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:${target}>\")
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE
     FILES \"${entry}\")")
  set(metainfo ${CMAKE_BINARY_DIR}/metainfo/${VS_APPSTREAM_ID}.metainfo.xml)
  vs_configure_release_file(${VS_INSTALL_DATA_DIR}/vantor-scope.metainfo.xml.in ${metainfo})
  install(FILES ${metainfo} DESTINATION share/metainfo)
  vs_install_man_page(${target})
endfunction()

# Fills the version, its release date and the AppStream ID into a file of data/ at configure
# time.
function(vs_configure_release_file template output)
  set(day "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]")
  if(NOT PROJECT_VERSION OR NOT VS_RELEASE_DATE MATCHES "^${day}$")
    message(FATAL_ERROR "the installed files carry the version and its release date: set "
                        "project(VERSION) and VS_RELEASE_DATE (YYYY-MM-DD) before installing "
                        "(now '${PROJECT_VERSION}' and '${VS_RELEASE_DATE}')")
  endif()
  configure_file(${template} ${output} @ONLY)
endfunction()

# The man page of <target>, made from data/man/<target>.1.in into <build>/man/<target>.1.
function(vs_install_man_page target)
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  vs_configure_release_file(${VS_INSTALL_DATA_DIR}/man/${target}.1.in ${page})
  install(FILES ${page} DESTINATION share/man/man1)
endfunction()

# The sizes of the hicolor theme that menus, docks and software centres ask for.
set(VS_ICON_SIZES 16 22 24 32 48 64 128 256)

# Draws the program's SVG icon at each size with librsvg, the library desktops draw SVG icons
# with, so that no desktop has to scale a small picture up. The sizes of menus and title bars
# below 32 pixels have pictures of their own, data/icons/vantor-scope-<size>.svg, drawn on whole
# pixels for that size: the picture for 32 pixels scaled down blurs its one-pixel traces into
# the screen's blue.
function(vs_install_icons target)
  find_program(VS_RSVG_CONVERT rsvg-convert)
  if(NOT VS_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert draws the program's icons: install Debian's librsvg2-bin")
  endif()
  set(svg ${VS_INSTALL_DATA_DIR}/icons/vantor-scope.svg)
  set(pngs)
  foreach(size IN LISTS VS_ICON_SIZES)
    set(picture ${VS_INSTALL_DATA_DIR}/icons/vantor-scope-${size}.svg)
    if(NOT EXISTS ${picture})
      set(picture ${svg})
    endif()
    set(folder ${CMAKE_BINARY_DIR}/icons/${size}x${size})
    add_custom_command(OUTPUT ${folder}/vantor-scope.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${VS_RSVG_CONVERT} --width=${size} --height=${size} --format=png
              --output=${folder}/vantor-scope.png ${picture}
      DEPENDS ${picture} VERBATIM)
    list(APPEND pngs ${folder}/vantor-scope.png)
    install(FILES ${folder}/vantor-scope.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(${target}_icons ALL DEPENDS ${pngs})
  install(FILES ${svg} DESTINATION share/icons/hicolor/scalable/apps)
endfunction()

# The tools go where the program goes, under the same prefix rule, so that an install never
# leaves half the files behind.
function(vs_install_tool target)
  vs_refuse_unusable_prefix_on_install()
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  vs_install_man_page(${target})
endfunction()
