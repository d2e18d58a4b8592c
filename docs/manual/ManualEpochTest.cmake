# The manual's date where the sources have no git history of their own:
#   cmake -DPROJECT_SOURCE=<checkout> -DSCRATCH=<empty folder to use> -P ManualEpochTest.cmake
# Never 0 (groff would write the time of the build), and never the date of
# a repository the sources were merely copied into.
cmake_minimum_required(VERSION 3.19)
include(${CMAKE_CURRENT_LIST_DIR}/ManualEpoch.cmake)

function(expect what got want)
    if(NOT got STREQUAL want)
        message(FATAL_ERROR "${what}: got '${got}', want '${want}'")
    endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/copy")
set(fixed ${BRIMLINE_MANUAL_FALLBACK_EPOCH})
unset(ENV{SOURCE_DATE_EPOCH})

# A copy inside a repository that is not its own (the build tree lies inside
# a checkout).
brimline_manual_epoch(e "${SCRATCH}/copy")
expect("copy inside another repository" "${e}" "${fixed}")

# A copy outside any repository.
set(ENV{GIT_CEILING_DIRECTORIES} "${SCRATCH}")
brimline_manual_epoch(e "${SCRATCH}/copy")
expect("copy without git history" "${e}" "${fixed}")
unset(ENV{GIT_CEILING_DIRECTORIES})

# The environment decides when it says, except for 0.
set(ENV{SOURCE_DATE_EPOCH} 1234567890)
brimline_manual_epoch(e "${SCRATCH}/copy")
expect("SOURCE_DATE_EPOCH" "${e}" 1234567890)
set(ENV{SOURCE_DATE_EPOCH} 0)
brimline_manual_epoch(e "${SCRATCH}/copy")
expect("SOURCE_DATE_EPOCH of 0" "${e}" "${fixed}")
unset(ENV{SOURCE_DATE_EPOCH})

# The project's own sources: a real date, whether from git or not.
brimline_manual_epoch(e "${PROJECT_SOURCE}")
if(NOT e MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "the project's sources give '${e}'")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
