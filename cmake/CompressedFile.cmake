# tileslide_compressed_file(TARGET SOURCE OUTPUT): builds OUTPUT, SOURCE compressed with
# gzip as Debian compresses manual pages and changelogs (best compression, no name or time
# stamp in the header, so that the same source gives the same bytes), as part of `all`.
function(tileslide_compressed_file target source output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
