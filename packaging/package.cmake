# Included from desktop/CMakeLists.txt, after the install rules of the
# programs. Installs the licence (in Debian's machine-readable copyright
# format) and the changelog into share/doc/besedka, and sets up CPack to
# make one Debian package of everything installed:
#   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
#   cmake --build build && (cd build && cpack -G DEB)
# The maintainer (BESEDKA_MAINTAINER) and the home page (the project's
# HOMEPAGE_URL) come from the top CMakeLists.txt.
set(BESEDKA_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# The metadata names the same home page, and its screenshot lies there.
file(READ ${PROJECT_SOURCE_DIR}/desktop/io.github.besedka.Besedka.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<url type=\"homepage\">${BESEDKA_HOMEPAGE}</url>")
  message(FATAL_ERROR "the metainfo's homepage is not the project's ${BESEDKA_HOMEPAGE}")
endif()

# The copyright file: its licence text is LICENSE's, below the copyright line.
set(license_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${license_file} ${CMAKE_CURRENT_LIST_DIR}/changelog
             ${CMAKE_CURRENT_LIST_DIR}/description.txt
             ${PROJECT_SOURCE_DIR}/desktop/io.github.besedka.Besedka.metainfo.xml)
file(READ ${license_file} license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c)\" line followed by the licence text")
endif()
set(BESEDKA_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_text)
# A field's continuation lines start with a blank, an empty line is " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
set(BESEDKA_LICENSE_TEXT " ${license_text}")
set(BESEDKA_SOURCE_LINE "")
if(BESEDKA_HOMEPAGE)
  set(BESEDKA_SOURCE_LINE "Source: ${BESEDKA_HOMEPAGE}\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${BESEDKA_DOC_DIR})

# The version of the package is the project's; the changelog's newest entry
# must be for it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^besedka \\(${CMAKE_PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog: the newest entry is not for version "
                  "${CMAKE_PROJECT_VERSION}: ${changelog_head}")
endif()
# Debian names the changelog of a package made from its own sources, as
# this one is, changelog.gz.
besedka_gzip(changelog_gz ${CMAKE_CURRENT_LIST_DIR}/changelog)
install(FILES ${changelog_gz} DESTINATION ${BESEDKA_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME besedka)
set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Besedka authors")
set(CPACK_PACKAGE_CONTACT "${BESEDKA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_LIST_DIR}/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${license_file})
if(BESEDKA_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL "${BESEDKA_HOMEPAGE}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs (colours, the fields' menus) speak Russian only with it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
