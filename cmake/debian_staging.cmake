# Run by CPack in its staging folder before packing, to make the tree as
# Debian's tools make theirs: debian/'s copyright and changelog in doc/, the
# manual pages and the changelog gzipped with gzip -9n (no name, no time: the
# same bytes on every build), and the game stripped as dh_strip strips,
# without the sections that only name the compiler (.comment, .note).
file(COPY "${CPACK_YUNJIE_DEBIAN_DIR}/copyright" "${CPACK_YUNJIE_DEBIAN_DIR}/changelog"
     DESTINATION "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/yunjie"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE compressed "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*.6"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog")
foreach(file ${compressed})
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${result}")
  endif()
endforeach()
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/*" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_YUNJIE_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                          "${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip ${program} failed: ${result}")
  endif()
endforeach()
