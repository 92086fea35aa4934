# The manual pages (one for each program) and the package's documents: the copyright file and
# the changelog. Compressed as Debian wants them, without a time stamp in the gzip header.
set(QV_MANUAL_PAGES QvSplitter Hedrix QvBatch regsvr)
set(QV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qvsplitter)

# The changelog's newest entry must be this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog qv_changelog_top LIMIT_COUNT 1)
if(NOT qv_changelog_top MATCHES "^qvsplitter \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not start with version ${PROJECT_VERSION}: "
                        "${qv_changelog_top}")
endif()

set(qv_compressed)
foreach(page ${QV_MANUAL_PAGES})
    set(QV_VERSION ${PROJECT_VERSION})
    configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${page}.1
                   ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
        COMMAND gzip -9n -f -k ${page}.1
        DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man VERBATIM)
    list(APPEND qv_compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(qv_documents ALL DEPENDS ${qv_compressed} ${CMAKE_BINARY_DIR}/doc/changelog.gz)

set(qv_document_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${qv_compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        PERMISSIONS ${qv_document_permissions})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${QV_DOC_DIR} PERMISSIONS ${qv_document_permissions})
