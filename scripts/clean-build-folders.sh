#!/usr/bin/env bash
# make clean: empties each build folder given, once no make builds in any of them, and holds
# their locks until it is done, since one folder may lie in another (build/package).
#
#   clean-build-folders.sh FOLDER...
#
# check-build-folders.sh says what each folder is. One that make marked as this checkout's
# is emptied, whatever is in it; one that make configured before it marked its folders (a
# CMake cache that names this checkout, and no mark) is cleaned as CMake cleans a build: its
# build's outputs and CMake's own files go, and nothing else. Any other folder is left alone
# with one line saying why, and the others are still emptied. A folder that no build folder
# may be is refused in the same way, and then the status is 1.
#
# Each folder keeps its lock, which a make waiting for it holds open: a lock made anew would
# let a third make build beside that one. It keeps its mark too, and the records that make
# install kept in the build folder before it kept them with the installed files, which the
# next make install or uninstall takes over.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
here=$(dirname "$0")
source "$here/lib/locks.sh"
kept=(! -name .lock ! -name .tileslide-build-folder ! -path './install-records/*')

# cleanAsCMake FOLDER: what the build in FOLDER made and CMake's own files, in the folder and
# in each of its folders where CMake keeps a CMakeFiles.
cleanAsCMake() {
    local folder=$1 file
    if [[ -f $folder/build.ninja || -f $folder/Makefile ]]; then
        cmake --build "$folder" --target clean >/dev/null ||
            echo "make clean: the build in '$folder' could not clean itself; CMake's own files go still"
    fi
    (
        cd "$folder"
        rm -rf -- CMakeCache.txt .ninja_deps .ninja_log build.ninja install_manifest.txt \
            CPackConfig.cmake CPackSourceConfig.cmake DartConfiguration.tcl compile_commands.json \
            Testing/Temporary _CPack_Packages
        find . -depth -type d -name CMakeFiles -print0 | while IFS= read -r -d '' file; do
            file=${file%/CMakeFiles}
            rm -rf -- "$file/CMakeFiles" "$file/cmake_install.cmake" "$file/CTestTestfile.cmake"
            # CMake's Makefile begins by saying that CMake wrote it; a person's does not.
            if [[ -f $file/Makefile ]] && head -n 1 -- "$file/Makefile" | grep -q '^# CMAKE generated file'; then
                rm -f -- "$file/Makefile"
            fi
            if [[ $file != . ]]; then
                rmdir --ignore-fail-on-non-empty -- "$file"
            fi
        done
    )
}

refused=0
folders=()
kinds=()
for folder in "$@"; do
    [[ -d $folder ]] || continue
    kind=$("$here/check-build-folders.sh" --kind "$folder")
    case $kind in
    refused*)
        echo "make clean: refused: '$folder' ${kind#* }, which no build folder may be"
        refused=1
        ;;
    foreign*) echo "make clean: left alone: '$folder' ${kind#* }" ;;
    marked | configured)
        # Its lock said why it was refused, should it be replaced since it was judged.
        if ! holdLock "$folder/.lock" "waiting for another build in $folder"; then
            refused=1
            continue
        fi
        folders+=("$folder")
        kinds+=("$kind")
        ;;
    esac
done
for i in "${!folders[@]}"; do
    folder=${folders[i]}
    # A folder that lay in one emptied before may be gone.
    [[ -d $folder ]] || continue
    if [[ ${kinds[i]} == configured ]]; then
        cleanAsCMake "$folder"
    else
        # Paths from the folder itself, which may hold what find takes for a pattern.
        (cd "$folder" && find . -mindepth 1 ! -type d "${kept[@]}" -delete &&
            find . -mindepth 1 -depth -type d -empty -delete)
    fi
done
exit "$refused"
