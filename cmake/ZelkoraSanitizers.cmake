# Instrumented builds: sanitizers for every target of the project, and the
# options of the fuzz targets in fuzz/. Flags go on each target (PRIVATE),
# never into the global flags, through zelkora_target_defaults().

# e.g. "address,undefined" (clang or GCC); empty for an ordinary build.
set(ZELKORA_SANITIZE "" CACHE STRING "Sanitizers for every target, as -fsanitize= takes them")
option(ZELKORA_BUILD_FUZZERS "Build the fuzz targets in fuzz/ (a corpus replay test with any compiler)" OFF)
# libfuzzer: clang's libFuzzer with ASan and UBSan; replay: a small main that
# runs the files it is given, for any compiler.
set(ZELKORA_FUZZ_ENGINE "replay" CACHE STRING "How fuzz targets are driven: replay or libfuzzer")
set_property(CACHE ZELKORA_FUZZ_ENGINE PROPERTY STRINGS replay libfuzzer)

if(ZELKORA_BUILD_FUZZERS AND ZELKORA_FUZZ_ENGINE STREQUAL "libfuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZELKORA_FUZZ_ENGINE=libfuzzer needs clang; use replay with ${CMAKE_CXX_COMPILER_ID}")
  endif()
  # The code under test gets coverage feedback and the same sanitizers as the
  # fuzz targets; only the targets themselves link libFuzzer's main.
  string(REPLACE "," ";" _zelkora_sanitizers "fuzzer-no-link,address,undefined,${ZELKORA_SANITIZE}")
  list(REMOVE_ITEM _zelkora_sanitizers "")
  list(REMOVE_DUPLICATES _zelkora_sanitizers)
  list(JOIN _zelkora_sanitizers "," _zelkora_sanitizers)
else()
  set(_zelkora_sanitizers "${ZELKORA_SANITIZE}")
endif()

# True when the project's code needs a runtime that only the final executable
# brings, so a shared library cannot be linked with no undefined symbols: a
# sanitizer asked for here, or in the global flags, as a fuzzing service
# configures (CXXFLAGS=-fsanitize=address,undefined,fuzzer-no-link), which
# covers -fsanitize-coverage= too.
# Coverage (gcov's counters, for .ci/jobs/55-coverage.sh's report) is
# instrumented too: every target, the shared libraries among them, links
# libgcov.
option(ZELKORA_COVERAGE "Compile every target for a coverage report (GCC's --coverage)" OFF)
set(ZELKORA_INSTRUMENTED OFF)
if(_zelkora_sanitizers OR ZELKORA_COVERAGE)
  set(ZELKORA_INSTRUMENTED ON)
endif()
set(_zelkora_flag_variables CMAKE_SHARED_LINKER_FLAGS CMAKE_EXE_LINKER_FLAGS)
foreach(lang IN ITEMS C CXX)
  list(APPEND _zelkora_flag_variables CMAKE_${lang}_FLAGS)
  foreach(config IN LISTS CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES)
    string(TOUPPER "${config}" config)
    list(APPEND _zelkora_flag_variables CMAKE_${lang}_FLAGS_${config})
  endforeach()
endforeach()
foreach(variable IN LISTS _zelkora_flag_variables)
  if(" ${${variable}}" MATCHES "[ \t]-fsanitize")
    set(ZELKORA_INSTRUMENTED ON)
    message(STATUS "${variable} asks for a sanitizer: the library leaves its runtime to the program")
    break()
  endif()
endforeach()

function(zelkora_target_sanitizers target)
  if(ZELKORA_COVERAGE AND NOT MSVC)
    # Atomic counters: the suite runs threads, whose updates would race.
    target_compile_options(${target} PRIVATE --coverage -fprofile-update=atomic)
    target_link_options(${target} PRIVATE --coverage)
  endif()
  if(NOT _zelkora_sanitizers OR MSVC)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -fsanitize=${_zelkora_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  # fuzzer-no-link is a compile-time switch; the runtimes come with the executable.
  string(REPLACE "fuzzer-no-link," "" link_sanitizers "${_zelkora_sanitizers}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -fsanitize=${link_sanitizers})
  endif()
endfunction()
