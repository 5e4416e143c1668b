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
  # A factory of fresh instances, for each run of the program in the same page
  # (web/page.js), whose files the page reads to carry them to the next run.
  -sMODULARIZE=1
  -sEXPORT_NAME=createYunjie
  -sEXPORTED_RUNTIME_METHODS=FS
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
foreach(file index.html page.js gbk.js keys.js browser_keys.js fit.js touch.js touch.css offline.js screen_text.js
             manifest.webmanifest)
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

# The page's own font (tools/web_font.py): Debian's monospaced CJK face cut
# down to the characters the program's GBK("...") literals hold and printable
# ASCII, as WOFF2, with its licence beside it. Run by Debian's python3, which
# python3-fonttools and python3-brotli serve (another python3 earlier on the
# PATH may lack them).
find_program(DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(cjk_collection /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
set(cjk_copyright /usr/share/doc/fonts-noto-cjk/copyright)
file(GLOB_RECURSE program_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(
  OUTPUT ${web_page}/yunjie-mono.woff2 ${web_page}/yunjie-mono-LICENSE.txt
  COMMAND ${DEBIAN_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web_font.py ${CMAKE_SOURCE_DIR}/src ${cjk_collection}
          "Noto Sans Mono CJK SC" ${cjk_copyright} ${web_page}/yunjie-mono.woff2 ${web_page}/yunjie-mono-LICENSE.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web_font.py ${program_sources} ${cjk_collection} ${cjk_copyright}
  COMMENT "Cutting the page's font from ${cjk_collection}")
list(APPEND page_files ${web_page}/yunjie-mono.woff2 ${web_page}/yunjie-mono-LICENSE.txt)

# The icons of the installed page, drawn from the game's icon.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(BROTLI brotli REQUIRED) # used by web-compress.cmake
foreach(size 192 512)
  set(icon ${web_page}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
                     COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${CMAKE_SOURCE_DIR}/data/yunjie.svg
                     DEPENDS ${CMAKE_SOURCE_DIR}/data/yunjie.svg)
  list(APPEND page_files ${icon})
endforeach()

# Every file of the page by its name in the folder, the program's own included.
set(page_names yunjie.js yunjie.wasm)
foreach(file ${page_files})
  get_filename_component(name ${file} NAME)
  list(APPEND page_names ${name})
endforeach()

# Lists go to the scripts below joined by commas: a semicolon would split the command.
string(JOIN "," page_names_arg ${page_names})

# The service worker that keeps all of them for use without the server.
add_custom_command(
  OUTPUT ${web_page}/service_worker.js
  COMMAND ${CMAKE_COMMAND} -DPAGE=${web_page} -DTEMPLATE=${web_source}/service_worker.js -DFILES=${page_names_arg}
          -P ${CMAKE_SOURCE_DIR}/cmake/web-service-worker.cmake
  DEPENDS ${page_files} yunjie ${web_source}/service_worker.js ${CMAKE_SOURCE_DIR}/cmake/web-service-worker.cmake)

# Their gzip and brotli twins; the PNG icons and the WOFF2 font are compressed already.
set(compressed_names service_worker.js)
foreach(name ${page_names})
  if(NOT name MATCHES "[.](png|woff2)$")
    list(APPEND compressed_names ${name})
  endif()
endforeach()
string(JOIN "," compressed_names_arg ${compressed_names})
list(TRANSFORM compressed_names APPEND .gz OUTPUT_VARIABLE gzip_outputs)
list(TRANSFORM compressed_names APPEND .br OUTPUT_VARIABLE brotli_outputs)
set(compressed_outputs ${gzip_outputs} ${brotli_outputs})
list(TRANSFORM compressed_outputs PREPEND ${web_page}/)
add_custom_command(
  OUTPUT ${compressed_outputs}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${web_page} -DFILES=${compressed_names_arg} -P ${CMAKE_SOURCE_DIR}/cmake/web-compress.cmake
  DEPENDS ${page_files} yunjie ${web_page}/service_worker.js ${CMAKE_SOURCE_DIR}/cmake/web-compress.cmake)
add_custom_target(web_page ALL DEPENDS ${page_files} ${web_page}/service_worker.js ${compressed_outputs})
