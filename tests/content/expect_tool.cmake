# Runs the content tool once and judges it by its exit status and by what it prints:
#   cmake -DTOOL=<program> [-DARGS=<a;b>] -DSTATUS=<n> -DSTREAM=stdout|stderr -DEXPECT=<regex>
#         -P expect_tool.cmake
# Fails unless the tool ends with STATUS and the regular expression EXPECT matches what it wrote
# to STREAM.
execute_process(COMMAND ${TOOL} ${ARGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
message("status: ${status}\nstdout: ${stdout}\nstderr: ${stderr}")
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "the tool ended with status ${status}, not ${STATUS}")
endif()
if(NOT "${${STREAM}}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the tool's ${STREAM} does not match: ${EXPECT}")
endif()
