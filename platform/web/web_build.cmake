# The WebAssembly build (emcmake cmake ... -DVOMARIN_WEB_DEPS=DIR, as
# scripts/build-web.sh runs it): the engine and the headless and browser
# backends, no tools, tests or desktop. The system libraries come from DIR, where
# scripts/web/build-deps.sh compiled Debian's sources; fontconfig is answered
# from the native build's font catalog (platform/web/fontconfig).
set(VOMARIN_WEB ON)
set(VOMARIN_DESKTOP OFF CACHE BOOL "" FORCE)
set(VOMARIN_TESTS OFF CACHE BOOL "" FORCE)
set(VOMARIN_FUZZ OFF CACHE BOOL "" FORCE)
set(VOMARIN_WEB_DEPS "" CACHE PATH "folder holding include/ and lib/ of the WebAssembly libraries")
set(VOMARIN_WEB_TABLES "" CACHE PATH "folder holding the tables make_web_tables wrote")
if(NOT VOMARIN_WEB_DEPS OR NOT EXISTS ${VOMARIN_WEB_DEPS}/lib/libfreetype.a)
  message(FATAL_ERROR "VOMARIN_WEB_DEPS must name the folder scripts/web/build-deps.sh filled")
endif()
if(NOT VOMARIN_WEB_TABLES OR NOT EXISTS ${VOMARIN_WEB_TABLES}/fonts.catalog)
  message(FATAL_ERROR "VOMARIN_WEB_TABLES must name the folder make_web_tables filled")
endif()
# The browser's benchmarks (bench/web_benches.cmake), where build-deps.sh built
# Google Benchmark.
if(EXISTS ${VOMARIN_WEB_DEPS}/lib/libbenchmark.a)
  set(VOMARIN_BENCH ON CACHE BOOL "" FORCE)
else()
  set(VOMARIN_BENCH OFF CACHE BOOL "" FORCE)
endif()

# The names the native build knows them by, so the platform libraries link the same way.
function(vomarin_web_import name lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${VOMARIN_WEB_DEPS}/lib/${lib}
                                           INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
vomarin_web_import(vomarin_web_zlib libz.a ${VOMARIN_WEB_DEPS}/include)
vomarin_web_import(PkgConfig::PNG libpng.a ${VOMARIN_WEB_DEPS}/include)
# The native build's names for zlib and lz4 (the snapshot files' packing and CRC).
add_library(PkgConfig::ZLIB ALIAS vomarin_web_zlib)
vomarin_web_import(PkgConfig::LZ4 liblz4.a ${VOMARIN_WEB_DEPS}/include)
set_property(TARGET PkgConfig::PNG PROPERTY INTERFACE_LINK_LIBRARIES vomarin_web_zlib)
vomarin_web_import(PkgConfig::FREETYPE libfreetype.a ${VOMARIN_WEB_DEPS}/include/freetype2)
vomarin_web_import(PkgConfig::SNDFILE libsndfile.a ${VOMARIN_WEB_DEPS}/include)

add_library(vomarin_web_fontconfig STATIC ${VOMARIN_ROOT}/platform/web/fontconfig/fontconfig_catalog.cpp
                                          ${VOMARIN_ROOT}/platform/web/fontconfig/font_catalog_path_web.cpp
                                          ${VOMARIN_ROOT}/platform/shared/utf8_file_posix.cpp
                                          ${VOMARIN_ROOT}/platform/shared/font_face_file_posix.cpp)
target_include_directories(vomarin_web_fontconfig PUBLIC ${VOMARIN_ROOT}/platform/web/fontconfig/include
                                                  PRIVATE ${VOMARIN_ROOT})
target_link_libraries(vomarin_web_fontconfig PRIVATE PkgConfig::FREETYPE)
add_library(PkgConfig::FONTCONFIG ALIAS vomarin_web_fontconfig)

# WebAssembly's 128-bit vectors (every current browser runs them): the
# composition kernels written with the compiler's vector extensions and the
# loops written for the compiler to vectorise (the glyph blend, the row copies)
# become vector code instead of one byte at a time. Integer lanes only, so the
# pixels stay those of the other builds.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# The engine frees what it cannot allocate and goes on (std::bad_alloc is
# caught where a script asks for a large block), so exceptions stay on:
# WebAssembly's own, which cost nothing until one is thrown. The player page's
# build turns them off (VOMARIN_WEB_WASM_EH=OFF): Asyncify, which lets its frame
# loop give the browser turns, cannot rewrite code that has them.
option(VOMARIN_WEB_WASM_EH "WebAssembly exceptions (the runner's build); OFF for the player page" ON)
if(VOMARIN_WEB_WASM_EH)
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
endif()
