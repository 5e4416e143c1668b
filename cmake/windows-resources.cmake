# The Windows build's resources (data/windows/yunjie.rc.in): the version
# resource, and the icon made from data/yunjie.svg where rsvg-convert is
# installed (librsvg2-bin; tools/release.sh needs it and says so).
enable_language(RC)

find_program(RSVG_CONVERT rsvg-convert)
find_package(Python3 COMPONENTS Interpreter)
set(icon ${CMAKE_BINARY_DIR}/yunjie.ico)
if(RSVG_CONVERT AND Python3_Interpreter_FOUND)
  add_custom_command(OUTPUT ${icon}
                     COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/svg_to_ico.py
                             ${CMAKE_SOURCE_DIR}/data/yunjie.svg ${icon}
                     DEPENDS ${CMAKE_SOURCE_DIR}/data/yunjie.svg ${CMAKE_SOURCE_DIR}/tools/svg_to_ico.py
                     COMMENT "Drawing the icon from data/yunjie.svg")
  set(YUNJIE_ICON_RESOURCE "1 ICON \"yunjie.ico\"")
  set_source_files_properties(${CMAKE_BINARY_DIR}/yunjie.rc PROPERTIES OBJECT_DEPENDS ${icon})
else()
  message(STATUS "rsvg-convert not found: yunjie.exe is built without its icon")
  set(YUNJIE_ICON_RESOURCE "// no icon: rsvg-convert was not found")
endif()
configure_file(${CMAKE_SOURCE_DIR}/data/windows/yunjie.rc.in ${CMAKE_BINARY_DIR}/yunjie.rc @ONLY)
target_sources(yunjie PRIVATE ${CMAKE_BINARY_DIR}/yunjie.rc)
