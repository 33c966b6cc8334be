# Links the gunsight target for the page and lays the site out in the build folder's site/.
set(gs_font "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
if(NOT EXISTS ${gs_font})
    message(FATAL_ERROR "${gs_font} is missing: scripts/deps installs fonts-wqy-microhei")
endif()
set(gs_site ${PROJECT_BINARY_DIR}/site)
# SDL_mixer starts the browser's audio on the first touch or key with emscripten's
# autoResumeAudioContext. Names that begin with $ go through a file: on the command line the
# shell and ninja would each take a turn at them.
file(WRITE ${PROJECT_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")
set_target_properties(gunsight PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${gs_site})
target_link_options(gunsight PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/web-library-funcs.json
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall
    -sEXIT_RUNTIME=0
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/resources@/resources"
    "SHELL:--preload-file ${gs_font}@${gs_font}")
# A change of the resources repacks the data file.
file(GLOB_RECURSE gs_resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
set_property(TARGET gunsight APPEND PROPERTY LINK_DEPENDS ${gs_resources})

# The page, its manifest, service worker and icons, beside the program.
set(gs_page_files index.html manifest.webmanifest sw.js)
foreach(f ${gs_page_files})
    configure_file(${PROJECT_SOURCE_DIR}/web/${f} ${gs_site}/${f} COPYONLY)
endforeach()
foreach(size 64 128 256)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/${size}x${size}/apps/gunsight.png
        ${gs_site}/icons/${size}.png COPYONLY)
endforeach()
