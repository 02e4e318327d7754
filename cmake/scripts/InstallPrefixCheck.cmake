# Which install prefixes the program may go to. The program keeps its INI file beside itself,
# so it must be installed where the user who runs it can write: never into the system's own
# folders, and only where the installing user can create files.
#
# Used at configure time by Install.cmake and again at install time, when `cmake --install
# --prefix` may have chosen another prefix.

include_guard(GLOBAL)
# Also read by the install script, which otherwise runs with old policies.
cmake_policy(VERSION 3.25)

# A prefix equal to one of these is refused ...
set(VS_SYSTEM_PREFIXES / /opt /home /srv /mnt /media)
# ... and so is any prefix inside one of these trees.
set(VS_SYSTEM_TREES /usr /bin /sbin /lib /lib32 /lib64 /libx32 /etc /boot /dev /proc /sys /run /var)

# Sets `out` to why `prefix` is a system location, or to an empty text when it is not.
function(vs_system_prefix_problem prefix out)
  get_filename_component(path "${prefix}" ABSOLUTE)
  # Resolved as far as it exists, so that a link into /usr is seen for what it is.
  get_filename_component(real "${path}" REALPATH)
  set(problem "")
  foreach(candidate "${path}" "${real}")
    string(REGEX REPLACE "(.)/+$" "\\1" candidate "${candidate}")
    if(candidate IN_LIST VS_SYSTEM_PREFIXES)
      set(problem "${candidate} is a system location")
    endif()
    foreach(tree ${VS_SYSTEM_TREES})
      if(candidate STREQUAL tree OR candidate MATCHES "^${tree}/")
        set(problem "${candidate} lies in the system tree ${tree}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets `out` to why the installing user cannot write to `destination` (the prefix, with DESTDIR
# in front where one is given), or to an empty text when they can. A folder that does not exist
# yet counts as writable when the nearest existing folder above it is.
function(vs_unwritable_problem destination out)
  get_filename_component(path "${destination}" ABSOLUTE)
  while(NOT EXISTS "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
  set(problem "")
  if(NOT IS_DIRECTORY "${path}")
    set(problem "${path} is not a folder")
  else()
    execute_process(COMMAND test -w "${path}" RESULT_VARIABLE not_writable)
    if(not_writable)
      set(problem "the installing user cannot write to ${path}")
    endif()
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Stops the install with a clear message when `prefix` is not a place for the program.
function(vs_refuse_unusable_prefix prefix)
  vs_system_prefix_problem("${prefix}" problem)
  if(NOT problem)
    vs_unwritable_problem("$ENV{DESTDIR}${prefix}" problem)
  endif()
  if(problem)
    message(FATAL_ERROR
      "Vantor Scope cannot be installed to the prefix ${prefix}: ${problem}. The program keeps "
      "its settings (the .INI file) beside itself, so it must be installed where the user who "
      "runs it can write, such as ~/.local (the default). Choose another prefix, for example "
      "`cmake --install <build> --prefix \"$HOME/.local\"`.")
  endif()
endfunction()
