# Every target of ours builds with the same strict warnings; third-party code is not touched.
function(plektaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
