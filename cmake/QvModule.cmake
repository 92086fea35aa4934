# qv_private_module(TARGET): a MODULE library of the suite, loaded with dlopen from the private
# library folder: only its marked entry points are seen, the static libraries linked in stay
# its own, every symbol is resolved at link time (a sanitizer's runtime comes with the program
# instead), and it is installed beside the media library.
function(qv_private_module target)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                          VISIBILITY_INLINES_HIDDEN ON INSTALL_RPATH "${QV_LIBRARY_RPATH}")
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION ${QV_PRIVATE_LIBDIR}
            PERMISSIONS ${QV_LIBRARY_PERMISSIONS})
endfunction()
