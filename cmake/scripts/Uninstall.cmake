# Removes what the last install from a build folder put in place:
#   cmake -DVS_BUILD_DIR=<build folder> -P Uninstall.cmake
# (the build's `uninstall` target). Every file of its install_manifest.txt goes, below the
# DESTDIR that install had, and then every folder that install created (see InstallRecord.cmake)
# that is empty by then. Folders that were there before stay, and so do files put into the
# created ones since, such as the INI file the program writes beside itself: its user's settings.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallRecord.cmake)

set(manifest "${VS_BUILD_DIR}/install_manifest.txt")
set(record_file "${VS_BUILD_DIR}/install_record.txt")
if(NOT EXISTS "${manifest}")
  message(STATUS "Nothing to uninstall: no install from ${VS_BUILD_DIR} is on record")
  return()
endif()
vs_read_install_record("${record_file}" record)
if(NOT EXISTS "${record_file}")
  # An install made before the record was kept: its files are found as CMake would place them.
  set(record_DESTDIR "$ENV{DESTDIR}")
endif()

file(STRINGS "${manifest}" files)
foreach(file IN LISTS files)
  set(path "${record_DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()

# The deepest first, so that a folder is empty when its turn comes if all it held was created
# here; rmdir removes only an empty folder.
set(folders "${record_FOLDERS}")
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE kept ERROR_QUIET)
    if(kept)
      message(STATUS "Keeping the folder, which holds files of its own: ${folder}")
    else()
      message(STATUS "Removing the folder: ${folder}")
    endif()
  endif()
endforeach()

file(REMOVE "${manifest}" "${record_file}")
