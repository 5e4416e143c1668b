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

# yunjie_write_layer_map(<file>): writes, for each target of the build, a line
# of its name, type, folder, sources, the libraries it links and those it passes on
# to whatever links it, for tools/check_includes.py, which checks the includes
# of each file in src/ along the same arrows. Called once every target exists.
function(yunjie_write_layer_map file)
  set(lines "")
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)  # every folder of the build, each before the folders it adds
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(source_dir ${target} SOURCE_DIR)
      get_target_property(type ${target} TYPE)
      set(sources "")
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${target} SOURCES)
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      get_target_property(public_links ${target} INTERFACE_LINK_LIBRARIES)
      foreach(list_name sources links public_links)
        set(items "")
        if(NOT ${list_name})  # none, or not set
          set(${list_name} "")
        endif()
        foreach(item IN LISTS ${list_name})
          if(TARGET "${item}")  # an alias stands for the library it names
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
              set(item ${aliased})
            endif()
          endif()
          list(APPEND items "${item}")
        endforeach()
        list(JOIN items "," ${list_name})
      endforeach()
      string(APPEND lines "${target}\t${type}\t${source_dir}\t${sources}\t${links}\t${public_links}\n")
    endforeach()
  endwhile()
  file(WRITE ${file} "${lines}")
endfunction()
