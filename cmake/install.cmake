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
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME yunjie)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game for the text console")
  # A placeholder address until the game has a home; a build for a real
  # archive sets its own (tools/build-deb.sh takes YUNJIE_MAINTAINER).
  set(CPACK_PACKAGE_CONTACT "Yunjie developers <yunjie@example.org>" CACHE STRING "The package's maintainer")
  set(CPACK_PACKAGE_DESCRIPTION "Pieces of four cells in seven shapes drop into a walled well 18 cells wide
and 28 rows deep; full rows vanish and score 100 each. The best score and its
holder's name are kept in two record files in the working directory. The
game's texts are Chinese; it runs in UTF-8, GBK and GB18030 locales.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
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
