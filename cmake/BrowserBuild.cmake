# The WebAssembly build (emcmake cmake): the logic, the core and the browser
# back end, linked into the page's program with the page's own files beside
# it in the build folder: index.html, spindles.css, spindles.js, spindles.wasm,
# the manifest, the icons and the service worker that keeps them all for
# offline visits; and spindles.html, the same page in one file.

# The program's end and the fatal path are exceptions that unwind through
# the ASYNCIFY waits.
add_compile_options(-fexceptions "SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/bit_cast.h")
add_link_options(-fexceptions)

add_subdirectory(numerics)
add_subdirectory(platform/core)
add_subdirectory(animation)
add_subdirectory(platform/browser)

add_executable(spindles_web app/browser_main.cpp)
target_link_libraries(spindles_web PRIVATE spindles_animation spindles_core spindles_browser)
set(web_dir ${PROJECT_SOURCE_DIR}/web)
target_link_options(spindles_web PRIVATE
  -sASYNCIFY
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sMALLOC=emmalloc
  -sINITIAL_MEMORY=16MB
  # The finished pictures are as large as the screen's.
  -sALLOW_MEMORY_GROWTH=1
  "SHELL:--pre-js ${web_dir}/spindles_page.js")
set_target_properties(spindles_web PROPERTIES
  OUTPUT_NAME spindles
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  LINK_DEPENDS ${web_dir}/spindles_page.js)

# The icons are the native build's (its spindles_web_icons target, which
# `make web` builds first): the same finished picture as the desktop's.
set(SPINDLES_WEB_ICONS "" CACHE PATH "The page's icons, as the native build made them")
file(GLOB web_icons "${SPINDLES_WEB_ICONS}/spindles-*.png")
if(NOT web_icons)
  message(FATAL_ERROR "No page icons in '${SPINDLES_WEB_ICONS}': build the native target "
          "spindles_web_icons and pass its folder as SPINDLES_WEB_ICONS (make web does).")
endif()
# The build steps that write the service worker and the one-file page.
find_program(SPINDLES_PYTHON python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)

set(page_dir ${PROJECT_BINARY_DIR})
set(page_files spindles.js spindles.wasm)
set(page_outputs "")
foreach(file index.html spindles.css spindles.webmanifest)
  add_custom_command(OUTPUT ${page_dir}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/${file} ${page_dir}/${file}
    DEPENDS ${web_dir}/${file})
  list(APPEND page_files ${file})
  list(APPEND page_outputs ${page_dir}/${file})
endforeach()
foreach(icon IN LISTS web_icons)
  get_filename_component(name ${icon} NAME)
  add_custom_command(OUTPUT ${page_dir}/icons/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${page_dir}/icons/${name}
    DEPENDS ${icon})
  list(APPEND page_files icons/${name})
  list(APPEND page_outputs ${page_dir}/icons/${name})
endforeach()
add_custom_command(OUTPUT ${page_dir}/service_worker.js
  COMMAND ${SPINDLES_PYTHON} ${web_dir}/offline_worker.py ${web_dir}/service_worker.js
          ${page_dir}/service_worker.js ${page_dir} ${page_files}
  DEPENDS spindles_web ${page_outputs} ${web_dir}/service_worker.js ${web_dir}/offline_worker.py
  COMMENT "Writing the service worker that keeps the page for offline visits")
add_custom_command(OUTPUT ${page_dir}/spindles.html
  COMMAND ${SPINDLES_PYTHON} ${web_dir}/one_file_page.py ${page_dir} ${page_dir}/spindles.html
  DEPENDS spindles_web ${page_outputs} ${web_dir}/one_file_page.py
  COMMENT "Writing the page in one file, spindles.html")
add_custom_target(spindles_page ALL
  DEPENDS ${page_outputs} ${page_dir}/service_worker.js ${page_dir}/spindles.html)
