# The Windows program's resources, compiled into it by windres from an .rc
# written from the same table as the desktop's (resources/Aliases.cmake).
#
# Each resource is filed under a type named for its folder in the layer's
# store and its name there, in upper case as Windows keeps names:
# forms/TFRMMAIN is TFRMMAIN of type FORMS, fonts/KvarletSans-Bold.ttf is
# KVARLETSANS-BOLD.TTF of type FONTS, the recording SND_KOMENT of type
# "WAVE"; a decoded picture has its picture's name with ".PIXELS". All are
# language neutral, so that every user's language finds them. Beside them:
# the icon MAINICON (the desktop's icon, all its sizes), the application
# manifest (packaging/windows/kvarlet.manifest.in) and the version
# information the Explorer and the uninstall entry show.
#
# The pictures are decoded by a desktop build's decoder, as for the
# browser: -DKVARLET_PREDECODE=<desktop build>/resources/kv_predecode.
set(KVARLET_PREDECODE "" CACHE FILEPATH "kv_predecode of a desktop build")
set(KVARLET_PUBLISHER "The Kvarlet developers")

# kvarlet_windows_resources(<target>): an object library of that name (a
# static library would leave the unreferenced resources out of the link),
# and <target>.list beside its .rc: one line "TYPE NAME FILE" a resource,
# for the tests.
function(kvarlet_windows_resources target)
    if(NOT KVARLET_PREDECODE)
        message(FATAL_ERROR "the Windows build needs -DKVARLET_PREDECODE=<desktop build>/resources/kv_predecode")
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    include(${PROJECT_SOURCE_DIR}/resources/Aliases.cmake)
    set(kvarlet_resource_list "forms/Main.dfm=${KVARLET_MAIN_FORM_ALIAS}" ${KVARLET_RESOURCE_ALIASES}
        ${KVARLET_DESKTOP_RESOURCE_ALIASES} "${KVARLET_SOUND_FILE}=${KVARLET_SOUND_ALIAS}")
    set(source ${PROJECT_SOURCE_DIR}/resources)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(rc "LANGUAGE 0, 0\n")
    set(listing "")
    set(depends)
    set(icons)
    foreach(pair IN LISTS kvarlet_resource_list)
        string(REPLACE "=" ";" parts "${pair}")
        list(GET parts 0 file)
        list(GET parts 1 alias)
        if(alias MATCHES "^icons/")
            continue() # MAINICON below, of every size
        endif()
        string(TOUPPER "${alias}" alias)
        string(REPLACE "/" ";" alias "${alias}")
        list(GET alias 0 type)
        list(GET alias 1 name)
        set(entries "${name}=${source}/${file}")
        if(type STREQUAL "PICTURES" AND NOT file MATCHES "\\.wmf$")
            get_filename_component(base "${file}" NAME)
            set(pixels ${out}/${base}.pixels)
            add_custom_command(OUTPUT ${pixels}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
                COMMAND ${KVARLET_PREDECODE} picture ${source}/${file} ${pixels}
                DEPENDS ${source}/${file} VERBATIM)
            list(APPEND entries "${name}.PIXELS=${pixels}")
        endif()
        foreach(entry IN LISTS entries)
            string(REPLACE "=" ";" entry "${entry}")
            list(GET entry 0 name)
            list(GET entry 1 path)
            string(APPEND rc "${name} ${type} \"${path}\"\n")
            string(APPEND listing "${type} ${name} ${path}\n")
            list(APPEND depends ${path})
        endforeach()
    endforeach()

    file(GLOB pngs ${source}/icons/kvarlet-*.png)
    set(icon ${out}/MAINICON.ico)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make_icon.py ${icon} ${pngs}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make_icon.py ${pngs} VERBATIM)
    set(manifest ${out}/kvarlet.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kvarlet.manifest.in ${manifest} @ONLY)
    list(APPEND depends ${icon} ${manifest})
    string(REPLACE "." "," version "${PROJECT_VERSION}.0")
    # 24 is RT_MANIFEST, 1 the program's own manifest
    # (CREATEPROCESS_MANIFEST_RESOURCE_ID); 0x04b0 is Unicode.
    string(APPEND rc "MAINICON ICON \"${icon}\"\n"
        "1 24 \"${manifest}\"\n"
        "1 VERSIONINFO\n"
        "FILEVERSION ${version}\nPRODUCTVERSION ${version}\nFILEOS 0x40004\nFILETYPE 1\n"
        "BEGIN\n"
        "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"000004b0\"\n    BEGIN\n"
        "      VALUE \"CompanyName\", \"${KVARLET_PUBLISHER}\"\n"
        "      VALUE \"FileDescription\", \"Kvarlet\"\n"
        "      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"\n"
        "      VALUE \"InternalName\", \"kvarlet\"\n"
        "      VALUE \"OriginalFilename\", \"kvarlet.exe\"\n"
        "      VALUE \"ProductName\", \"Kvarlet\"\n"
        "      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
        "    END\n  END\n"
        "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x0000, 0x04b0\n  END\n"
        "END\n")
    string(APPEND listing "ICON MAINICON ${icon}\nMANIFEST 1 ${manifest}\n")
    file(CONFIGURE OUTPUT ${out}.rc CONTENT "${rc}" @ONLY)
    file(CONFIGURE OUTPUT ${out}.list CONTENT "${listing}" @ONLY)

    # The generated files as sources too, so that their commands run first.
    add_library(${target} OBJECT ${out}.rc ${depends})
    # windres reads these files; CMake does not look into an .rc for them.
    set_source_files_properties(${out}.rc PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
