# The browser build (emscripten), included right after project() through
# CMAKE_PROJECT_INCLUDE by scripts/web:
#   convoy.html/.js/.wasm/.data  the game in a page (WebGL2, touch, sound,
#                                saves kept in the browser's IndexedDB)
#   convoy.webmanifest, convoy-sw.js, icons/
#                                the page as an app to install, its files
#                                kept for offline play
#   convoy-headless.js           the headless runner for Node, on the real
#                                file system (scenario scripts)
# The libraries come from the folders in CMAKE_FIND_ROOT_PATH (scripts/web
# builds them from Debian's source packages).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/web/browser.cmake is for emscripten builds (scripts/web)")
endif()

set(CONVOY_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CONVOY_WEB_PYTHON "/usr/bin/python3" CACHE FILEPATH "the Python with Pillow that draws the web app's icons")
set(CONVOY_WEB_FONTS_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "where DejaVuSans.ttf is, packed into the page")

# Exceptions are part of the game's error handling. The coroutines come from
# <experimental/coroutine> (see include/coroutine), which clang 14 flags.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# <coroutine> and floating-point from_chars for emscripten's libc++, and the
# OpenGL core profile's declarations (the Khronos header of the host's
# libgl-dev: types and constants only, the entry points come from WebGL2).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web-include/GL)
if(EXISTS /usr/include/GL/glcorearb.h)
  configure_file(/usr/include/GL/glcorearb.h ${CMAKE_BINARY_DIR}/web-include/GL/glcorearb.h COPYONLY)
endif()
include_directories(BEFORE SYSTEM ${CONVOY_WEB_DIR}/include ${CMAKE_BINARY_DIR}/web-include)

# Bullet's libraries are linked by name.
foreach(prefix ${CMAKE_FIND_ROOT_PATH})
  if(EXISTS ${prefix}/lib)
    link_directories(${prefix}/lib)
  endif()
endforeach()

# The window needs no OpenGL library: WebGL2 comes with the page.
add_library(OpenGL::GL INTERFACE IMPORTED)
set(OPENGL_FOUND TRUE)
set(OpenGL_FOUND TRUE)

function(convoy_web_targets)
  set(common -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864)
  if(TARGET convoy)
    target_link_libraries(convoy PRIVATE convoy_browser)
    set_target_properties(convoy PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_link_options(convoy PRIVATE
      ${common}
      -sENVIRONMENT=web -sMINIFY_HTML=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
      -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,stringToUTF8,lengthBytesUTF8] -lidbfs.js
      --js-library ${CMAKE_SOURCE_DIR}/src/platform/browser/library.js
      --shell-file ${CMAKE_SOURCE_DIR}/src/platform/browser/shell.html
      --pre-js ${CMAKE_SOURCE_DIR}/src/platform/browser/page.js
      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
      "SHELL:--preload-file ${CONVOY_WEB_FONTS_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
      "SHELL:--preload-file ${CONVOY_WEB_FONTS_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
    set_property(TARGET convoy APPEND PROPERTY LINK_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/platform/browser/shell.html ${CMAKE_SOURCE_DIR}/src/platform/browser/page.js
      ${CMAKE_SOURCE_DIR}/src/platform/browser/library.js)
    # The page is rebuilt when an asset changes.
    file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
    set_property(TARGET convoy APPEND PROPERTY LINK_DEPENDS ${assets})

    # What makes the page an installable app: the icons, the manifest and
    # the service worker that keeps the files above for offline play
    # (scripts/lib/web_app.py).
    set(app_outputs ${CMAKE_BINARY_DIR}/convoy-sw.js ${CMAKE_BINARY_DIR}/convoy.webmanifest)
    add_custom_command(OUTPUT ${app_outputs}
      COMMAND ${CONVOY_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/lib/web_app.py ${CMAKE_BINARY_DIR}
      DEPENDS convoy ${CMAKE_SOURCE_DIR}/scripts/lib/web_app.py ${CMAKE_SOURCE_DIR}/tools/make_icons.py
        ${CMAKE_SOURCE_DIR}/src/platform/browser/service_worker.js
      COMMENT "Writing the web app's manifest, icons and service worker"
      VERBATIM)
    add_custom_target(convoy_web_app ALL DEPENDS ${app_outputs})
  endif()

  # The headless runner for Node: the real file system (scripts, scenes and
  # saves where the desktop game finds them), its environment, no window.
  add_executable(convoy_headless ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/windowless.cpp)
  target_link_libraries(convoy_headless PRIVATE convoy_app_support convoy_runner convoy_game convoy_warnings)
  set_target_properties(convoy_headless PROPERTIES OUTPUT_NAME convoy-headless SUFFIX ".js")
  target_link_options(convoy_headless PRIVATE
    ${common} -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1
    --pre-js ${CMAKE_SOURCE_DIR}/src/platform/browser/node.js)
  set_property(TARGET convoy_headless APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/browser/node.js)

  # Unit tests that also run under Node (the digest and the ad manager's
  # CreateMD5 among them), from the same sources as the desktop's, on
  # GoogleTest built for the browser: convoy-unit-<module>.js.
  find_path(CONVOY_WEB_GTEST_INCLUDE gtest/gtest.h)
  if(CONVOY_WEB_GTEST_INCLUDE)
    file(GLOB services_tests ${CMAKE_SOURCE_DIR}/tests/unit/services/*_test.cpp)
    set(text_tests ${CMAKE_SOURCE_DIR}/tests/unit/text/md5_test.cpp ${CMAKE_SOURCE_DIR}/tests/unit/text/xml_test.cpp)
    foreach(module text services)
      add_executable(convoy_web_unit_${module} ${${module}_tests})
      target_include_directories(convoy_web_unit_${module} PRIVATE
        ${CONVOY_WEB_GTEST_INCLUDE} ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
      target_link_libraries(convoy_web_unit_${module} PRIVATE convoy_${module} gmock gtest_main gtest convoy_warnings)
      set_target_properties(convoy_web_unit_${module} PROPERTIES OUTPUT_NAME convoy-unit-${module} SUFFIX ".js")
      target_link_options(convoy_web_unit_${module} PRIVATE
        ${common} -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL convoy_web_targets)
