# Writes and installs the desktop entry; runs at install time (see CMakeLists.txt beside this
# file), when CMAKE_INSTALL_PREFIX is the prefix actually installed to. Takes:
#   PLEKTARO_ENTRY_TEMPLATE      the entry with @PLEKTARO_EXEC@ and @PLEKTARO_PATH@ in it
#   PLEKTARO_ENTRY_FOLDER        a folder of the build tree for the finished entry
#   PLEKTARO_PROGRAM             the program, relative to the prefix or absolute
#   PLEKTARO_CONTENT_DIR         the folder it starts in, relative to the prefix or absolute
#   PLEKTARO_ENTRY_DESTINATION   where the entry goes, relative to the prefix or absolute

function(plektaro_install_desktop_entry)
  # A prefix given relative (`--prefix inst`) is taken from the folder cmake runs in, as the
  # files are; the entry names it absolute.
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE prefix)
  foreach(name IN ITEMS PROGRAM CONTENT_DIR ENTRY_DESTINATION)
    set(path "${PLEKTARO_${name}}")
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${prefix}/${path}")
    endif()
    cmake_path(NORMAL_PATH path)
    if(path MATCHES "[\n\r\t]")
      message(FATAL_ERROR "A desktop entry cannot name a path with a line break or tab: ${path}")
    endif()
    set(${name} "${path}")
  endforeach()

  # Exec= holds a command line: the program is one quoted argument, in which ", `, $ and \ take
  # a backslash; the value as a whole is a string, in which \ is doubled; % is doubled for the
  # field codes. Path= is a plain string.
  string(REPLACE "\\" "\\\\" quoted "${PROGRAM}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  set(PLEKTARO_EXEC "\"${quoted}\"")
  string(REPLACE "\\" "\\\\" PLEKTARO_EXEC "${PLEKTARO_EXEC}")
  string(REPLACE "%" "%%" PLEKTARO_EXEC "${PLEKTARO_EXEC}")
  string(REPLACE "\\" "\\\\" PLEKTARO_PATH "${CONTENT_DIR}")

  # One finished entry per place installed to, so that two installs at once cannot swap them.
  string(MD5 place "$ENV{DESTDIR}${prefix}")
  cmake_path(GET PLEKTARO_ENTRY_TEMPLATE STEM LAST_ONLY file)
  set(entry "${PLEKTARO_ENTRY_FOLDER}/${place}/${file}")
  configure_file("${PLEKTARO_ENTRY_TEMPLATE}" "${entry}" @ONLY)
  file(INSTALL DESTINATION "${ENTRY_DESTINATION}" TYPE FILE FILES "${entry}")
endfunction()

plektaro_install_desktop_entry()
