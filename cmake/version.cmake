# Writes the game's version text into OUTPUT (a C++ source file) from
# VERSION and, when SOURCE_DIR is a git checkout, its revision. Run as a
# script (cmake -P) on every build; the file is rewritten only when the text
# changes, so an unchanged revision rebuilds nothing.
#
#   cmake -DVERSION=1.2.3 -DSOURCE_DIR=... -DOUTPUT=.../version_text.cpp -P version.cmake

set(revision "")
find_program(CONVOY_GIT git)
if(CONVOY_GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${CONVOY_GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(revision "")
  else()
    execute_process(COMMAND "${CONVOY_GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND NOT changes STREQUAL "")
      string(APPEND revision "-modified")
    endif()
  endif()
endif()

set(text "${VERSION}")
if(revision)
  string(APPEND text " (git ${revision})")
endif()
set(content "// Made by cmake/version.cmake at build time; do not edit.\n#include \"version.h\"\n\nconst char* const kConvoyVersion = \"${VERSION}\";\nconst char* const kConvoyVersionText = \"${text}\";\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
