# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# What every compiled target of the project is built with, given to each target rather than to
# the directory, so that a target brought in from outside (an imported library) is left alone.

# korvalen_warnings: the warnings the code is kept free of, and with KORVALEN_WERROR on, the
# build stopping at the first of them.
add_library(korvalen_warnings INTERFACE)
if(MSVC)
    target_compile_options(korvalen_warnings INTERFACE /W4 $<$<BOOL:${KORVALEN_WERROR}>:/WX>)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(korvalen_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
        $<$<BOOL:${KORVALEN_WERROR}>:-Werror>)
endif()

# korvalen_use_build_rules(DIR): every library, module and program defined in DIR and below links
# korvalen_warnings and is built as standard C++20 without compiler extensions. Called once, after
# the folders are added, so that a target added later gets the same rules without a line of its own.
function(korvalen_use_build_rules dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            target_link_libraries(${target} PRIVATE korvalen_warnings)
            set_target_properties(${target} PROPERTIES
                CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        korvalen_use_build_rules(${folder})
    endforeach()
endfunction()
