# After the libraries are installed, the installed regsvr registers them into the installation's
# own store. A staged install (DESTDIR, as for a package) registers nothing; the package does it
# when it is installed. The uninstall target removes what install_manifest.txt lists, after
# unregistering, then the store and the folders the install made that are left empty (their
# list is written before anything is installed: see RecordFolders.cmake.in).
set(QV_REGISTERED_LIBRARIES "$<TARGET_FILE_NAME:qv_media>;$<TARGET_FILE_NAME:Trellon>")

configure_file(${CMAKE_CURRENT_LIST_DIR}/RegisterInstalled.cmake.in
               ${CMAKE_BINARY_DIR}/cmake/RegisterInstalled.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/cmake/RegisterInstalled.cmake
     INPUT ${CMAKE_BINARY_DIR}/cmake/RegisterInstalled.cmake.in)
install(SCRIPT ${CMAKE_BINARY_DIR}/cmake/RegisterInstalled.cmake)

configure_file(${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake.in
               ${CMAKE_BINARY_DIR}/cmake/Uninstall.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/cmake/Uninstall.cmake
     INPUT ${CMAKE_BINARY_DIR}/cmake/Uninstall.cmake.in)
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/cmake/Uninstall.cmake
    COMMENT "Unregistering and removing the installed files"
    VERBATIM)
