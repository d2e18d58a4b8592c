# The date written into the manual's PDF, in seconds since 1970:
#   brimline_manual_epoch(<out-var> <source dir>)
# SOURCE_DATE_EPOCH from the environment when set; else the last commit's
# date when <source dir> is the top of its own git checkout; else the date of
# this edition of the manual, for sources without their git history (an
# unpacked archive, a copied tree, or a copy placed inside another
# repository, whose dates are not this project's). groff takes 0 as unset
# and writes the time of the build instead, so 0 is never the result.
set(BRIMLINE_MANUAL_FALLBACK_EPOCH 1796947200) # 2026-12-11 00:00 UTC

function(brimline_manual_epoch out source)
    set(epoch "")
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch $ENV{SOURCE_DATE_EPOCH})
    else()
        execute_process(COMMAND git rev-parse --show-toplevel
            WORKING_DIRECTORY ${source}
            OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(top AND EXISTS "${top}")
            file(REAL_PATH "${top}" top)
            file(REAL_PATH "${source}" here)
            if(top STREQUAL here)
                execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY ${source}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            endif()
        endif()
    endif()
    if(NOT epoch MATCHES "^[0-9]+$" OR epoch EQUAL 0)
        set(epoch ${BRIMLINE_MANUAL_FALLBACK_EPOCH})
    endif()
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()
