cmake_minimum_required(VERSION 3.25)
# The configure check of the sponsor's addresses, run by `cmake -P`: which addresses it takes
# and which it refuses.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/SponsorOrigins.cmake)

# address|kind|taken (1) or refused (0)
set(cases
  "https://example.com/|SITE|1"
  "https://shop.example.org:8443/|SITE|1"
  "http://127.0.0.1:8080/|SITE|1"
  "http://localhost/|SITE|1"
  "http://example.com/|SITE|0"
  "http://127.0.0.1.evil.example/|SITE|0"
  "http://localhost.example.com/|SITE|0"
  "https://example.com|SITE|0"
  "https://example.com/shop/|SITE|0"
  "ftp://example.com/|SITE|0"
  "https://user@example.com/|SITE|0"
  "|SITE|0"
  "https://cdn.example.com|ORIGIN|1"
  "https://cdn.example.com:444/|ORIGIN|1"
  "http://127.0.0.2:9000|ORIGIN|1"
  "http://cdn.example.com|ORIGIN|0"
  "https://cdn.example.com/assets/|ORIGIN|0"
  "wss://cdn.example.com|ORIGIN|0"
  "*|ORIGIN|0"
)
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 address)
  list(GET fields 1 kind)
  list(GET fields 2 taken)
  plektaro_sponsor_address_error(why "${address}" ${kind})
  if((taken AND why) OR (NOT taken AND NOT why))
    message(SEND_ERROR "${kind} \"${address}\": expected ${taken}, got \"${why}\"")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} addresses judged wrongly")
endif()
