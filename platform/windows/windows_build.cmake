# The Windows build (scripts/build-windows.sh: MinGW-w64 with the toolchain file
# cmake/mingw-w64-x86_64.cmake and -DVOMARIN_WINDOWS_DEPS=DIR): the system
# libraries come from DIR, where scripts/windows/build-deps.sh cross-compiled
# Debian's sources, all static, so the programs need no DLL beside them.
set(VOMARIN_WINDOWS ON)
set(VOMARIN_BENCH OFF CACHE BOOL "" FORCE)
set(VOMARIN_FUZZ OFF CACHE BOOL "" FORCE)
set(VOMARIN_WINDOWS_DEPS "" CACHE PATH "folder holding include/ and lib/ of the Windows libraries")
if(NOT VOMARIN_WINDOWS_DEPS OR NOT EXISTS ${VOMARIN_WINDOWS_DEPS}/lib/libfreetype.a)
  message(FATAL_ERROR "VOMARIN_WINDOWS_DEPS must name the folder scripts/windows/build-deps.sh filled")
endif()
# Static C and C++ runtimes (and winpthreads): one folder of programs to copy.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
# GCC 12 reports std::variant's and std::optional's members as used
# uninitialised in MinGW's libstdc++ at -O2 (false positives the native build's
# sanitizers check for real).
add_compile_options(-Wno-maybe-uninitialized)

find_package(PkgConfig REQUIRED)
set(ENV{PKG_CONFIG_LIBDIR} ${VOMARIN_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

# platform/shared's files that speak POSIX; platform/windows has their counterparts.
set(VOMARIN_WINDOWS_POSIX_ONLY confined_files.cpp readable_file_posix.cpp executable_path_posix.cpp
    system_clock.cpp stop_signals.cpp temp_files_cleanup.cpp game_data_folder.cpp save_folder.cpp
    private_folder.cpp input_bytes.cpp output_file.cpp player_files.cpp settings_file.cpp
    debug_channels.cpp screenshot_folder.cpp sdl_instance.cpp standard_streams.cpp
    settings_system_import.cpp utf8_file_posix.cpp command_line_posix.cpp
    font_face_file_posix.cpp)

# fontconfig answered from the native build's font catalog, as in the web build.
add_library(vomarin_windows_fontconfig STATIC ${VOMARIN_ROOT}/platform/web/fontconfig/fontconfig_catalog.cpp
  ${VOMARIN_ROOT}/platform/windows/fontconfig/font_catalog_path_windows.cpp
  ${VOMARIN_ROOT}/platform/windows/wide_text.cpp ${VOMARIN_ROOT}/platform/windows/utf8_file_windows.cpp
  ${VOMARIN_ROOT}/platform/windows/font_face_file_windows.cpp)
target_include_directories(vomarin_windows_fontconfig PUBLIC ${VOMARIN_ROOT}/platform/web/fontconfig/include
                                                      PRIVATE ${VOMARIN_ROOT})
target_link_libraries(vomarin_windows_fontconfig PRIVATE PkgConfig::FREETYPE shell32 ole32)
add_library(PkgConfig::FONTCONFIG ALIAS vomarin_windows_fontconfig)
# What the C library's checked string functions call (_FORTIFY_SOURCE in the
# libraries' flags).
link_libraries(ssp)
