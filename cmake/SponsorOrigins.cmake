# The configure check of the sponsor's addresses: the site (PLEKTARO_SPONSOR_SITE) and the content
# servers (PLEKTARO_SPONSOR_CONTENT_ORIGINS). The panels' engine is fit for trusted content only,
# so what they load comes over https; plain http only from this machine (127.x.x.x or
# localhost), where the tests serve their pages.
#
# Sets `out` to why `address` is refused, or to an empty text. `kind` is SITE (scheme, host,
# port and the root path "/") or ORIGIN (scheme, host and port, a final "/" allowed).
function(plektaro_sponsor_address_error out address kind)
  set(host "[A-Za-z0-9.-]+(:[0-9]+)?")
  set(loopback "(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost)(:[0-9]+)?")
  if(kind STREQUAL "SITE")
    set(path "/")
    set(what "PLEKTARO_SPONSOR_SITE must be an absolute https address made of scheme, host and root path, such as https://example.com/")
  else()
    set(path "/?")
    set(what "each of PLEKTARO_SPONSOR_CONTENT_ORIGINS must be an https origin of scheme, host and port, such as https://cdn.example.com")
  endif()
  if(address MATCHES "^(https://${host}|http://${loopback})${path}$")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${what} (plain http only for 127.x.x.x or localhost); it is \"${address}\"" PARENT_SCOPE)
  endif()
endfunction()
