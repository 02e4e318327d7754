# The record of an install that an uninstall reads beside CMake's own install_manifest.txt: where
# the files went (DESTDIR and prefix) and which folders the install had to create, so that an
# uninstall removes those folders once they are empty, and no folder that was there before.
#
# Used at install time by the rules of Install.cmake, and by Uninstall.cmake.
#
# The record is a text file, one entry a line:
#   DESTDIR <DESTDIR of the install, or nothing>
#   PREFIX <its prefix>
#   FOLDER <a folder it created, as its path on disk (DESTDIR included)>

include_guard(GLOBAL)
cmake_policy(VERSION 3.25)

# Sets `out` to the folders on disk that do not exist yet of those the install puts files into:
# each folder of the file `folders` (paths below the prefix, one a line) under
# $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}, and each of their parents.
function(vs_note_missing_folders folders out)
  file(STRINGS "${folders}" relative_folders)
  set(missing "")
  foreach(relative IN LISTS relative_folders)
    cmake_path(SET path NORMALIZE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${relative}")
    cmake_path(ABSOLUTE_PATH path NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
    while(NOT EXISTS "${path}" AND NOT path STREQUAL "/")
      list(APPEND missing "${path}")
      cmake_path(GET path PARENT_PATH path)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

# Reads the record `file` into <prefix>_DESTDIR, <prefix>_PREFIX and <prefix>_FOLDERS (all empty
# where there is no record).
function(vs_read_install_record file prefix)
  set(destdir "")
  set(install_prefix "")
  set(folders "")
  if(EXISTS "${file}")
    file(STRINGS "${file}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^DESTDIR (.*)$")
        set(destdir "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^PREFIX (.*)$")
        set(install_prefix "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^FOLDER (.+)$")
        list(APPEND folders "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${prefix}_DESTDIR "${destdir}" PARENT_SCOPE)
  set(${prefix}_PREFIX "${install_prefix}" PARENT_SCOPE)
  set(${prefix}_FOLDERS "${folders}" PARENT_SCOPE)
endfunction()

# Writes the record `file` of the install now ending, which created the folders `created`. An
# install again to the same place created nothing that the one before had not, so the folders of
# the record before that still exist are kept in it.
function(vs_write_install_record file created)
  vs_read_install_record("${file}" before)
  if(before_DESTDIR STREQUAL "$ENV{DESTDIR}" AND before_PREFIX STREQUAL CMAKE_INSTALL_PREFIX)
    foreach(folder IN LISTS before_FOLDERS)
      if(IS_DIRECTORY "${folder}")
        list(APPEND created "${folder}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES created)
  endif()
  set(record "DESTDIR $ENV{DESTDIR}\nPREFIX ${CMAKE_INSTALL_PREFIX}\n")
  foreach(folder IN LISTS created)
    string(APPEND record "FOLDER ${folder}\n")
  endforeach()
  file(WRITE "${file}" "${record}")
endfunction()
