# The Debian package that `make package` builds with CPack:
# build/tileslide_<version>_<architecture>.deb, where DEB-DEFAULT names it after the
# architecture that `dpkg --print-architecture` gives for the build machine, from a build of
# its own configured with TILESLIDE_INSTALL_BINDIR=games and TILESLIDE_INSTALL_DEBIAN_DOCS=ON.
# Its runtime dependencies are worked out by dpkg-shlibdeps from the program itself, so it
# asks for the SFML runtime libraries of the system it is built on.

set(TILESLIDE_PACKAGE_OUTPUT_DIR ${CMAKE_BINARY_DIR} CACHE PATH
    "Where CPack writes the Debian package")
set(TILESLIDE_PACKAGE_MAINTAINER "The tileslide developers <tileslide@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# Debian's documentation files: the copyright with the license, and the changelog. Only our
# own package carries them (`make package` turns the option on): a distribution's package
# has its own, and a plain `cmake --install` wants neither.
option(TILESLIDE_INSTALL_DEBIAN_DOCS
    "Install the Debian package's copyright and changelog into the documentation folder" OFF)
if(TILESLIDE_INSTALL_DEBIAN_DOCS)
    set(TILESLIDE_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
    tileslide_compressed_file(tileslide-changelog ${PROJECT_SOURCE_DIR}/packaging/changelog
        ${TILESLIDE_CHANGELOG})
    install(FILES packaging/copyright ${TILESLIDE_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tileslide)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${TILESLIDE_PACKAGE_OUTPUT_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TILESLIDE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The terminal that the menu entry opens the game in, without which the entry shows nothing;
# CPack adds it to the libraries that dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS xterm)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile number puzzle for the text console")
# The extended description, after the summary line; CPack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A 4 x 4 board of powers of two, printed as a block of text after every
move. Each arrow key slides every tile that way; two equal tiles that meet
merge into one of double value, and a new 2 appears on a random empty cell.
The game is over when the board is full and no two neighbours are equal.

The arrow keys are read from the X11 window system's keyboard state, so the
game is played in an X11 terminal window: the application menu's entry opens
it in an xterm window of its own, which works in Wayland sessions (through
XWayland) and on X11 desktops alike.")

include(CPack)
