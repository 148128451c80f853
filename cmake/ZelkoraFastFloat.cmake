# fast_float (Debian's libfast-float-dev, header-only) for reading numbers,
# through the CMake package it installs (FastFloat::fast_float). The
# interface target zelkora_fast_float stands for it in the project.
find_package(FastFloat CONFIG CMAKE_FIND_ROOT_PATH_BOTH)
if(NOT FastFloat_FOUND)
  message(FATAL_ERROR "fast_float's CMake package not found: apt-get install libfast-float-dev")
endif()

add_library(zelkora_fast_float INTERFACE)
if(NOT CMAKE_CROSSCOMPILING)
  target_link_libraries(zelkora_fast_float INTERFACE FastFloat::fast_float)
else()
  # The headers are the same for every target, but the build machine's
  # include directory (/usr/include) must not come before the cross
  # compiler's own: only the fast_float folder is taken from it, through a
  # link.
  get_target_property(_zelkora_fast_float_include FastFloat::fast_float INTERFACE_INCLUDE_DIRECTORIES)
  set(_zelkora_fast_float_dir "${PROJECT_BINARY_DIR}/fast_float_include")
  file(MAKE_DIRECTORY "${_zelkora_fast_float_dir}")
  file(CREATE_LINK "${_zelkora_fast_float_include}/fast_float" "${_zelkora_fast_float_dir}/fast_float" SYMBOLIC)
  target_include_directories(zelkora_fast_float SYSTEM INTERFACE "${_zelkora_fast_float_dir}")
endif()
