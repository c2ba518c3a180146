# Writes OUT, the header that gives every program its version line: the
# project's VERSION and, when built from a git checkout, the commit (with
# "-modified" when the tree has changes). Rewritten only when it changes, so a
# build without a new commit recompiles nothing.
set(commit "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} rev-parse --short=12 HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(commit "")
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} diff-index --quiet HEAD --
      RESULT_VARIABLE modified ERROR_QUIET)
    if(modified)
      set(commit "${commit}-modified")
    endif()
  endif()
endif()
set(text "// Written by cmake/write_version.cmake.\n#define VOMARIN_VERSION \"${VERSION}\"\n#define VOMARIN_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
