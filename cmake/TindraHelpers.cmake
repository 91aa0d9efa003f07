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
    # Coverage instrumentation for libFuzzer in every library the fuzz targets link.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endif()
endfunction()

# tindra_library(<name> DEPS <targets...>): a static library from every .cpp of the current folder.
function(tindra_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tindra_target_settings(${name})
  if(TINDRA_SANITIZE)
    target_link_options(${name} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# tindra_test_suite(<folder> DEPS <targets...>): one GoogleTest program from every .cpp of tests/<folder>.
function(tindra_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(name tests_${folder})
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/support")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TINDRA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TINDRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tindra_target_settings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "TZ=UTC0;LC_ALL=C")
endfunction()

# The project's libraries that exist in this build, for programs that may use any of them.
function(tindra_existing_libraries out)
  set(libs tindra_platform)
  foreach(lib core model bundle editor)
    if(TARGET tindra_${lib})
      list(APPEND libs tindra_${lib})
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()
