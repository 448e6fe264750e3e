# Shared helpers for Frostmill's targets.

# Compiler warnings every target of ours builds with; warnings are errors.
function(frostmill_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
    # GCC 12 reports false overlaps in std::string concatenation at -O3 (GCC bug 105329).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# Every folder lists its sources by name. Sources that only the other platform's build compiles
# (the SDL window on the desktop, the page's host in the browser) are named with
# frostmill_other_platform_sources(file...) beside that platform's list, so that
# frostmill_check_sources_listed() can tell them from a file that no list names.
function(frostmill_other_platform_sources)
  foreach(file IN LISTS ARGN)
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY FROSTMILL_OTHER_PLATFORM_SOURCES "${path}")
  endforeach()
endfunction()

# Stops the configure when a .cpp file under one of the given folders (relative to the project) is
# compiled by no target and named by no frostmill_other_platform_sources(): a file added without
# adding it to its folder's list would otherwise go unbuilt, and a test in it unrun.
function(frostmill_check_sources_listed)
  get_property(listed GLOBAL PROPERTY FROSTMILL_OTHER_PLATFORM_SOURCES)
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      get_target_property(target_folder ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_folder}")
        list(APPEND listed "${path}")
      endforeach()
    endforeach()
  endwhile()
  set(unlisted "")
  foreach(root IN LISTS ARGN)
    file(GLOB_RECURSE found "${PROJECT_SOURCE_DIR}/${root}/*.cpp")
    foreach(path IN LISTS found)
      if(NOT path IN_LIST listed)
        file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${path}")
        list(APPEND unlisted "${name}")
      endif()
    endforeach()
  endforeach()
  if(unlisted)
    list(JOIN unlisted "\n  " lines)
    message(FATAL_ERROR "These sources belong to no target; add each to the list in its folder's "
                        "CMakeLists.txt:\n  ${lines}")
  endif()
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
