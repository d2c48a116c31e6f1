# Makes the page: the engine's script with the worker's after it, the page's script and its
# style, inlined into page.html. Run by the build: cmake -DSOURCE=... -DENGINE=... -DVERSION=...
# -DPAGE=... -P make_page.cmake

file(READ ${ENGINE} engine)
file(READ ${SOURCE}/worker.js worker)
file(READ ${SOURCE}/page.js PAGE_SCRIPT)
file(READ ${SOURCE}/page.css PAGE_STYLE)
set(ENGINE_SCRIPT "${engine}\n${worker}")
foreach(part ENGINE_SCRIPT PAGE_SCRIPT PAGE_STYLE)
  string(TOLOWER "${${part}}" lowered)
  if(lowered MATCHES "</(script|style)")
    message(FATAL_ERROR "${part} holds a closing tag that would end its element in the page")
  endif()
endforeach()

# The policy lets the page's own script run and no other: by the base64 of its SHA-256, taken
# of the element's text exactly as the page holds it.
string(SHA256 digest "\n${PAGE_SCRIPT}\n")
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
set(base64 "")
foreach(at RANGE 0 63 6)
  string(SUBSTRING "${digest}0000" ${at} 6 group)
  math(EXPR bits "0x${group}")
  foreach(shift 18 12 6 0)
    math(EXPR index "(${bits} >> ${shift}) & 63")
    string(SUBSTRING "${alphabet}" ${index} 1 letter)
    string(APPEND base64 "${letter}")
  endforeach()
endforeach()
# 32 bytes make 43 letters and one padding sign.
string(SUBSTRING "${base64}" 0 43 base64)
set(SCRIPT_HASH "'sha256-${base64}='")

configure_file(${SOURCE}/page.html ${PAGE} @ONLY)
