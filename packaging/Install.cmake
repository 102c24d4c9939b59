# Install: the program and its files where a Linux desktop looks for them, and the .deb of it.
#
#   bin/octaroll                     (games/ in the Debian package, as Debian's games have it)
#   share/octaroll/                  levels.toml, config.toml, shaders/, music/
#   share/icons/hicolor/             the icon at 48 to 512 pixels and as SVG, drawn at build time
#   share/applications/<id>.desktop  the menu's entry (<id>: config.toml's application id)
#   share/metainfo/<id>.metainfo.xml what software centres show
#   share/man/man6/octaroll.6.gz     made from the program's own --help
#   share/doc/octaroll/              copyright and changelog, for the package
include(GNUInstallDirs)

# The game's application id names its desktop entry and its metadata.
file(STRINGS ${CMAKE_SOURCE_DIR}/assets/config.toml _octaroll_id_line REGEX "^id *= *\"")
string(REGEX REPLACE "^id *= *\"([^\"]*)\".*" "\\1" OCTAROLL_APP_ID "${_octaroll_id_line}")
if(NOT OCTAROLL_APP_ID MATCHES "^[a-zA-Z][a-zA-Z0-9_]*(\\.[a-zA-Z0-9_]+)+$")
    message(FATAL_ERROR "assets/config.toml: the [application] id \"${OCTAROLL_APP_ID}\" is not "
                        "a reverse domain name such as com.example.game")
endif()

# The metadata's screenshots are the README's pictures, under the address the repository is
# published at (the project's placeholder until it has one).
set(OCTAROLL_HOMEPAGE "https://octaroll.example.com/" CACHE STRING "The game's home page")
set(OCTAROLL_SCREENSHOT_URL "${OCTAROLL_HOMEPAGE}" CACHE STRING
    "Where the repository's files are published; docs/screenshots/ is below it")

install(TARGETS octaroll RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/levels.toml assets/config.toml DESTINATION ${CMAKE_INSTALL_DATADIR}/octaroll)
install(DIRECTORY assets/shaders assets/music DESTINATION ${CMAKE_INSTALL_DATADIR}/octaroll)

# The icon theme's files, drawn by the same code as the window's icon.
set(OCTAROLL_ICON_SIZES 48 64 128 256 512)
add_executable(octaroll_icons tools/icons.cpp)
target_link_libraries(octaroll_icons PRIVATE octaroll_core)
set(_octaroll_icons ${CMAKE_BINARY_DIR}/hicolor/scalable/apps/octaroll.svg)
foreach(_size ${OCTAROLL_ICON_SIZES})
    list(APPEND _octaroll_icons ${CMAKE_BINARY_DIR}/hicolor/${_size}x${_size}/apps/octaroll.png)
endforeach()
add_custom_command(OUTPUT ${_octaroll_icons}
    COMMAND octaroll_icons ${CMAKE_BINARY_DIR}/hicolor ${OCTAROLL_ICON_SIZES}
    DEPENDS octaroll_icons
    COMMENT "Drawing the icon theme's icons")

# The manual page, from --help and --version.
find_program(HELP2MAN help2man REQUIRED)
set(_octaroll_man ${CMAKE_BINARY_DIR}/man/octaroll.6)
add_custom_command(OUTPUT ${_octaroll_man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --section=6 --no-info --source=Octaroll
            "--name=an endless runner in an octagonal tunnel" --output=${_octaroll_man}
            $<TARGET_FILE:octaroll>
    COMMAND gzip -9nf ${_octaroll_man}
    DEPENDS octaroll
    COMMENT "Writing the manual page from octaroll --help")

add_custom_target(octaroll_install_files ALL DEPENDS ${_octaroll_icons} ${_octaroll_man}.gz)

configure_file(packaging/octaroll.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${OCTAROLL_APP_ID}.metainfo.xml @ONLY)

install(DIRECTORY ${CMAKE_BINARY_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The menu runs the program by its full path (/usr/games, where the package puts it, is not on
# every account's PATH), known only when installing: `cmake --install --prefix` may change it.
install(CODE "
    set(_entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${OCTAROLL_APP_ID}.desktop\")
    set(OCTAROLL_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/octaroll\")
    message(STATUS \"Installing: \${_entry}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/packaging/octaroll.desktop.in\" \"\${_entry}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_entry}\")")
install(FILES ${CMAKE_BINARY_DIR}/${OCTAROLL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_octaroll_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package: its library dependencies computed by dpkg-shlibdeps; FluidSynth (opened at
# run time, so invisible to it), the soundfont and the font named here, used from their own
# packages and never copied.
set(_octaroll_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${_octaroll_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${_octaroll_changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(octaroll_changelog ALL DEPENDS ${_octaroll_changelog})
install(FILES packaging/copyright ${_octaroll_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME octaroll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Octaroll developers")
set(CPACK_PACKAGE_CONTACT "Octaroll developers <dev@octaroll.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "endless runner in an octagonal tunnel")
# CPack puts the summary first and indents the rest; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Roll around the axis of a 3D octagonal tunnel to dodge the threats that spin,
swing and come at you. Every segment passed scores, every level raises the
speed, riders unlock as you go and a crazy mode waits at the thirtieth level.

Steer with the keyboard, the mouse, a touch screen or a game pad.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${OCTAROLL_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfluidsynth3, timgm6mb-soundfont, fonts-dejavu-core")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/deb)
include(CPack)
