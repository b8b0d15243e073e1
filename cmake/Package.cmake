# What `cmake --install` installs beside the programs, and the Debian package
# made from it: `cpack -G DEB` in the build directory writes
# reelregs_VERSION_ARCH.deb with reelregs, reelcmd, the helpers
# reelregs-interchange and reelregs-plan, both manual pages, the shell completions
# (cmake/Completions.cmake), the README (with docs/*.md) and the introduction text
# REELREGS.SCR (share/reelregs/, to copy into a directory of one's own).
# Its dependencies come from the shared libraries the programs link
# (dpkg-shlibdeps).

set(REEL_MAINTAINER "Reel Register developers <reelregs@localhost.invalid>")

# The manual pages, compressed as Debian keeps them (gzip -9n: no name, no time).
find_program(REEL_GZIP gzip REQUIRED)
set(REEL_MAN_PAGES "")
foreach(page reelregs.1 reelcmd.1)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${REEL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/docs/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page}
    VERBATIM)
  list(APPEND REEL_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()

# The package's changelog, as Debian wants one in every package's doc
# directory, made from CHANGELOG.md at build time (cmake/debian_changelog.cmake).
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DOUT=${CMAKE_BINARY_DIR}/packaging/changelog
          -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${REEL_MAINTAINER}
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  VERBATIM)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${REEL_GZIP} -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(reel_installed_docs ALL DEPENDS ${REEL_MAN_PAGES} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${REEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES REELREGS.SCR DESTINATION ${CMAKE_INSTALL_DATADIR}/reelregs)
# What lintian reports and is no fault, each said why in the file.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME reelregs)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's detail, where its links lead.
install(FILES docs/terminals.md docs/file-safety.md docs/files.md docs/command-line.md docs/plan.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reelregs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Reel Register")
set(CPACK_PACKAGE_CONTACT ${REEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep a schedule of the movies shown on TV channels")
# The extended description: CPack indents its lines and marks the empty one.
set(CPACK_PACKAGE_DESCRIPTION
    "Reel Register is a full-screen, menu-driven program for a text terminal
of at least 80x24: each showing of a movie is typed into a form and kept as
one line of a schedule file, which it purges, sorts, pages, edits and
reports.

Its command-line tools report and check the schedule, list its showings
day by day, list clashes, show the next showings, draw the week as a
picture (text or SVG), plan which showing of each movie to record with a
given number of recorders, and export it to iCalendar (a file, or a vdir
for khal and CalDAV) and XMLTV or import XMLTV listings.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories as Debian has them: 0755, owned by root.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
