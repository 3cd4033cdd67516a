# Every library target puts only its own headers on the include path, each under its path in the
# repository with `plektaro/` before it: core/pitch.h is <plektaro/core/pitch.h>, for whoever
# links plektaro_core and for no one else. A header of a target that is not linked is not found,
# so the compiler, not a review, keeps each layer to what it links.
#
# The root is a folder of the build tree, made anew at each configure, holding a link to each
# header the target lists among its sources (an INTERFACE target lists its headers the same way).
# A header edited in the source tree is seen at once; a header added, moved or taken out of a
# target is seen from the next configure, which a change to the CMakeLists brings about.
#
#   plektaro_include_root(TARGET)
function(plektaro_include_root target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(type ${target} TYPE)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  set(linked 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE header)
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE spelled)
    if(spelled MATCHES "^\\.\\./")
      message(FATAL_ERROR "${target}: the header ${header} lies outside the source tree")
    endif()
    cmake_path(GET spelled PARENT_PATH subfolder)
    file(MAKE_DIRECTORY ${root}/plektaro/${subfolder})
    file(CREATE_LINK ${header} ${root}/plektaro/${spelled} SYMBOLIC)
    math(EXPR linked "${linked} + 1")
  endforeach()
  if(linked EQUAL 0)
    message(FATAL_ERROR "${target} lists no header among its sources, so it has no include root")
  endif()
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The project's headers are included one way only, <plektaro/...>: configuring fails on an
# include in double quotes in any of `folders`, since the compiler would look for it beside the
# including file first, past the include roots.
#
#   plektaro_one_include_spelling(FOLDER...)
function(plektaro_one_include_spelling)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
    foreach(source IN LISTS sources)
      file(STRINGS ${source} quoted REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      if(quoted)
        message(FATAL_ERROR "${source} includes in quotes (${quoted}): the project's headers are "
          "included as <plektaro/PATH-IN-THE-REPOSITORY>")
      endif()
    endforeach()
  endforeach()
endfunction()
