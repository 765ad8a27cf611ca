# Run by the install rules, at install time, once the prefix is known: writes the menu's
# desktop entry with the launcher's full path in its Exec key.

# tileslide_desktop_exec_value(VAR PROGRAM) sets VAR to the Exec value that runs PROGRAM
# with no arguments, written as the Desktop Entry spec asks, so that a desktop reads back
# PROGRAM whatever characters the install prefix holds.
function(tileslide_desktop_exec_value var program)
    # A percent sign starts a field code wherever it stands.
    string(REPLACE "%" "%%" argument "${program}")
    # A path with one of the spec's reserved characters is quoted, and within the quotes a
    # backslash, a double quote, a backtick and a dollar sign each take a backslash.
    if(argument MATCHES "[ \t\n\"'\\\\<>~|&;$*?#()`]")
        string(REPLACE "\\" "\\\\" argument "${argument}")
        foreach(special "\"" "`" "$")
            string(REPLACE "${special}" "\\${special}" argument "${argument}")
        endforeach()
        set(argument "\"${argument}\"")
    endif()
    # The whole value is a desktop-file string too, whose escapes a reader undoes first: each
    # backslash is doubled once more, and a line break or a tab has an escape of its own.
    string(REPLACE "\\" "\\\\" value "${argument}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    set(${var} "${value}" PARENT_SCOPE)
endfunction()

# tileslide_install_desktop_entry(TEMPLATE DATADIR BINDIR) writes TEMPLATE as
# DATADIR/applications/tileslide.desktop under DESTDIR, with @TILESLIDE_LAUNCHER@ standing
# for the Exec value that runs BINDIR/tileslide-xterm, and lists it in the install manifest.
# DATADIR and BINDIR are relative to the install prefix or absolute, as GNUInstallDirs takes
# them; the entry names the launcher as the installed system sees it, without DESTDIR.
function(tileslide_install_desktop_entry template datadir bindir)
    foreach(dir datadir bindir)
        if(NOT IS_ABSOLUTE "${${dir}}")
            set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
        endif()
    endforeach()
    tileslide_desktop_exec_value(TILESLIDE_LAUNCHER "${bindir}/tileslide-xterm")
    set(entry "${datadir}/applications/tileslide.desktop")
    message(STATUS "Installing: $ENV{DESTDIR}${entry}")
    configure_file("${template}" "$ENV{DESTDIR}${entry}" @ONLY)
    # configure_file gives the entry the template's mode, which a checkout made under a strict
    # umask leaves readable by its owner alone; a desktop reads it as any user.
    execute_process(COMMAND chmod 0644 -- "$ENV{DESTDIR}${entry}" RESULT_VARIABLE readable)
    if(NOT readable EQUAL 0)
        message(FATAL_ERROR "cannot make ${entry} readable by everyone")
    endif()
    # The manifest lists every file as the installed system sees it, without DESTDIR.
    set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${entry}" PARENT_SCOPE)
endfunction()
