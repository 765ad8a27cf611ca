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
# The summary and the description are those of the maintainer-style debian/control, said
# there once for both packages. CPack wants the description's lines without the space that
# starts each of them there, and an empty line for a line of a lone full stop; it indents
# and marks them again.
function(tileslide_read_debian_description control summary_variable description_variable)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${control})
    file(READ ${control} text)
    if(NOT text MATCHES "\nDescription: ([^\n]+)\n(( [^\n]*\n)+)")
        message(FATAL_ERROR "${control} has no Description field")
    endif()
    string(REPLACE "\n " "\n" description "\n${CMAKE_MATCH_2}")
    string(REPLACE "\n.\n" "\n\n" description "${description}")
    string(STRIP "${description}" description)
    set(${summary_variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(${description_variable} "${description}" PARENT_SCOPE)
endfunction()
tileslide_read_debian_description(${PROJECT_SOURCE_DIR}/packaging/debian/control
    CPACK_PACKAGE_DESCRIPTION_SUMMARY CPACK_DEBIAN_PACKAGE_DESCRIPTION)

include(CPack)
