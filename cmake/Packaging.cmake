# What `cmake --install` puts on a system, and the Debian package made from it.
#
# The package is made by CPack's DEB generator from these install rules (and
# any other install() in the project), so they are the single list of what
# the package holds: there is no debian/ tree to keep in step with them.
# Configure with -DCMAKE_INSTALL_PREFIX=/usr (GNUInstallDirs then picks
# Debian's library directory) and a Release or RelWithDebInfo build, then
# run cpack; scripts/build-package.sh does all of it (`make package`).

include(GNUInstallDirs)

set(KVARLET_APP_ID cz.kvarlet.Kvarlet)
set(KVARLET_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kvarlet)

install(TARGETS kvarlet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The audio output, loaded on the first sound (platform/qt/SoundModule.h).
install(TARGETS kvsound LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kvarlet)
install(FILES packaging/${KVARLET_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${KVARLET_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES resources/icons/kvarlet-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kvarlet.png)
endforeach()
install(FILES resources/icons/kvarlet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/copyright DESTINATION ${KVARLET_DOCDIR})

# Debian wants the manual page and the changelog compressed, reproducibly
# (-n: no name or time stamp in the header).
set(KVARLET_GZIPPED)
foreach(pair "packaging/kvarlet.1=kvarlet.1.gz" "packaging/changelog=changelog.gz")
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 source)
    list(GET parts 1 gzipped)
    execute_process(COMMAND gzip -9 -n -c "${PROJECT_SOURCE_DIR}/${source}"
        OUTPUT_FILE "${PROJECT_BINARY_DIR}/${gzipped}" RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
        message(FATAL_ERROR "gzip ${source} failed: ${gzip_result}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${source}")
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/kvarlet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${KVARLET_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvarlet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Kvarlet developers <dev@kvarlet.cz>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching animation of motion with constant acceleration")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)    # kvarlet_<version>_<arch>.deb
# A cross build's package is for the machine it was built for, not on.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kvarlet.cz/")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kvarlet shows straight-line motion with constant acceleration for a
classroom projector or a pupil at a desktop computer. Two sliders set the
initial velocity and the acceleration; a boat then crosses the water while
arrows show its velocity and acceleration, two graphs trace v(t) and s(t),
and a spoken commentary explains the motion. The interface is in Czech.")
# The run-time dependencies are read from the binary's libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_MD5SUMS ON)
include(CPack)
