# The Google Benchmark suite in bench/, off unless asked for: it needs
# libbenchmark-dev, which building and testing the library do not.
option(ZELKORA_BUILD_BENCHMARKS "Build the benchmarks in bench/" OFF)

if(ZELKORA_BUILD_BENCHMARKS)
  add_subdirectory("${PROJECT_SOURCE_DIR}/bench" "${PROJECT_BINARY_DIR}/bench")
endif()
