# Binary packages of the install tree made by CPack. `cpack -G DEB` gives
# Debian's split, one package per install component:
#
#   libzelkoracalculatorfinance1    library      the shared library (shlibs)
#   libzelkoracalculatorfinance-dev development  header, .so link, CMake and
#                                                pkg-config files
#   zelkora-finance                 program      the program, its manual page
#                                                and shell completion
#   libzelkorafinancenumbers1       numbers_library
#                                                the typed library (its own
#                                                SONAME, so its own package)
#   libzelkorafinancenumbers-dev    numbers_development
#                                                numbers.h, sheet.h, line.h,
#                                                .so link,
#                                                CMake targets, pkg-config
#                                                file; needs the first -dev
#                                                (line.h includes
#                                                command_entry.h, and the
#                                                CMake package file is there)
#   libsqlite3-mod-zelkora-finance  sqlite     the SQLite extension
#   postgresql-NN-zelkora-finance   postgresql the PostgreSQL NN extension
#                                   (both where their engines' development
#                                   files were found; see sql/CMakeLists.txt)
#
# each with its Debian copyright and changelog files. Configure with
# -DCMAKE_INSTALL_PREFIX=/usr so the library lands in Debian's multiarch
# folder (lib/<triplet>).
#
# Only the top-level project packages itself; as a subproject it leaves CPack
# to its parent.

if(NOT PROJECT_IS_TOP_LEVEL OR NOT ZELKORA_INSTALL)
  return()
endif()

set(ZELKORA_PACKAGE_CONTACT "ZelkoraCalculatorFinance maintainers <maintainers@zelkora.invalid>"
  CACHE STRING "Maintainer named in the binary packages")

set(CPACK_PACKAGE_NAME "zelkora-calculator-finance")
set(CPACK_PACKAGE_VENDOR "Zelkora")
set(CPACK_PACKAGE_CONTACT "${ZELKORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# The first line of every package's description (CPack has one for all):
# true of both libraries and the program.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "financial calculations, the same bits on every target")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR "DEB")
else()
  set(CPACK_GENERATOR "TGZ")
endif()

set(CPACK_COMPONENTS_ALL library development numbers_library numbers_development)
if(ZELKORA_BUILD_CLI)
  list(APPEND CPACK_COMPONENTS_ALL program)
endif()
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
# The program links the typed library only (cli/CMakeLists.txt).
set(CPACK_COMPONENT_PROGRAM_DEPENDS numbers_library)
set(CPACK_COMPONENT_NUMBERS_DEVELOPMENT_DEPENDS numbers_library development)
if(ZELKORA_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
  # The component whose package holds libZelkoraFinanceNumbers.so.1.
  set(ZELKORA_PYTHON_LIBRARY_COMPONENT "numbers_library" CACHE STRING
    "The install component of the typed library, which the python package depends on")
  set(CPACK_COMPONENT_PYTHON_DEPENDS "${ZELKORA_PYTHON_LIBRARY_COMPONENT}")
endif()
# The SQL extensions (sql/CMakeLists.txt), each over the typed library.
if(ZELKORA_HAVE_SQLITE)
  list(APPEND CPACK_COMPONENTS_ALL sqlite)
  set(CPACK_COMPONENT_SQLITE_DEPENDS numbers_library)
endif()
if(ZELKORA_HAVE_POSTGRESQL)
  list(APPEND CPACK_COMPONENTS_ALL postgresql)
  set(CPACK_COMPONENT_POSTGRESQL_DEPENDS numbers_library)
endif()

# Debian: name_version-release_arch.deb, each package depending on the exact
# library package it was built with (the component dependencies above),
# dependencies on the system from every binary's NEEDED entries
# (dpkg-shlibdeps, for every package, which finds our own libraries in the
# build folder but, having no shlibs file of theirs yet, leaves those to the
# component dependencies), and a shlibs file so that packages built against
# the library depend on it in turn. .ci/jobs/30-packaging.sh installs each
# package alone with its Depends into an empty root and runs it there.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE "${CPACK_PACKAGE_NAME}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package of a shared library is named after its SONAME.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME "libzelkoracalculatorfinance${PROJECT_VERSION_MAJOR}")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION "libs")
# The ldconfig trigger of current Debian (CPack's own maintainer scripts still
# call ldconfig too, which does no harm), and the symbols file, with the
# version that brought each exported symbol.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "libzelkoracalculatorfinance-dev")
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/symbols.in" "${PROJECT_BINARY_DIR}/debian/symbols" @ONLY)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  "${CMAKE_CURRENT_LIST_DIR}/debian/triggers" "${PROJECT_BINARY_DIR}/debian/symbols")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel")
set(CPACK_DEBIAN_NUMBERS_LIBRARY_PACKAGE_NAME "libzelkorafinancenumbers${PROJECT_VERSION_MAJOR}")
set(CPACK_DEBIAN_NUMBERS_LIBRARY_PACKAGE_SECTION "libs")
set(CPACK_DEBIAN_NUMBERS_DEVELOPMENT_PACKAGE_NAME "libzelkorafinancenumbers-dev")
set(CPACK_DEBIAN_NUMBERS_DEVELOPMENT_PACKAGE_SECTION "libdevel")
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/numbers-symbols.in" "${PROJECT_BINARY_DIR}/debian/numbers/symbols"
  @ONLY)
set(CPACK_DEBIAN_NUMBERS_LIBRARY_PACKAGE_CONTROL_EXTRA
  "${CMAKE_CURRENT_LIST_DIR}/debian/triggers" "${PROJECT_BINARY_DIR}/debian/numbers/symbols")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME "zelkora-finance")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION "math")
# The calculator loads libedit when it starts, so no NEEDED entry names it;
# without it the program answers a terminal line by line, unedited.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "libedit2")

# The Python package: the typed library (the component dependency above),
# the interpreter the extension was built for, and NumPy, which it imports.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME "python3-zelkora-finance")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION "python")
# An extension module has no SONAME: nothing links against it.
set(CPACK_DEBIAN_PYTHON_PACKAGE_GENERATE_SHLIBS OFF)
if(ZELKORA_PYTHON_VERSION)
  math(EXPR _zelkora_python_next "${ZELKORA_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${ZELKORA_PYTHON_VERSION}), python3 (<< 3.${_zelkora_python_next}), python3-numpy")
endif()

# The extensions are modules: no SONAME, nothing links against them. The
# SQLite one reaches SQLite through the table the loader passes, so it needs
# no libsqlite3; the PostgreSQL one is for the server of the major version
# whose headers it was built with.
set(CPACK_DEBIAN_SQLITE_PACKAGE_NAME "libsqlite3-mod-zelkora-finance")
set(CPACK_DEBIAN_SQLITE_PACKAGE_SECTION "libs")
set(CPACK_DEBIAN_SQLITE_PACKAGE_GENERATE_SHLIBS OFF)
# A shared object with a SONAME in a library folder: the ldconfig trigger.
set(CPACK_DEBIAN_SQLITE_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/triggers")
set(CPACK_DEBIAN_SQLITE_PACKAGE_ENHANCES "libsqlite3-0, sqlite3")
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_NAME "postgresql-${ZELKORA_PG_MAJOR}-zelkora-finance")
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SECTION "database")
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS "postgresql-${ZELKORA_PG_MAJOR}")

# Wrapped by hand: CPack keeps the line breaks, and Debian wants lines of at
# most 80 characters. The summary above comes first in each.
string(CONCAT ZELKORA_DESCRIPTION_COMMON
  "ZelkoraCalculatorFinance is a shared library with one C function,\n"
  "CalcFinance, that takes a wide-text command line such as pv 1000 0.05 10\n"
  "and returns one wide-text reply line. It knows seventeen calculations\n"
  "(present and future value, payments, interest, annuities, loan balance,\n"
  "depreciation, break-even, ratios and bond price) in IEEE double\n"
  "arithmetic, with a correctly rounded power, so that every target gives\n"
  "the same reply to the same line.\n")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "${ZELKORA_DESCRIPTION_COMMON}This package holds the shared library.")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "${ZELKORA_DESCRIPTION_COMMON}"
  "This package holds what building against the library needs: its C and\n"
  "C++ header, the development link, and CMake and pkg-config files.")
string(CONCAT CPACK_DEBIAN_PROGRAM_DESCRIPTION "${ZELKORA_DESCRIPTION_COMMON}"
  "This package holds the zelkora-finance program, which runs the\n"
  "calculations from a shell, one command line or a whole file of them.")
string(CONCAT ZELKORA_NUMBERS_DESCRIPTION_COMMON
  "ZelkoraFinanceNumbers is a C library of the time-value and cash-flow\n"
  "functions as numbers, with numpy-financial's names and signs: fv, pv,\n"
  "pmt, nper, ipmt, ppmt (each the exact value rounded), rate, npv, irr,\n"
  "mirr, xnpv and xirr with solvers that say how they end, amortization\n"
  "schedules exact or in whole cents, and ZelkoraCalculatorFinance's\n"
  "seventeen commands as doubles. Pure functions, no allocation, the same\n"
  "bits on every target.\n")
set(CPACK_DEBIAN_NUMBERS_LIBRARY_DESCRIPTION "${ZELKORA_NUMBERS_DESCRIPTION_COMMON}This package holds the shared library.")
string(CONCAT CPACK_DEBIAN_NUMBERS_DEVELOPMENT_DESCRIPTION "${ZELKORA_NUMBERS_DESCRIPTION_COMMON}"
  "This package holds what building against it needs: its C headers, the\n"
  "development link, its CMake targets and pkg-config file.")
string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION "${ZELKORA_DESCRIPTION_COMMON}"
  "This package holds the Python package zelkora_finance: numpy-financial's\n"
  "functions (fv, pv, pmt, nper, ipmt, ppmt, rate, npv, irr, mirr) with the\n"
  "same arguments over NumPy arrays, xnpv, xirr, every root of an IRR,\n"
  "amortization schedules, and the seventeen commands, in C++ loops.")
string(CONCAT ZELKORA_SQL_DESCRIPTION
  "pv, fv, pmt, nper, ipmt, ppmt and rate with the spreadsheet's names and\n"
  "argument orders, and the aggregates npv, irr, mirr, xnpv and xirr over a\n"
  "group's rows, each the very double the typed library gives.\n")
string(CONCAT CPACK_DEBIAN_SQLITE_DESCRIPTION "${ZELKORA_NUMBERS_DESCRIPTION_COMMON}"
  "This package holds the SQLite loadable extension:\n${ZELKORA_SQL_DESCRIPTION}"
  "Load it with .load libzelkora_finance_sqlite or load_extension().")
string(CONCAT CPACK_DEBIAN_POSTGRESQL_DESCRIPTION "${ZELKORA_NUMBERS_DESCRIPTION_COMMON}"
  "This package holds the PostgreSQL extension zelkora_finance:\n${ZELKORA_SQL_DESCRIPTION}"
  "The aggregates run in parallel plans. CREATE EXTENSION zelkora_finance.")

# Every package has its own folder under /usr/share/doc with the copyright
# file (machine-readable, DEP-5) and the Debian changelog. These go only into
# the packages: a component install (as CPack makes) includes them, a plain
# `cmake --install` leaves them out.
set(ZELKORA_DEB_SOURCE "${CPACK_PACKAGE_NAME}")
set(ZELKORA_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in" "${PROJECT_BINARY_DIR}/debian/copyright" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in" "${PROJECT_BINARY_DIR}/debian/changelog" @ONLY)
set(ZELKORA_DEB_DOCS "${PROJECT_BINARY_DIR}/debian/copyright")
if(ZELKORA_GZIP)
  # -n: no name or time inside, so the file is the same on every build.
  execute_process(COMMAND "${ZELKORA_GZIP}" -9 -n -c
    INPUT_FILE "${PROJECT_BINARY_DIR}/debian/changelog"
    OUTPUT_FILE "${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz"
    COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND ZELKORA_DEB_DOCS "${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz")
endif()
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER "${component}" upper)
  install(FILES ${ZELKORA_DEB_DOCS}
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}"
    COMPONENT ${component}
    EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
