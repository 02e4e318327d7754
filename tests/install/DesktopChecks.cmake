# Checks of what a desktop reads from an install, for RunInstallCheck.cmake: the icon at every
# hicolor size, the checkers distributions run on desktop entries, AppStream metainfo and man
# pages, and the menu entry started as desktops start it. Each needs its checker (Debian
# desktop-file-utils, appstream, man-db, imagemagick, and GLib's gio of libglib2.0-bin).

# A PNG's width and height, from its header chunk.
function(png_size path out_width out_height)
  file(READ "${path}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${path} is no PNG file")
  endif()
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  set(${out_width} ${width} PARENT_SCOPE)
  set(${out_height} ${height} PARENT_SCOPE)
endfunction()

# Pixels of `icon` near `colour` (within a fifth of the colour space's diagonal) in the part of
# it that the crop geometry `part` names.
function(count_near_colour icon part colour out)
  execute_process(COMMAND convert "${icon}" -alpha off -crop "${part}" +repage -fuzz 20%
                          -fill black +opaque "${colour}" -fill white -opaque "${colour}"
                          -format "%[fx:round(mean*w*h)]" info:
                  OUTPUT_VARIABLE count RESULT_VARIABLE code ERROR_VARIABLE error)
  if(NOT code EQUAL 0 OR NOT count MATCHES "^[0-9]+$")
    message(FATAL_ERROR "cannot count the colours of ${icon} (${code}): ${error}")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# Every size in its folder, each the size its folder names and each looking like the program's
# window icon: the two brought to a common size by averaging whole pixels differ by less than
# a tenth of full scale (root mean square). At 32 pixels and above the common size is 32: there
# the same picture drawn again lies near 0.04-0.08, and the window icon mirrored or with its
# colours shifted lies above 0.25. Below 32 the icon is drawn for its size, with single-pixel
# traces where the window icon's would be a blur at that size, so only the layout is compared,
# at 8 pixels: those drawings lie at 0.06-0.10, and the same drawings mirrored or upside down at
# 0.14-0.19 (with their traces' colours swapped, 0.11-0.15, which the count below catches).
# And at every size the traces keep their colours, as a menu or a title bar must show them:
# channel 1's yellow in the upper part and channel 2's green in the lower half, each in at least
# half as many pixels as the icon has columns. The window icon scaled down to 16 pixels has none
# of either, and to 22 or 24 pixels no more than 9.
function(expect_icons hicolor window_icon work)
  foreach(size 16 22 24 32 48 64 128 256)
    set(icon "${hicolor}/${size}x${size}/apps/vantor-scope.png")
    if(NOT EXISTS "${icon}")
      message(FATAL_ERROR "no ${size} x ${size} icon at ${icon}")
    endif()
    png_size("${icon}" width height)
    if(NOT width EQUAL size OR NOT height EQUAL size)
      message(FATAL_ERROR "${icon} is ${width} x ${height}, not ${size} x ${size}")
    endif()
    set(common 32)
    if(size LESS 32)
      set(common 8)
    endif()
    run(TRUE convert "${icon}" -filter box -resize ${common}x${common}! "png24:${work}/a.png")
    run(TRUE convert "${window_icon}" -filter box -resize ${common}x${common}!
        "png24:${work}/b.png")
    # compare exits 1 when the pictures differ at all; its measure goes to stderr.
    execute_process(COMMAND compare -metric RMSE "${work}/a.png" "${work}/b.png" null:
                    ERROR_VARIABLE measure RESULT_VARIABLE code)
    if(NOT measure MATCHES "\\(([0-9.e-]+)\\)")
      message(FATAL_ERROR "compare gave no measure for ${icon} (${code}): ${measure}")
    endif()
    if(CMAKE_MATCH_1 GREATER_EQUAL 0.1)
      message(FATAL_ERROR "the ${size} x ${size} icon does not look like the window icon: "
                          "root mean square difference ${CMAKE_MATCH_1}")
    endif()

    math(EXPR upper "${size} * 6 / 10")
    math(EXPR half "${size} / 2")
    count_near_colour("${icon}" "${size}x${upper}+0+0" "#ffff00" yellow)
    count_near_colour("${icon}" "${size}x${half}+0+${half}" "#00ff00" green)
    if(yellow LESS half OR green LESS half)
      message(FATAL_ERROR "the ${size} x ${size} icon shows its traces in ${yellow} yellow pixels "
                          "above and ${green} green ones below, fewer than ${half}")
    endif()
  endforeach()
endfunction()

# A checker that must pass and print nothing (warnings and hints included).
function(expect_clean_check)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${ARGN} failed (${code}):\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_valid_desktop_files prefix)
  expect_clean_check(desktop-file-validate "${prefix}/share/applications/vantor-scope.desktop")
  if(NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate has remarks:\n${output}")
  endif()
  # The whole tree, as software centres' tools read it: the metainfo with the menu entry it
  # launches.
  expect_clean_check(appstreamcli validate-tree --no-net --pedantic --no-color "${prefix}")
  # Any remark fails, even where appstreamcli itself would pass: errors, warnings, notes and
  # pedantic ones (such as no release history) alike.
  if(output MATCHES "(^|\n) *[EWIP]: ")
    message(FATAL_ERROR "appstreamcli has remarks:\n${output}")
  endif()
  foreach(page vantor-scope vantor-scope-render)
    set(path "${prefix}/share/man/man1/${page}.1")
    # man formats the page as a reader's terminal would and passes groff's warnings on.
    set(ENV{MANWIDTH} 80)
    expect_clean_check(man --warnings -l "${path}")
    expect_clean_check(lexgrog "${path}")
    if(NOT output MATCHES "\"${page} - ")
      message(FATAL_ERROR "${path} has no NAME line for ${page}: ${output}")
    endif()
  endforeach()
endfunction()

# The metainfo's one release is the project's version, of the day it was released.
function(expect_release prefix version date)
  file(READ "${prefix}/share/metainfo/org.vantorscope.vantor_scope.metainfo.xml" metainfo)
  string(REGEX MATCHALL "<release [^>]*>" releases "${metainfo}")
  if(NOT releases STREQUAL "<release version=\"${version}\" date=\"${date}\"/>")
    message(FATAL_ERROR "the metainfo's releases are '${releases}', not version ${version} of "
                        "${date}")
  endif()
endfunction()

# The menu entry of the install at `prefix` starts the program of that install, when GIO (which
# many desktops' menus are built on) starts it with a PATH that holds none of the install's
# folders: a desktop's PATH need not. Needs the stand-in program, which notes how it was started.
function(expect_entry_starts_program prefix work)
  set(entry "${prefix}/share/applications/vantor-scope.desktop")
  expect_clean_check(desktop-file-validate "${entry}")
  find_program(VS_GIO gio REQUIRED)
  set(mark "${work}/started")
  file(REMOVE "${mark}")
  set(path "$ENV{PATH}")
  set(ENV{PATH} "/usr/bin:/bin")
  set(ENV{VS_STAND_IN_MARK} "${mark}")
  execute_process(COMMAND "${VS_GIO}" launch "${entry}" RESULT_VARIABLE code
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(ENV{PATH} "${path}")
  unset(ENV{VS_STAND_IN_MARK})
  if(NOT code EQUAL 0)
    file(STRINGS "${entry}" exec REGEX "^Exec=")
    message(FATAL_ERROR "GIO cannot start the menu entry (${exec}) of ${prefix}: ${out}")
  endif()
  # GIO returns once the program is started, not when it ends.
  foreach(attempt RANGE 100)
    if(EXISTS "${mark}")
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endforeach()
  if(NOT EXISTS "${mark}")
    message(FATAL_ERROR "the menu entry of ${prefix} started no program")
  endif()
  file(READ "${mark}" started)
  if(NOT started STREQUAL "${prefix}/bin/vantor-scope")
    message(FATAL_ERROR "the menu entry of ${prefix} started ${started}")
  endif()
endfunction()
