# The recomposition and text benchmarks compiled to WebAssembly: the same
# sources and Google Benchmark as the native programs, each a module of the
# browser's benchmark page (page/bench.html, run by build-web/bench-web).
vomarin_web_import(benchmark::benchmark libbenchmark.a ${VOMARIN_WEB_DEPS}/include)
set(VOMARIN_WEB_BENCHES compose compose_rows text)
add_custom_target(web_benches)
foreach(name ${VOMARIN_WEB_BENCHES})
  add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/bench_${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE vomarin_app vomarin_headless vomarin_toolkit
    vomarin_web_iconv benchmark::benchmark)
  set_target_properties(bench_${name} PROPERTIES SUFFIX .js
                                                 RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page/bench)
  target_link_options(bench_${name} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=createBench -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sTOTAL_STACK=8MB -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web,node "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']"
    "SHELL:--embed-file ${VOMARIN_WEB_TABLES}@/vomarin-web/tables"
    "SHELL:--embed-file ${VOMARIN_ROOT}/platform/shared/fonts/face_substitutes.txt@/vomarin-web/fonts/face_substitutes.txt")
  add_dependencies(web_benches bench_${name})
endforeach()
