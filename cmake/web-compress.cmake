# Writes name.gz beside each of the page's files, for servers that send a
# file's compressed twin to clients that accept gzip. gzip -9n: no name, no
# time, the same bytes on every build.
#   cmake -DPAGE=dir -DFILES=a,b,... -P web-compress.cmake
string(REPLACE "," ";" FILES "${FILES}")
foreach(name ${FILES})
  execute_process(COMMAND gzip -9nc "${PAGE}/${name}" OUTPUT_FILE "${PAGE}/${name}.gz" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${name} failed: ${result}")
  endif()
endforeach()
