# The Debian package (cpack -G DEB): everything `cmake --install` puts under /usr, with the
# packages the programs need at run time and the maintainer scripts that register the
# components into the system store.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvsplitter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QvSplitter maintainers")
set(CPACK_PACKAGE_CONTACT "QvSplitter maintainers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "movie splitter: cut a frame range out of a movie")
# Wrapped as Debian's control file wants it: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Open a movie, look at single frames, mark a start and an end frame and save
that range as a new AVI file, optionally recompressed with a video and an
audio compressor. With Hedrix, which rewrites the video codes of an AVI
header, and QvBatch, which cuts the same range out of many movies at once.")
# Staged with DESTDIR under the real prefix, so the install step registers nothing.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QV_PRODUCT_WEB_URL}")
# dpkg-shlibdeps adds the libraries the programs link (Qt, GStreamer, SQLite; Qt's window
# system plugin comes with libqt6gui6); declared here are the GStreamer plugin sets behind the
# demuxers, decoders, encoders and sinks the suite loads at run time (xvimagesink and ximagesink
# are in gstreamer1.0-x, pulsesink in the good set).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, \
gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-x")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-alsa | gstreamer1.0-pulseaudio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")

# Maintainer scripts, with the packaged paths (programs by name: dpkg's PATH finds them). The system store is state: it lives in
# /var/lib, made by postinst and removed on purge, never in a file dpkg ships under /usr.
set(QV_PACKAGED_BINDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
set(QV_PACKAGED_LIBDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${QV_PRIVATE_LIBDIR})
set(QV_PACKAGED_DATADIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR})
set(QV_PACKAGED_STOREDIR /var/lib/qvsplitter)
set(QV_MAINTAINER_SCRIPTS)
foreach(script postinst prerm postrm)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/${script}.in
                   ${CMAKE_BINARY_DIR}/packaging/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND QV_MAINTAINER_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${QV_MAINTAINER_SCRIPTS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
