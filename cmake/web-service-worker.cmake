# Writes the page's service worker from its template: the list of the page's
# files it keeps, and a version made from their contents, so that any change
# to a file makes a new worker that replaces the kept files.
#   cmake -DPAGE=dir -DTEMPLATE=file -DFILES=a,b,... -P web-service-worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(names "")
foreach(name ${FILES})
  file(SHA256 "${PAGE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND names ",\n  '${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 YUNJIE_PAGE_VERSION)
# The page itself is also asked for as its folder, "./".
set(YUNJIE_PAGE_FILES "  './'${names}")
configure_file("${TEMPLATE}" "${PAGE}/service_worker.js" @ONLY)
