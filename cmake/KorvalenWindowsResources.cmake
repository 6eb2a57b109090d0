# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# korvalen_windows_resources(TARGET RC_TEMPLATE [MANIFEST MANIFEST_TEMPLATE]): a Windows
# program's icon, made from the icon's pictures, and its version information, from RC_TEMPLATE
# (configured with @KORVALEN_ICO@, the icon, and @KORVALEN_MANIFEST@, the configured manifest
# when one is given). The files are made in the calling folder's build folder, named after the
# target: TARGET.ico, TARGET.rc and TARGET.exe.manifest.
function(korvalen_windows_resources target template)
    cmake_parse_arguments(R "" "MANIFEST" "" ${ARGN})
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(art ${CMAKE_SOURCE_DIR}/resources/art/icons)
    set(pictures ${art}/korvalen-16.png ${CMAKE_SOURCE_DIR}/resources/icon.png
        ${art}/korvalen-48.png ${art}/korvalen-64.png ${art}/korvalen-128.png ${art}/korvalen-256.png)
    set(make_ico ${CMAKE_SOURCE_DIR}/packaging/windows/make-ico.py)
    set(KORVALEN_ICO ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
    add_custom_command(OUTPUT ${KORVALEN_ICO}
        COMMAND Python3::Interpreter ${make_ico} ${KORVALEN_ICO} ${pictures}
        DEPENDS ${make_ico} ${pictures}
        VERBATIM)
    set(depends ${KORVALEN_ICO})
    if(R_MANIFEST)
        set(KORVALEN_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.exe.manifest)
        configure_file(${R_MANIFEST} ${KORVALEN_MANIFEST} @ONLY)
        list(APPEND depends ${KORVALEN_MANIFEST})
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${template} ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc} ${KORVALEN_ICO})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
