# Builds the stand-in program of this folder with the help file and installs it:
#   cmake -DWORK=<scratch folder> -DGENERATOR=<generator> -DCXX=<compiler>
#         -DVERSION=<project version> -DRELEASE_DATE=<its release date> -P RunInstallCheck.cmake
# Checks the help file beside the built program, the default prefix ~/.local with everything
# in its place (the help in share/vantor-scope, the icon at every hicolor size, the desktop
# entry, the AppStream metainfo and the man pages, each passing the checker distributions run on
# it and carrying the version and its date), a system prefix staged with DESTDIR as a package
# build does, and the refusal of prefixes the installing user cannot write to.

function(run expect_success)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_success AND NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}")
  endif()
  if(NOT expect_success AND code EQUAL 0)
    message(FATAL_ERROR "succeeded but should have failed: ${ARGN}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_help_file path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "no help file at ${path}")
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "49545346")
    message(FATAL_ERROR "${path} does not start with ITSF but with the bytes ${magic}")
  endif()
  # The CHM directory lists every page by name.
  file(STRINGS "${path}" names REGEX "^.?/[a-z]+\\.html")
  foreach(page index controls settings files)
    if(NOT names MATCHES "/${page}\\.html")
      message(FATAL_ERROR "${path} lacks ${page}.html; it lists: ${names}")
    endif()
  endforeach()
endfunction()

# The pages themselves, for desktops without a CHM viewer, in the folder named for the program.
function(expect_help_pages folder)
  foreach(page index controls settings files)
    if(NOT EXISTS "${folder}/${page}.html")
      message(FATAL_ERROR "no help page ${folder}/${page}.html")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(ENV{HOME} "${WORK}/home")
file(MAKE_DIRECTORY "${WORK}/home")
unset(ENV{DESTDIR})

set(build "${WORK}/build")
run(TRUE ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${CXX} -DVS_CHECK_VERSION=${VERSION}
    -DVS_CHECK_RELEASE_DATE=${RELEASE_DATE})
run(TRUE ${CMAKE_COMMAND} --build "${build}")
expect_help_file("${build}/vantor-scope.chm")
expect_help_pages("${build}/vantor-scope-help")

run(TRUE ${CMAKE_COMMAND} --install "${build}")
set(prefix "${WORK}/home/.local")
foreach(file bin/vantor-scope bin/vantor-scope-render share/icons/hicolor/scalable/apps/vantor-scope.svg
             share/applications/vantor-scope.desktop
             share/metainfo/org.vantorscope.vantor_scope.metainfo.xml
             share/man/man1/vantor-scope.1 share/man/man1/vantor-scope-render.1)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the default install did not create ${prefix}/${file}:\n${output}")
  endif()
endforeach()
expect_help_file("${prefix}/share/vantor-scope/vantor-scope.chm")
expect_help_pages("${prefix}/share/vantor-scope/vantor-scope-help")
include(${CMAKE_CURRENT_LIST_DIR}/DesktopChecks.cmake)
expect_icons("${prefix}/share/icons/hicolor" "${CMAKE_CURRENT_LIST_DIR}/../../data/vantor-scope.png"
             "${WORK}")
expect_valid_desktop_files("${prefix}")
expect_release("${prefix}" "${VERSION}" "${RELEASE_DATE}")
expect_entry_starts_program("${prefix}" "${WORK}")

# Elsewhere, by `cmake --install --prefix`, with a path whose characters the menu entry must
# quote or escape (CMake itself installs into no path with a backslash or a semicolon).
set(odd "${WORK}/odd prefix \"q\" $HOME's (`x` & *)")
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix "${odd}")
expect_entry_starts_program("${odd}" "${WORK}")
# A '%' is written as the format asks, though GIO will not show that entry: the install says so.
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/100% sure")
string(REGEX REPLACE "[ \n]+" " " output "${output}")  # CMake wraps its messages
if(NOT output MATCHES "hide an entry whose program's path holds a '%'")
  message(FATAL_ERROR "no warning about the '%' in the prefix:\n${output}")
endif()
expect_clean_check(desktop-file-validate "${WORK}/100% sure/share/applications/vantor-scope.desktop")

# The uninstall target removes every file the last install put in place and every folder it
# created, once empty; a folder that was there before stays, and so does a file written since
# into a folder it created (the INI file that the program keeps beside itself).
function(expect_tree root expected)
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  list(SORT left)
  if(NOT left STREQUAL expected)
    message(FATAL_ERROR "after the uninstall ${root} holds '${left}', not '${expected}'")
  endif()
endfunction()
function(uninstall)
  run(TRUE ${CMAKE_COMMAND} --build "${build}" --target uninstall)
endfunction()
# Into folders that do not exist yet, twice, as an update would.
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/fresh/deep/prefix")
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/fresh/deep/prefix")
uninstall()
if(EXISTS "${WORK}/fresh")
  expect_tree("${WORK}/fresh" "(nothing, not even the folder)")
endif()
# Beside a folder of the prefix that was there before.
file(MAKE_DIRECTORY "${WORK}/lived-in/share/metainfo")
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/lived-in")
file(WRITE "${WORK}/lived-in/bin/vantor-scope.INI" "[Scales]\r\n")
uninstall()
expect_tree("${WORK}/lived-in" "bin;bin/vantor-scope.INI;share;share/metainfo")
# Staged with DESTDIR, and removed from the stage without it being given again.
set(ENV{DESTDIR} "${WORK}/staged")
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/packaged")
unset(ENV{DESTDIR})
uninstall()
if(EXISTS "${WORK}/staged" OR EXISTS "${WORK}/packaged")
  message(FATAL_ERROR "the uninstall left ${WORK}/staged behind")
endif()
# Once more: nothing is on record any longer, which is no failure.
uninstall()

# A system prefix is staged with DESTDIR as a package build stages it: everything under the
# stage, the menu entry starting the program where the package puts it.
set(ENV{DESTDIR} "${WORK}/stage")
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix /usr)
foreach(file bin/vantor-scope share/vantor-scope/vantor-scope.chm
             share/vantor-scope/vantor-scope-help/index.html share/man/man1/vantor-scope.1)
  if(NOT EXISTS "${WORK}/stage/usr/${file}")
    message(FATAL_ERROR "the staged install did not create ${WORK}/stage/usr/${file}:\n${output}")
  endif()
endforeach()
file(STRINGS "${WORK}/stage/usr/share/applications/vantor-scope.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=/usr/bin/vantor-scope")
  message(FATAL_ERROR "the staged menu entry starts '${exec}'")
endif()
file(REMOVE_RECURSE "${WORK}/stage")

# A refused install must not copy anything.
function(expect_refusal prefix)
  run(FALSE ${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}")
  if(NOT output MATCHES "cannot be installed to the prefix")
    message(FATAL_ERROR "no clear refusal for ${prefix}:\n${output}")
  endif()
endfunction()
run(TRUE ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/elsewhere")
if(NOT EXISTS "${WORK}/stage${WORK}/elsewhere/bin/vantor-scope")
  message(FATAL_ERROR "an install with DESTDIR did not land below it:\n${output}")
endif()
# Staged as a package is: once its files are moved to where the prefix says, its menu entry
# starts the program there, not in the staging folder.
file(RENAME "${WORK}/stage${WORK}/elsewhere" "${WORK}/elsewhere")
expect_entry_starts_program("${WORK}/elsewhere" "${WORK}")

# Unwritable even for root: a prefix below a plain file.
unset(ENV{DESTDIR})
file(WRITE "${WORK}/a-file" "")
expect_refusal("${WORK}/a-file/prefix")
