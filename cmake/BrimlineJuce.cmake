# Helpers for targets that compile JUCE modules into themselves.

# Our warnings as errors for our own files of a JUCE target, leaving JUCE's
# module sources in the same target to JUCE's own settings.
function(brimline_juce_warnings)
    set(opts -Wall -Wextra -Wshadow=local -Wno-unused-parameter)
    if(BRIMLINE_WERROR)
        list(APPEND opts -Werror)
    endif()
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${opts}")
endfunction()

# A static library with JUCE modules compiled in keeps them private, so that
# the module sources are not compiled again into every user. Other programs
# link <target>_usage instead: the library plus the include folders and
# settings it was compiled with. (JUCE's own wrapper targets link the library
# itself; they bring their own settings.)
function(brimline_export_juce_usage target)
    add_library(${target}_usage INTERFACE)
    target_link_libraries(${target}_usage INTERFACE ${target})
    target_include_directories(${target}_usage SYSTEM INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_usage INTERFACE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()
