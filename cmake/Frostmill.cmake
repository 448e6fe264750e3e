# Shared helpers for Frostmill's targets.

# Compiler warnings every target of ours builds with; warnings are errors.
function(frostmill_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
    # GCC 12 reports false overlaps in std::string concatenation at -O3 (GCC bug 105329).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order, so that
# modules can be added without touching a shared list. Folder names in FROSTMILL_SKIP are left out
# (handy while a module is being rewritten).
set(FROSTMILL_SKIP "" CACHE STRING "Module folder names to leave out of the build")
function(frostmill_add_subdirectories)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(child IN_LIST FROSTMILL_SKIP)
      continue()
    endif()
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A static library of one module: frostmill_module(NAME engine_core SOURCES ... LIBS ...).
function(frostmill_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${M_NAME} STATIC ${M_SOURCES})
  target_include_directories(${M_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  frostmill_warnings(${M_NAME})
endfunction()

# A GoogleTest program whose tests CTest sees one by one:
# frostmill_test(NAME test_core SOURCES ... LIBS ... [COST seconds]).
# COST is a rough run time for each of its tests: CTest starts the costliest tests first, so that
# a few long ones do not run alone at the end of a parallel run on a machine with few cores.
function(frostmill_test)
  cmake_parse_arguments(T "" "NAME;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  frostmill_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FROSTMILL_ASSETS=${PROJECT_SOURCE_DIR}/assets" COST ${T_COST})
endfunction()

# A Google Benchmark program: frostmill_bench(NAME bench_fluid SOURCES ... LIBS ...).
function(frostmill_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
  frostmill_warnings(${B_NAME})
endfunction()
