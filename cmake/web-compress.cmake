# Writes name.gz and name.br beside each of the page's files, for servers that
# send a file's compressed twin to clients that accept gzip or brotli.
# gzip -9n: no name, no time, the same bytes on every build.
#   cmake -DPAGE=dir -DFILES=a,b,... -P web-compress.cmake
string(REPLACE "," ";" FILES "${FILES}")
foreach(name ${FILES})
  foreach(tool "gz;gzip;-9nc" "br;brotli;-q;11;-c")
    list(POP_FRONT tool suffix)
    execute_process(COMMAND ${tool} "${PAGE}/${name}" OUTPUT_FILE "${PAGE}/${name}.${suffix}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${tool} ${name} failed: ${result}")
    endif()
  endforeach()
endforeach()
