# yunjie_check_arrows(<library>): links the whole of a layer's library, every
# object of it, with no more than the libraries it names as its own, into a
# small program of its own. A call into a layer that the library may not use
# leaves a symbol undefined, and the build fails there.
if(EMSCRIPTEN)  # emscripten's linker takes the GNU flags, but CMake does not know that of it
  set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/arrows_main.cpp CONTENT "int main() { return 0; }\n")

function(yunjie_check_arrows library)
  set(check ${library}_arrows)
  add_executable(${check} ${CMAKE_BINARY_DIR}/arrows_main.cpp)
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
