# Binary packages of the install tree made by CPack: `cpack -G DEB` gives one
# Debian package holding the library, its header, the program, its manual
# page and the CMake and pkg-config files. Configure with
# -DCMAKE_INSTALL_PREFIX=/usr so the library lands in Debian's multiarch
# folder (lib/<triplet>).
#
# Only the top-level project packages itself; as a subproject it leaves CPack
# to its parent.

if(NOT ZELKORA_TOP_LEVEL OR NOT ZELKORA_INSTALL)
  return()
endif()

set(ZELKORA_PACKAGE_CONTACT "ZelkoraCalculatorFinance maintainers <maintainers@zelkora.invalid>"
  CACHE STRING "Maintainer named in the binary packages")

set(CPACK_PACKAGE_NAME "zelkora-calculator-finance")
set(CPACK_PACKAGE_VENDOR "Zelkora")
set(CPACK_PACKAGE_CONTACT "${ZELKORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "financial calculations behind one C function")
# Wrapped by hand: CPack keeps the line breaks, and Debian wants lines of at
# most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "ZelkoraCalculatorFinance is a shared library with one C function,\n"
  "CalcFinance, that takes a wide-text command line such as pv 1000 0.05 10\n"
  "and returns one wide-text reply line. It knows seventeen calculations\n"
  "(present and future value, payments, interest, annuities, loan balance,\n"
  "depreciation, break-even, ratios and bond price), each exact to the last\n"
  "bit of IEEE double arithmetic.\n"
  "This package holds the library, its C and C++ header, CMake and\n"
  "pkg-config files, and the zelkora-finance program that runs the\n"
  "calculations from a shell.")
set(CPACK_STRIP_FILES ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR "DEB")
else()
  set(CPACK_GENERATOR "TGZ")
endif()

# Debian: name_version-release_arch.deb, dependencies from the binaries'
# NEEDED entries (dpkg-shlibdeps), and a shlibs file so that packages built
# against this one depend on it in turn.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "libs")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The ldconfig trigger of current Debian; CPack's own maintainer scripts
# still call ldconfig too, which does no harm.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/triggers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
