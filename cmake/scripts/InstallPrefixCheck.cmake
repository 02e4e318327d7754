# Whether an install can go to its prefix: only where the installing user can create files, checked
# before anything is copied, so that a refused install leaves nothing half done. (Any prefix suits
# the program itself: in a system folder it keeps its INI file in the user's configuration
# folder.)
#
# Used at install time, when `cmake --install --prefix` may have chosen another prefix.

include_guard(GLOBAL)
# Also read by the install script, which otherwise runs with old policies.
cmake_policy(VERSION 3.25)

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
  vs_unwritable_problem("$ENV{DESTDIR}${prefix}" problem)
  if(problem)
    message(FATAL_ERROR
      "Vantor Scope cannot be installed to the prefix ${prefix}: ${problem}. Install as a user "
      "who can write there, or choose another prefix, such as ~/.local (the default): "
      "`cmake --install <build> --prefix \"$HOME/.local\"`.")
  endif()
endfunction()
