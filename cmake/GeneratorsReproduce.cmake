# Runs the asset generators of tools/ into OUT and checks that every file they write is the one
# committed under resources/, byte for byte: a generator changed without its output, or output
# edited by hand, fails here. -DPYTHON=... -DSOURCE=<repo> -DOUT=<scratch folder>
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/resources/Audio)
foreach(step "tools/models/generate_models.py;${OUT}/resources"
             "tools/audio/generate_sounds.py;${OUT}/resources/Audio")
    list(GET step 0 script)
    list(GET step 1 into)
    execute_process(COMMAND ${PYTHON} ${SOURCE}/${script} ${into}
        RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${script} failed: ${err}")
    endif()
endforeach()
file(GLOB_RECURSE made RELATIVE ${OUT}/resources ${OUT}/resources/*)
set(differ "")
foreach(f ${made})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/resources/${f}
        ${SOURCE}/resources/${f} RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
        list(APPEND differ ${f})
    endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
list(LENGTH made count)
if(count EQUAL 0)
    message(FATAL_ERROR "the generators wrote nothing")
endif()
if(differ)
    message(FATAL_ERROR "not what the generators write: ${differ}")
endif()
message(STATUS "${count} generated files match resources/")
