# The web page: the game built by emscripten, with the page's own files and the
# terminal it draws in (xterm.js, installed from web/package-lock.json), in one
# folder of static files, ${CMAKE_BINARY_DIR}/page. Included by the top
# CMakeLists.txt when the toolchain is emscripten's (tools/web-page.sh).

set(web_source ${CMAKE_SOURCE_DIR}/web)
set(web_page ${CMAKE_BINARY_DIR}/page)
set(web_npm ${CMAKE_BINARY_DIR}/npm)

# Blocking reads and sleeps become awaits of the page's promises (ASYNCIFY);
# the working directory is a file system kept in IndexedDB (IDBFS), mounted
# before main by records_storage.js, under the lock of records_lock.js.
set_target_properties(yunjie PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_page} SUFFIX .js
                                        LINK_DEPENDS "${web_source}/records_storage.js;${web_source}/records_lock.js")
target_link_options(yunjie PRIVATE
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=16384
  -sENVIRONMENT=web
  -lidbfs.js
  "SHELL:--pre-js ${web_source}/records_storage.js"  # SHELL: two options of one name both stay
  "SHELL:--pre-js ${web_source}/records_lock.js")

# xterm.js, exactly as the lock file pins it.
set(xterm ${web_npm}/node_modules/@xterm/xterm)
file(MAKE_DIRECTORY ${web_npm})
add_custom_command(
  OUTPUT ${xterm}/lib/xterm.mjs ${xterm}/css/xterm.css ${xterm}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy ${web_source}/package.json ${web_source}/package-lock.json ${web_npm}
  COMMAND npm ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${web_npm}
  DEPENDS ${web_source}/package.json ${web_source}/package-lock.json
  COMMENT "Installing xterm.js with npm ci")

set(page_files)
foreach(file index.html page.js gbk.js keys.js browser_keys.js)
  add_custom_command(OUTPUT ${web_page}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${web_source}/${file} ${web_page}/${file}
                     DEPENDS ${web_source}/${file})
  list(APPEND page_files ${web_page}/${file})
endforeach()
foreach(pair "lib/xterm.mjs;xterm.mjs" "css/xterm.css;xterm.css" "LICENSE;xterm-LICENSE.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${web_page}/${to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/${from} ${web_page}/${to}
                     DEPENDS ${xterm}/${from})
  list(APPEND page_files ${web_page}/${to})
endforeach()
# The page's icon: the game's own.
add_custom_command(OUTPUT ${web_page}/yunjie.svg
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/yunjie.svg ${web_page}/yunjie.svg
                   DEPENDS ${CMAKE_SOURCE_DIR}/data/yunjie.svg)
list(APPEND page_files ${web_page}/yunjie.svg)
add_custom_target(web_page ALL DEPENDS ${page_files})
