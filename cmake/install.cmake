# The program's version, what `cmake --install` puts where, and the Debian
# package that `cpack -G DEB` makes from the same install tree.

include(GNUInstallDirs)

option(YUNJIE_INSTALL_GAMES "Install the game into games/ under the prefix, as Debian's games are, instead of bin/" OFF)
if(YUNJIE_INSTALL_GAMES OR YUNJIE_DEBIAN_PACKAGE)
  set(yunjie_bindir games)
else()
  set(yunjie_bindir ${CMAKE_INSTALL_BINDIR})
endif()

# The manual pages carry the version; their date is that of their last change.
set(YUNJIE_MAN_DATE 2026-12-26)
configure_file(data/yunjie.6.in man/man6/yunjie.6 @ONLY)
configure_file(data/yunjie.zh_CN.6.in man/zh_CN/man6/yunjie.6 @ONLY)

install(TARGETS yunjie RUNTIME DESTINATION ${yunjie_bindir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/man6/yunjie.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/zh_CN/man6/yunjie.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man6)
install(FILES data/yunjie.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/yunjie.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# What software centres list (AppStream); its launchable is the desktop entry
# above. Installed under the name of its id, as AppStream asks.
file(STRINGS data/yunjie.metainfo.xml yunjie_appstream_id REGEX "<id>.*</id>")
string(REGEX REPLACE ".*<id>(.*)</id>.*" "\\1" yunjie_appstream_id "${yunjie_appstream_id}")
install(FILES data/yunjie.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${yunjie_appstream_id}.metainfo.xml)

if(NOT WIN32)
  # The package's fields are debian/control's, its own source of them.
  file(READ debian/control control)
  string(REGEX MATCH "\nMaintainer: ([^\n]*)" _ "${control}")
  set(maintainer "${CMAKE_MATCH_1}")
  string(REGEX MATCH "\nSection: ([^\n]*)" _ "${control}")
  set(section "${CMAKE_MATCH_1}")
  string(REGEX MATCH "\nPriority: ([^\n]*)" _ "${control}")
  set(priority "${CMAKE_MATCH_1}")
  # The summary on the Description line, the long description on the lines
  # after it that start with a blank (a line " ." is an empty one).
  string(REGEX MATCH "\nDescription: ([^\n]*)((\n [^\n]*)*)" _ "${control}")
  set(summary "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\n \\.(\n|$)" "\n\n" description "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\n " "\n" description "${description}")
  string(STRIP "${description}" description)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME yunjie)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${summary}")
  # A placeholder address until the game has a home; a build for a real
  # archive sets its own.
  set(CPACK_PACKAGE_CONTACT "${maintainer}" CACHE STRING "The package's maintainer")
  set(CPACK_PACKAGE_DESCRIPTION "${description}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "${section}")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "${priority}")
  # dpkg-shlibdeps finds the libraries' packages and the versions they need.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_YUNJIE_STRIP ${CMAKE_STRIP})
  # The licence in Debian's machine-readable form and the changelog of this
  # native package are debian/'s, which dh installs in the Debian build
  # (debian/rules); the staging script puts them into CPack's package.
  set(CPACK_YUNJIE_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/debian)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_staging.cmake)
  include(CPack)
endif()
