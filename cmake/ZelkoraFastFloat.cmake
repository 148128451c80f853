# fast_float (Debian's libfast-float-dev, header-only) for reading numbers:
# the interface target zelkora_fast_float carries its include directory.
find_path(ZELKORA_FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h
  PATHS /usr/include CMAKE_FIND_ROOT_PATH_BOTH
  DOC "Directory holding fast_float/fast_float.h (apt-get install libfast-float-dev)")
if(NOT ZELKORA_FAST_FLOAT_INCLUDE_DIR)
  message(FATAL_ERROR "fast_float/fast_float.h not found: apt-get install libfast-float-dev")
endif()

set(_zelkora_fast_float_dir "${ZELKORA_FAST_FLOAT_INCLUDE_DIR}")
if(CMAKE_CROSSCOMPILING)
  # The headers are the same for every target, but the build machine's
  # include directory must not come before the cross compiler's own: only
  # the fast_float folder is taken from it, through a link.
  set(_zelkora_fast_float_dir "${PROJECT_BINARY_DIR}/fast_float_include")
  file(MAKE_DIRECTORY "${_zelkora_fast_float_dir}")
  file(CREATE_LINK "${ZELKORA_FAST_FLOAT_INCLUDE_DIR}/fast_float" "${_zelkora_fast_float_dir}/fast_float" SYMBOLIC)
endif()

add_library(zelkora_fast_float INTERFACE)
target_include_directories(zelkora_fast_float SYSTEM INTERFACE "${_zelkora_fast_float_dir}")
