# Settings every target of the project gets, set per target rather than in
# the global flags so that a parent project's targets are left alone.

option(ZELKORA_WERROR "Treat compiler warnings as errors" OFF)
include(ZelkoraSanitizers)

# The warnings every target of the project is compiled with, also those that
# keep flags of their own (the oracle in tests/oracle, tests/power_mpfr_compare).
function(zelkora_target_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZELKORA_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
      $<$<BOOL:${ZELKORA_WERROR}>:-Werror>)
  endif()
endfunction()

function(zelkora_target_defaults target)
  zelkora_target_sanitizers(${target})
  target_compile_features(${target} PRIVATE cxx_std_20)
  zelkora_target_warnings(${target})
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  if(MSVC)
    target_compile_options(${target} PRIVATE /fp:precise)
  else()
    # Results must be the same bits on every target: no fused multiply-add,
    # no value-changing optimisations.
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
    # 32-bit x86: doubles rounded to double in SSE2 registers, never held in
    # the x87's wider ones.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$" AND NOT EMSCRIPTEN)
      target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
  endif()
  if(MINGW)
    # The C and C++ runtimes and winpthread linked in, so that the DLL and the
    # programs need nothing beside the system's own DLLs.
    target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -static)
  endif()
endfunction()

# The targets that make up the library and the program: on top of the
# defaults, no exceptions and no run-time type information, so that nothing
# of the C++ runtime is needed (they link none of it: see CMakeLists.txt).
function(zelkora_library_defaults target)
  zelkora_target_defaults(${target})
  if(MSVC)
    target_compile_options(${target} PRIVATE /GR-)
  else()
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  endif()
endfunction()
