# Our own code compiles with warnings on; JUCE's headers come in as system
# headers so that their warnings stay theirs.
function(brimline_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wno-unused-parameter)
    if(BRIMLINE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
