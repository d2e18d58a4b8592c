# Writes a C++ source that holds a file's bytes, for resources stored inside
# the plug-in. Run as a script:
#   cmake -DIN=<file> -DOUT=<source.cpp> -DSYMBOL=<name> -P EmbedFile.cmake
# The source defines `const unsigned char <name>[]` and `const int <name>Size`.
foreach(var IN ITEMS IN OUT SYMBOL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "EmbedFile.cmake needs -D${var}=...")
    endif()
endforeach()
if(NOT EXISTS "${IN}")
    message(FATAL_ERROR "EmbedFile.cmake: ${IN} does not exist")
endif()

file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes to a line (CMake's expressions have no counted repeats).
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${IN}" NAME)

file(WRITE "${OUT}.tmp"
"// ${name}, written by cmake/EmbedFile.cmake at build time: do not edit.
extern const unsigned char ${SYMBOL}[];
extern const int ${SYMBOL}Size;
const unsigned char ${SYMBOL}[] = {
    ${bytes}0x00};
const int ${SYMBOL}Size = ${size};
")
# Touch the source only when the bytes changed, so that the plug-in is not
# compiled again for nothing.
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
