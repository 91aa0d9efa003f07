# Shared compile settings and helpers for every target of the project.

function(tindra_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TINDRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TINDRA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TINDRA_BUILD_FUZZ)
    # Coverage instrumentation for libFuzzer in every library the fuzz targets link; undefined
    # behaviour halts the run like a crash, so that the input is kept and the run fails.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-sanitize-recover=undefined)
  endif()
endfunction()

# tindra_library(<name> [SOURCES <files...>] [DEPS <libraries...>] [EXTERNAL <targets...>])
# A static library tindra_<name> of src/<name>. Without SOURCES it takes every .cpp under its folder,
# subfolders included. DEPS names the project's libraries it stands on (short names: core, model...),
# EXTERNAL the imported targets of other packages. Headers are included as "<library>/<file>.h" from
# the src root; the layering test checks that a library includes only itself and what it links.
function(tindra_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;EXTERNAL" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  set(target tindra_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  set(closure ${name})
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET tindra_${dep})
      message(FATAL_ERROR "library ${name} stands on ${dep}, which is not built before it")
    endif()
    target_link_libraries(${target} PUBLIC tindra_${dep})
    get_property(dep_closure GLOBAL PROPERTY TINDRA_CLOSURE_${dep})
    list(APPEND closure ${dep_closure})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  target_link_libraries(${target} PUBLIC ${ARG_EXTERNAL})
  tindra_target_settings(${target})
  if(TINDRA_SANITIZE)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY TINDRA_BUILT_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY TINDRA_CLOSURE_${name} ${closure})
endfunction()

# The project's libraries of this build, each with every library it may include (itself and what
# it links, directly or not), one line each: "name: lib lib ...". Read by the layering test.
function(tindra_write_layers file)
  get_property(built GLOBAL PROPERTY TINDRA_BUILT_LIBRARIES)
  set(text "")
  foreach(lib IN LISTS built)
    get_property(closure GLOBAL PROPERTY TINDRA_CLOSURE_${lib})
    list(JOIN closure " " joined)
    string(APPEND text "${lib}: ${joined}\n")
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()

# tindra_test_program(<name> SOURCES <files...> DEPS <targets...> [ENV <NAME=value>...])
# One GoogleTest program registered with CTest. Every test runs with TZ=UTC0 and LC_ALL=C unless ENV
# sets them otherwise; ENV adds variables for the whole program.
function(tindra_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  set(root "${PROJECT_SOURCE_DIR}/tests")
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${root}" "${root}/support")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TINDRA_TEST_DATA="${root}/data"
    TINDRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TINDRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  tindra_target_settings(${name})
  set(env TZ=UTC0 LC_ALL=C)
  foreach(kv IN LISTS ARG_ENV)
    string(REGEX REPLACE "=.*" "" key "${kv}")
    list(FILTER env EXCLUDE REGEX "^${key}=")
    list(APPEND env "${kv}")
  endforeach()
  # gtest_discover_tests keeps only the first entry of a list-valued property, so the environment
  # is given to the discovered tests by a script that ctest runs after the discovery.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${script}" "foreach(test IN LISTS ${name}_TESTS)\n"
                         "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${env}\")\n"
                         "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# tindra_test_suite(<folder> DEPS <targets...> [ENV <NAME=value>...])
# The program tests_<folder> from every .cpp of tests/<folder> (nothing when there is none).
function(tindra_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(sources)
    tindra_test_program(tests_${folder} SOURCES ${sources} DEPS ${ARG_DEPS} ENV ${ARG_ENV})
  endif()
endfunction()

# Every engine library of this build (all but the Qt front end), for programs that may use any of them.
function(tindra_existing_libraries out)
  get_property(built GLOBAL PROPERTY TINDRA_BUILT_LIBRARIES)
  set(libs "")
  foreach(lib IN LISTS built)
    if(NOT lib STREQUAL "app")
      list(APPEND libs tindra_${lib})
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()
