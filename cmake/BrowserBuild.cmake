# The WebAssembly build (emcmake cmake): the logic, the core and the browser
# back end, linked into the page's program with the page's own files beside
# it in the build folder: index.html, spindles.css, spindles.js, spindles.wasm.

# The program's end and the fatal path are exceptions that unwind through
# the ASYNCIFY waits.
add_compile_options(-fexceptions "SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/bit_cast.h")
add_link_options(-fexceptions)

add_subdirectory(numerics)
add_subdirectory(platform/core)
add_subdirectory(animation)
add_subdirectory(platform/browser)
spindles_check_includes(${PROJECT_SOURCE_DIR}/app app)

add_executable(spindles_web app/browser_main.cpp)
target_link_libraries(spindles_web PRIVATE spindles_animation spindles_core spindles_browser)
set(web_dir ${PROJECT_SOURCE_DIR}/web)
target_link_options(spindles_web PRIVATE
  -sASYNCIFY
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sMALLOC=emmalloc
  -sINITIAL_MEMORY=16MB
  "SHELL:--pre-js ${web_dir}/spindles_page.js")
set_target_properties(spindles_web PROPERTIES
  OUTPUT_NAME spindles
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  LINK_DEPENDS ${web_dir}/spindles_page.js)
foreach(file index.html spindles.css)
  add_custom_command(TARGET spindles_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_dir}/${file} ${PROJECT_BINARY_DIR}/${file})
endforeach()
