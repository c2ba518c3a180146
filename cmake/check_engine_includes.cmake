# Fails when a source of an engine library includes anything but the C++
# standard library, its own folders, the folders its library links (the table
# in engine_layers.cmake) and the platform interfaces: no SDL, FreeType,
# fontconfig, libsndfile, iconv, libpng, POSIX or other system header, no
# backend or implementation it does not link, and no floor it does not link
# (vm including gfx, say).
#   cmake -DROOT=<source tree> -DFOLDERS=vm,gfx,engine,... -P check_engine_includes.cmake
# Each name of FOLDERS is checked as the layer of that name.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR -DFOLDERS=a,b -P check_engine_includes.cmake")
endif()
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/engine_layers.cmake)

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution expected filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
  map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
  ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)
# The compiler's own vector intrinsics: part of the compiler, not of a system
# or library (the composition kernels pick AVX2 at run time; the WebAssembly
# build's glyph blend is written in its 128-bit vectors).
list(APPEND standard_headers immintrin.h wasm_simd128.h)
# Project headers an engine library may include besides its floor's folders:
# every interface directly in platform/, and the code-page conversions (their
# header is plain C++; iconv stays in their source).
set(allowed_project_headers platform/shared/codepage.h)

set(violations "")
foreach(layer ${FOLDERS})
  list(FIND VOMARIN_LAYERS ${layer} known)
  if(known LESS 0)
    message(FATAL_ERROR "${layer} is no engine library (engine_layers.cmake lists ${VOMARIN_LAYERS})")
  endif()
  vomarin_layer_folders(${layer} own)
  set(engine_prefixes "")
  set(sources "")
  foreach(folder ${own})
    list(APPEND engine_prefixes ${folder}/)
    file(GLOB_RECURSE found ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.def
         ${ROOT}/${folder}/*.inc)
    list(APPEND sources ${found})
  endforeach()
  foreach(used ${VOMARIN_USES_${layer}})
    if(used IN_LIST VOMARIN_LAYERS)
      vomarin_layer_folders(${used} folders)
      foreach(folder ${folders})
        list(APPEND engine_prefixes ${folder}/)
      endforeach()
    else()
      list(APPEND engine_prefixes ${used}/)
    endif()
  endforeach()
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown ${ROOT} ${source})
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header ${CMAKE_MATCH_1})
        list(FIND standard_headers ${header} at)
        if(at LESS 0)
          list(APPEND violations "${shown}: <${header}> is a system or library header")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        set(ok FALSE)
        foreach(prefix ${engine_prefixes})
          string(FIND "${header}" "${prefix}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        endforeach()
        if(header MATCHES "^platform/[^/]+\\.h$")
          set(ok TRUE)
        endif()
        list(FIND allowed_project_headers ${header} at)
        if(at GREATER_EQUAL 0)
          set(ok TRUE)
        endif()
        if(NOT ok)
          if(header MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST VOMARIN_FLOORS)
            list(APPEND violations "${shown}: \"${header}\" is of ${CMAKE_MATCH_1}, which ${layer} does not link")
          else()
            list(APPEND violations "${shown}: \"${header}\" is no engine header nor platform interface")
          endif()
        endif()
      else()
        list(APPEND violations "${shown}: an include by macro cannot be checked: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "engine libraries must use the platform interfaces only:\n  ${text}")
endif()
message(STATUS "engine includes: only the standard library, what each library links and platform interfaces")
