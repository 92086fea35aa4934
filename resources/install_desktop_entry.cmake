# Install-time step: writes a desktop entry whose Exec names the program where this install puts
# it, so the entry works for any --prefix. Honours DESTDIR (staging, packaging): the file goes
# under $ENV{DESTDIR}, the path inside it does not.
# In: QV_TEMPLATE, QV_APP_ID, QV_PROGRAM, QV_BINDIR, QV_DATADIR (relative to the prefix or absolute).

function(qv_install_folder relative out)
    if(IS_ABSOLUTE "${relative}")
        set(${out} "${relative}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
    endif()
endfunction()

# The program path as an Exec argument: quoted, with the quoted-string escapes, when it holds
# a reserved character; the desktop file's own string escape then doubles each backslash.
function(qv_exec_argument path out)
    if(path MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" path "${path}")
        set(path "\"${path}\"")
        string(REPLACE "\\" "\\\\" path "${path}")
    endif()
    string(REPLACE "%" "%%" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

qv_install_folder("${QV_BINDIR}" bindir)
qv_install_folder("${QV_DATADIR}" datadir)
qv_exec_argument("${bindir}/${QV_PROGRAM}" QV_EXEC)
set(entry "$ENV{DESTDIR}${datadir}/applications/${QV_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${QV_TEMPLATE}" "${entry}" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
