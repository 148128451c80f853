# MPFR (Debian's libmpfr-dev), found once through its pkg-config file for
# what checks results against correctly rounded ones: the oracle in
# tests/oracle and tests/power_mpfr_compare.cpp. Native builds only; the
# cross builds have no MPFR for the target. Defines the imported target
# PkgConfig::ZELKORA_MPFR (mpfr and gmp) for the whole project where it is
# there.
if(CMAKE_CROSSCOMPILING OR MSVC)
  message(STATUS "No MPFR for the target: the oracle, the reference and power_mpfr tests and the fuzz targets are left out")
  return()
endif()
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(ZELKORA_MPFR QUIET IMPORTED_TARGET GLOBAL mpfr)
endif()
if(NOT TARGET PkgConfig::ZELKORA_MPFR)
  message(STATUS "MPFR not found (apt-get install libmpfr-dev pkg-config): "
                 "the oracle, the reference and power_mpfr tests and the fuzz targets are left out")
endif()
