# Runs groff on the manual, in the folder that holds its picture:
#   cmake -DGROFF=<groff> -DEPOCH=<seconds> -DIN=<manual.ms> -DOUT=<file.pdf> -P BuildManual.cmake
# Any warning fails the build (a name cut by a full line, a missing picture),
# and the PDF is replaced only when groff succeeded.
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
# A4 whatever /etc/papersize says; no hyphenation, so that every control's
# name stays whole and can be searched for.
execute_process(
    COMMAND ${GROFF} -Tpdf -ms -t -ww -dpaper=a4 -P-pa4 -rHY=0 ${IN}
    OUTPUT_FILE "${OUT}.tmp"
    ERROR_VARIABLE errors
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT errors STREQUAL "")
    file(REMOVE "${OUT}.tmp")
    message(FATAL_ERROR "groff failed on ${IN} (${rc}):\n${errors}")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
