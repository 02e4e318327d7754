# Install rules for the program:
#
#   include(cmake/Install.cmake)     (in the top-level CMakeLists.txt, after project())
#   vs_install_program(<target>)     (after vs_add_help_file(<target>), if the help is wanted)
#   vs_install_tool(<target>)
#
# vs_install_program installs the program into <prefix>/bin, its help file and the folder of its
# help pages into share/vantor-scope (where the program looks for them when they are not beside
# it, as they are in the build folder), its icon into share/icons/hicolor (each size desktops use, made at
# build time from the SVGs, and the main SVG as the scalable one), its desktop entry (starting the
# program by its installed path) into share/applications, its AppStream metainfo into
# share/metainfo and its man page into share/man/man1.
# vs_install_tool installs a command-line companion (the renderer) into <prefix>/bin and its man
# page into share/man/man1.
# The `uninstall` target removes what the last install from the build folder put in place.
#
# The metainfo and the man pages carry the project's version (project(VERSION)) and the day it
# was released (VS_RELEASE_DATE, set beside it): both must be set before these rules are used.
#
# The program keeps its INI file beside itself where its user can write there, and in the user's
# configuration folder when it lies in a system folder, so any prefix will do. Without a prefix
# of the user's choice the prefix is ~/.local; one the installing user cannot write to (with
# DESTDIR in front where one is given) is refused when installing, before anything is copied.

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

# What an install leaves for the `uninstall` target (scripts/Uninstall.cmake): CMake's own
# install_manifest.txt lists the files, and install_record.txt in the build folder the folders the
# install had to create. Each rule below names the folders it installs into; before anything is
# copied the install notes which of them (and of their parents) do not exist yet, and after the
# last rule it writes the record.
set(VS_INSTALL_RECORD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/scripts/InstallRecord.cmake)
set_property(GLOBAL PROPERTY VS_INSTALL_FOLDERS "")
function(vs_install_folders)
  set_property(GLOBAL APPEND PROPERTY VS_INSTALL_FOLDERS ${ARGN})
endfunction()
install(CODE "include(\"${VS_INSTALL_RECORD_SCRIPT}\")
vs_note_missing_folders(\"${CMAKE_BINARY_DIR}/install_folders.txt\" VS_CREATED_FOLDERS)")
function(vs_finish_install_record)
  get_property(folders GLOBAL PROPERTY VS_INSTALL_FOLDERS)
  list(REMOVE_DUPLICATES folders)
  list(JOIN folders "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install_folders.txt CONTENT "${lines}\n")
  set(record ${CMAKE_BINARY_DIR}/install_record.txt)
  install(CODE "vs_write_install_record(\"${record}\" \"\${VS_CREATED_FOLDERS}\")")
endfunction()
# At the end of the folder that included this file, after its subfolders' rules.
cmake_language(DEFER CALL vs_finish_install_record)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DVS_BUILD_DIR=${CMAKE_BINARY_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/Uninstall.cmake
  COMMENT "Removing what the last install from this build folder put in place"
  VERBATIM)

# Checked first, before anything is copied, with the prefix of this install run.
function(vs_refuse_unusable_prefix_on_install)
  install(CODE "include(\"${VS_INSTALL_PREFIX_CHECK}\")
vs_refuse_unusable_prefix(\"\${CMAKE_INSTALL_PREFIX}\")")
endfunction()

function(vs_install_program target)
  vs_refuse_unusable_prefix_on_install()
  vs_install_folders(bin share/applications share/metainfo share/man/man1)
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  # The data folder named for the program, <prefix>/share/vantor-scope, as the program's own
  # lookup of its help expects it.
  set(data share/vantor-scope)
  get_target_property(help_file ${target} VS_HELP_FILE)
  if(help_file)
    vs_install_folders(${data})
    install(FILES ${help_file} DESTINATION ${data})
  endif()
  get_target_property(help_pages ${target} VS_HELP_PAGES)
  if(help_pages)
    vs_install_folders(${data}/$<TARGET_FILE_BASE_NAME:${target}>-help)
    install(DIRECTORY ${help_pages}/ DESTINATION ${data}/$<TARGET_FILE_BASE_NAME:${target}>-help)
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
    vs_install_folders(share/icons/hicolor/${size}x${size}/apps)
    install(FILES ${folder}/vantor-scope.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(${target}_icons ALL DEPENDS ${pngs})
  vs_install_folders(share/icons/hicolor/scalable/apps)
  install(FILES ${svg} DESTINATION share/icons/hicolor/scalable/apps)
endfunction()

# The tools go where the program goes, under the same prefix check, so that an install never
# leaves half the files behind.
function(vs_install_tool target)
  vs_refuse_unusable_prefix_on_install()
  vs_install_folders(bin share/man/man1)
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  vs_install_man_page(${target})
endfunction()
