# Folders whose code is standard C++ only: configuring fails if any of their files includes a
# Qt header, so the layers that must run without Qt stay that way.
function(plektaro_standard_cpp_only folder)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
  foreach(_file IN LISTS _sources)
    file(STRINGS ${_file} _qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q|qt)")
    if(_qt_includes)
      message(FATAL_ERROR "${folder} is standard C++ only, but ${_file} includes Qt: ${_qt_includes}")
    endif()
  endforeach()
endfunction()
