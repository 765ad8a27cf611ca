# tileslide_install_folders(FOLDER...) adds an install rule that makes each FOLDER that is
# missing, under DESTDIR, mode 0755 whatever the umask. A FOLDER is relative to the install
# prefix or absolute, as GNUInstallDirs gives it. It is the first rule to run when it is
# added before any other, and then refuses, before anything is written, a DESTDIR or prefix
# that holds a backslash.
function(tileslide_install_folders)
    set(folders)
    foreach(folder IN LISTS ARGN)
        string(APPEND folders " [[${folder}]]")
    endforeach()
    install(CODE "
        # CMake takes a backslash for a folder separator when it writes a file, but not in
        # the prefix it is given: the files would go elsewhere, each its own way.
        string(FIND \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" [[\\]] backslash)
        if(NOT backslash EQUAL -1)
            message(FATAL_ERROR \"DESTDIR or the install prefix holds a backslash: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        endif()
        set(tileslide_folders)
        foreach(folder IN ITEMS ${folders})
            if(NOT IS_ABSOLUTE \"\${folder}\")
                set(folder \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
            endif()
            list(APPEND tileslide_folders \"\$ENV{DESTDIR}\${folder}\")
        endforeach()
        # mkdir -p gives the folders it makes along the way the same mode.
        execute_process(COMMAND sh -c [[umask 022 && exec mkdir -p -- \"$@\"]] sh
            \${tileslide_folders} RESULT_VARIABLE made)
        if(NOT made EQUAL 0)
            message(FATAL_ERROR \"cannot make the install's folders: \${tileslide_folders}\")
        endif()
    ")
endfunction()
