# Our own code compiles with warnings on; JUCE's headers come in as system
# headers so that their warnings stay theirs. Clang (the fuzzing tree) has no
# -Wshadow=local.
function(brimline_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
        $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
    if(BRIMLINE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
