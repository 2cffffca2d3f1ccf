# Installing the game like a desktop game (cmake --install, or a Debian
# package from cpack -G DEB / scripts/package): the program to bin/, the
# assets to share/convoy/, a desktop entry, icons, AppStream metadata, a man
# page made from --help, and the Debian copyright and changelog.

# Every installed file but the program belongs to the component "data".
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME data)

set(CONVOY_APP_ID "org.example.Convoy" CACHE STRING
  "Reverse-DNS id of the desktop entry, icons and AppStream metadata")
set(CONVOY_HOMEPAGE "https://example.org/convoy" CACHE STRING "The game's home page")
set(CONVOY_SCREENSHOTS_URL "${CONVOY_HOMEPAGE}/screenshots" CACHE STRING
  "Web folder holding the README's screenshots (docs/screenshots/), for the AppStream metadata")
set(CONVOY_MAINTAINER "Convoy developers <convoy@example.org>" CACHE STRING "Package maintainer")
set(CONVOY_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the game's license")

# The release date at noon UTC: in seconds since 1970 (it dates the man
# page) and as the changelog writes it ("Fri, 25 Dec 2026 12:00:00 +0000").
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${CONVOY_RELEASE_DATE}")
set(_year ${CMAKE_MATCH_1})
set(_day ${CMAKE_MATCH_3})
set(_y ${_year})
math(EXPR _month "${CMAKE_MATCH_2} - 1")
math(EXPR _d "${CMAKE_MATCH_3} + 0")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _months ${_month} _month_name)
math(EXPR _m "(${_month} + 10) % 12") # months from March
if(_month LESS 2)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _days "${_y} * 365 + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + (153 * ${_m} + 2) / 5 + ${_d} - 1 - 719468")
math(EXPR CONVOY_RELEASE_EPOCH "${_days} * 86400 + 43200")
math(EXPR _weekday "(${_days} + 4) % 7")
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
list(GET _weekdays ${_weekday} _weekday_name)
set(CONVOY_CHANGELOG_DATE "${_weekday_name}, ${_day} ${_month_name} ${_year} 12:00:00 +0000")

set(CONVOY_COPYRIGHT_YEARS ${_year})

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_made ${PROJECT_BINARY_DIR}/packaging)
configure_file(${_packaging}/convoy.desktop.in ${_made}/${CONVOY_APP_ID}.desktop @ONLY)
configure_file(${_packaging}/convoy.metainfo.xml.in ${_made}/${CONVOY_APP_ID}.metainfo.xml @ONLY)
configure_file(${_packaging}/copyright.in ${_made}/copyright @ONLY)
configure_file(${_packaging}/changelog.in ${_made}/changelog @ONLY)

find_program(CONVOY_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${_made}/changelog.gz
  COMMAND ${CONVOY_GZIP} -9 -n -c ${_made}/changelog > ${_made}/changelog.gz
  DEPENDS ${_made}/changelog
  VERBATIM)

# The man page is the --help text, with a few sections of its own (help2man).
find_program(CONVOY_HELP2MAN help2man)
set(_man_outputs ${_made}/changelog.gz)
if(CONVOY_HELP2MAN)
  add_custom_command(OUTPUT ${_made}/convoy.6.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CONVOY_RELEASE_EPOCH} ASAN_OPTIONS=detect_leaks=0
            ${CONVOY_HELP2MAN} --no-info --section=6 --include=${_packaging}/convoy.h2m
            --output=${_made}/convoy.6 $<TARGET_FILE:convoy>
    COMMAND ${CONVOY_GZIP} -9 -n -f ${_made}/convoy.6
    DEPENDS convoy ${_packaging}/convoy.h2m
    COMMENT "Writing the man page convoy.6 from convoy --help"
    VERBATIM)
  list(APPEND _man_outputs ${_made}/convoy.6.gz)
  install(FILES ${_made}/convoy.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "help2man not found: the man page convoy.6 is not made or installed")
endif()
add_custom_target(convoy_install_files ALL DEPENDS ${_man_outputs})

# The program goes to bin/; the Debian package puts it in games/, as Debian
# does with games (a component only the package installs).
install(TARGETS convoy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS convoy RUNTIME DESTINATION games COMPONENT packaged_program EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/convoy)
install(FILES ${_made}/${CONVOY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_made}/${CONVOY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES ${_packaging}/icons/convoy-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${CONVOY_APP_ID}.png)
endforeach()
install(FILES ${_packaging}/icons/convoy.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${CONVOY_APP_ID}.svg)
install(FILES ${_made}/copyright ${_made}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package ------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME convoy)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Convoy developers")
set(CPACK_PACKAGE_CONTACT "${CONVOY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D driving game of police transport missions")
set(CPACK_PACKAGE_DESCRIPTION [[
Convoy is a single-player 3D driving game. You drive police transport
vehicles, a prison bus and a line of trucks, through timed missions: stop
at the gate checks, type the keypad code that opens the gate and park in
the bay at the destination before the clock runs out. Between missions you
buy vehicles in the garage and pick the next mission on a level map that
opens up as you complete levels.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# One package of everything but the program in bin/.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL packaged_program data)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CONVOY_HOMEPAGE}")
# The libraries come from dpkg-shlibdeps; the window's text needs the font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
