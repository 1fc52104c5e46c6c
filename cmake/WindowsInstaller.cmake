# The Windows installer (packaging/windows/kvarlet.wxs), made by wixl of
# msitools from a program of this build and the icon of its resources
# (cmake/WindowsResources.cmake).
find_program(KVARLET_WIXL wixl REQUIRED)

# kvarlet_windows_installer(<target> <program target> <.msi path>): a
# target, built by default, that packages the program as kvarlet.exe.
# wixl takes its sources only by names relative to the folder it runs in,
# so the package's files are gathered into a folder of their own first.
function(kvarlet_windows_installer target program msi)
    set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(wxs ${PROJECT_SOURCE_DIR}/packaging/windows/kvarlet.wxs)
    set(icon ${CMAKE_BINARY_DIR}/kvresources/MAINICON.ico)
    add_custom_command(OUTPUT ${msi}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${stage}/kvarlet.exe
        COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${stage}/kvarlet.ico
        COMMAND ${CMAKE_COMMAND} -E copy ${wxs} ${stage}/kvarlet.wxs
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${KVARLET_WIXL} -a x86 -o ${msi}
            -D Exe=kvarlet.exe -D Icon=kvarlet.ico -D Version=${PROJECT_VERSION}
            -D "Publisher=${KVARLET_PUBLISHER}" kvarlet.wxs
        DEPENDS ${program} ${wxs} ${icon}
        COMMENT "Packaging ${program} into ${msi}" VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${msi})
    # The icon is made for the resources.
    add_dependencies(${target} kvresources)
endfunction()
