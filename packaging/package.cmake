# The Debian package: `cpack -G DEB` in a Release build makes
# kob_<version>_<arch>.deb, installed under /usr. The version is KOB's own,
# the one `kob --version` prints, read from KOB's texts.
file(STRINGS ${CMAKE_SOURCE_DIR}/texts/texts.txt KOB_VERSION_LINE REGEX "^Version \"")
string(REGEX REPLACE "^Version \"([^\"]*)\".*" "\\1" KOB_VERSION "${KOB_VERSION_LINE}")

# The copyright file and the changelog every Debian package carries,
# beside the examples; the changelog compressed as the man pages are.
find_program(KOB_GZIP gzip REQUIRED)
set(KOB_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${KOB_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${KOB_GZIP} -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${KOB_CHANGELOG}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(kob_changelog ALL DEPENDS ${KOB_CHANGELOG})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${KOB_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME kob)
set(CPACK_PACKAGE_VERSION ${KOB_VERSION})
set(CPACK_PACKAGE_VENDOR "The KOB developers")
set(CPACK_PACKAGE_CONTACT "KOB developers <kob@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu of the files you list, opened in your editor")
# The long description, one paragraph a line group; CPack indents it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "kob shows the files listed in a plain-text definition file as a menu in\n"
  "the terminal, one menu per drive, lets you mark entries and move from\n"
  "drive to drive, and opens the chosen files in $VISUAL or $EDITOR. Date\n"
  "macros in a path are filled in, a folder entry becomes all its files and\n"
  "a wildcard the names it matches.\n"
  "\n"
  "KOB is an MS-DOS program at heart; it runs under kob-host, which plays\n"
  "DOS and the resident host it needs, and which can also answer from a\n"
  "script and record every call as JSON lines.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/kob")
# The package links the system's shared libraries, as Debian wants (their
# security updates then reach kob, and Depends names them): it is made from
# a build configured with -DKOB_STATIC=OFF. A static kob-host carries its
# own copy of ncurses, which lintian rejects.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KOB_STATIC_LINK)
  message(STATUS "Debian package: configure with -DKOB_STATIC=OFF before cpack -G DEB "
                 "(a static kob-host embeds ncurses)")
endif()
# lintian finds no error and no warning in the package. The informational
# tags it leaves: hardening-no-bindnow and hardening-no-fortify-functions
# (the build uses CMake's flags, not Debian's hardening flags),
# binary-has-unneeded-section (the compiler's .comment), and a
# spelling-error-in-binary that is part of a longer word.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Strips what install(TARGETS) installs; bin/kob, installed under another
# name, strips itself (kob/CMakeLists.txt).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
