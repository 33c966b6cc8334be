# Fails when FOLDER exists, listing what is in it: there the tests caught one of their own
# writing to the player's data folder.
if(EXISTS "${FOLDER}")
    file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*")
    list(JOIN found "\n  " listing)
    message(FATAL_ERROR "a test wrote to the player's data folder ${FOLDER}:\n  ${listing}")
endif()
