# The menu entry, made at install time. Its Exec key names the program by its absolute path under
# the prefix of that install run (`cmake --install --prefix` may choose another than the
# configured one), because desktops look a bare program name up in their own PATH: GIO hides an
# entry whose program it cannot find there, and ~/.local/bin, the default prefix's, is put on a
# user's PATH at login, so only from the first login after it exists; another prefix never is.
# DESTDIR only stages the files for packaging, so the path never contains it.

include_guard(GLOBAL)
cmake_policy(VERSION 3.25)

# Sets `out` to `program` as the Exec key's value: one argument, quoted where it holds a
# character the desktop entry format reserves, its '%' doubled (a single one starts a field
# code) and its backslashes doubled once more for the key file's own escapes.
function(vs_desktop_exec_value program out)
  if(program MATCHES "[\n\r]")
    message(FATAL_ERROR "the menu entry cannot start a program whose path holds a line break: "
                        "choose another install prefix than the one of '${program}'")
  endif()
  set(value "${program}")
  if(value MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "%" "%%" value "${value}")
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Writes `template` to `output` with @VS_EXEC@ replaced by the Exec value that starts `program`.
function(vs_write_desktop_entry template output program)
  cmake_path(ABSOLUTE_PATH program NORMALIZE)
  vs_desktop_exec_value("${program}" exec)
  if(program MATCHES "%")
    # GIO looks for the program before it turns "%%" back into "%", so it finds none.
    message(WARNING "the menu entry starts ${program} as desktop entries must, but menus built on "
                    "GIO hide an entry whose program's path holds a '%': choose a prefix without "
                    "one to see it there")
  endif()
  file(READ "${template}" entry)
  string(REPLACE "@VS_EXEC@" "${exec}" entry "${entry}")
  file(WRITE "${output}" "${entry}")
endfunction()
