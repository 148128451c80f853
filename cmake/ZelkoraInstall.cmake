# Install rules: the shared library with its SONAME and development links, the
# public header, the program and its manual page, a CMake package exporting
# ZelkoraCalculatorFinance::ZelkoraCalculatorFinance, and a pkg-config file.
#
# Both the CMake package and the pkg-config file find everything relative to
# their own place, and the program finds the library relative to its own, so
# an install tree can be moved or unpacked anywhere.
#
# Each file belongs to one component, one Debian package each (see
# ZelkoraPackage.cmake): library (the shared library and its SONAME link),
# development (header, development link, CMake and pkg-config files) and
# program (the program, its manual page, its shell completion). The typed
# library, ZelkoraFinanceNumbers, has a SONAME of its own and so components
# of its own, numbers_library and numbers_development: a host that loads one
# library need not install the other. Its CMake targets are a second export
# set in the same CMake package (find_package(ZelkoraCalculatorFinance
# COMPONENTS Numbers)), and it has a pkg-config file of its own.

include(GNUInstallDirs)

# zelkora_run_path_to_libdir(FROM TARGET...): the installed TARGETs, in the
# folder FROM (below the prefix, or absolute), find the libraries of
# <libdir> through a run path relative to their own place ($ORIGIN/../lib
# for bin/), so that an install under any prefix runs as it is, ~/.local as
# well as an unpacked tree. None where <libdir> is a folder the system
# searches itself (/usr/lib/<triplet>), and none on Windows, which has no
# run path. The program, the Python extensions and the SQL modules use it.
function(zelkora_run_path_to_libdir from)
  foreach(dir IN LISTS CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES
      CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
    if(dir STREQUAL CMAKE_INSTALL_FULL_LIBDIR)
      return()
    endif()
  endforeach()
  if(WIN32)
    return()
  endif()
  if(NOT IS_ABSOLUTE "${from}")
    set(from "${CMAKE_INSTALL_PREFIX}/${from}")
  endif()
  file(RELATIVE_PATH up "${from}" "${CMAKE_INSTALL_FULL_LIBDIR}")
  if(APPLE)
    set(origin "@loader_path")
  else()
    set(origin "$ORIGIN")
  endif()
  set_target_properties(${ARGN} PROPERTIES INSTALL_RPATH "${origin}/${up}")
endfunction()

option(ZELKORA_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT ZELKORA_INSTALL)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Empty: in the library folder, which follows the prefix when it changes.
set(ZELKORA_INSTALL_CMAKEDIR "" CACHE STRING
  "Where the CMake package files go, relative to the prefix (empty: <libdir>/cmake/ZelkoraCalculatorFinance)")
if(NOT ZELKORA_INSTALL_CMAKEDIR)
  set(ZELKORA_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ZelkoraCalculatorFinance")
endif()
# The header's name is short and generic, so it lives in a folder of the
# project's name; a consumer writes
# #include <ZelkoraCalculatorFinance/command_entry.h>, as code in this tree does.
set(ZELKORA_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/ZelkoraCalculatorFinance")

# The internal static libraries are linked PRIVATE into the shared library:
# they are part of its file, not of its interface, and stay out of the export.
# The development link (.so) goes with the development files.
install(TARGETS ZelkoraCalculatorFinance
  EXPORT ZelkoraCalculatorFinanceTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT library
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
  PUBLIC_HEADER DESTINATION "${ZELKORA_INSTALL_INCLUDEDIR}" COMPONENT development
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

install(EXPORT ZelkoraCalculatorFinanceTargets
  NAMESPACE ZelkoraCalculatorFinance::
  DESTINATION "${ZELKORA_INSTALL_CMAKEDIR}"
  COMPONENT development)

# The typed library the same way, in an export set of its own, so that the
# package's main targets file never names a library that is not installed.
install(TARGETS ZelkoraFinanceNumbers
  EXPORT ZelkoraFinanceNumbersTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT numbers_library
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT numbers_library NAMELINK_COMPONENT numbers_development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT numbers_development
  PUBLIC_HEADER DESTINATION "${ZELKORA_INSTALL_INCLUDEDIR}" COMPONENT numbers_development
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

install(EXPORT ZelkoraFinanceNumbersTargets
  NAMESPACE ZelkoraCalculatorFinance::
  DESTINATION "${ZELKORA_INSTALL_CMAKEDIR}"
  COMPONENT numbers_development)

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/ZelkoraCalculatorFinanceConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ZelkoraCalculatorFinanceConfig.cmake"
  INSTALL_DESTINATION "${ZELKORA_INSTALL_CMAKEDIR}")
# 1.x answers a request for any 1.y; 2.0 would break the interface.
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/ZelkoraCalculatorFinanceConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/ZelkoraCalculatorFinanceConfig.cmake"
  "${PROJECT_BINARY_DIR}/ZelkoraCalculatorFinanceConfigVersion.cmake"
  DESTINATION "${ZELKORA_INSTALL_CMAKEDIR}"
  COMPONENT development)

# pkg-config: the prefix is found from the .pc file's own folder.
set(ZELKORA_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${ZELKORA_PC_DIR}")
  set(ZELKORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ZELKORA_PC_UP "/${ZELKORA_PC_DIR}" "/")
  string(REGEX REPLACE "/$" "" ZELKORA_PC_UP "${ZELKORA_PC_UP}")
  set(ZELKORA_PC_PREFIX "\${pcfiledir}/${ZELKORA_PC_UP}")
endif()
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(ZELKORA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(ZELKORA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/ZelkoraCalculatorFinance.pc.in"
  "${PROJECT_BINARY_DIR}/ZelkoraCalculatorFinance.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/ZelkoraCalculatorFinance.pc"
  DESTINATION "${ZELKORA_PC_DIR}"
  COMPONENT development)
configure_file("${CMAKE_CURRENT_LIST_DIR}/ZelkoraFinanceNumbers.pc.in"
  "${PROJECT_BINARY_DIR}/ZelkoraFinanceNumbers.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/ZelkoraFinanceNumbers.pc"
  DESTINATION "${ZELKORA_PC_DIR}"
  COMPONENT numbers_development)

# gzip, for the manual page here and the Debian changelog in ZelkoraPackage.cmake.
find_program(ZELKORA_GZIP gzip)
mark_as_advanced(ZELKORA_GZIP)

if(ZELKORA_BUILD_CLI)
  install(TARGETS zelkora-finance RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)

  # The library relative to the program ($ORIGIN/../lib).
  zelkora_run_path_to_libdir("${CMAKE_INSTALL_BINDIR}" zelkora-finance)

  # Manual pages are installed compressed where gzip is at hand, as Debian
  # and most other systems keep them; -n leaves the name and time out, so the
  # file is the same on every build.
  # The page as the build writes it from cli/zelkora-finance.1.in.
  set(ZELKORA_MAN_SOURCE "${ZELKORA_MAN_GENERATED}")
  if(ZELKORA_GZIP)
    set(ZELKORA_MAN_PAGE "${PROJECT_BINARY_DIR}/zelkora-finance.1.gz")
    add_custom_command(OUTPUT "${ZELKORA_MAN_PAGE}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${ZELKORA_MAN_SOURCE}" "${PROJECT_BINARY_DIR}/zelkora-finance.1"
      COMMAND "${ZELKORA_GZIP}" -9 -n -f "${PROJECT_BINARY_DIR}/zelkora-finance.1"
      DEPENDS "${ZELKORA_MAN_SOURCE}"
      COMMENT "Compressing the manual page"
      VERBATIM)
    add_custom_target(zelkora_man_page ALL DEPENDS "${ZELKORA_MAN_PAGE}")
    add_dependencies(zelkora_man_page zelkora_usage)
  else()
    set(ZELKORA_MAN_PAGE "${ZELKORA_MAN_SOURCE}")
  endif()
  install(FILES "${ZELKORA_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)

  # Bash completion of the program's options and command names, where
  # bash-completion loads it the first time zelkora-finance is completed.
  if(NOT WIN32)
    install(FILES "${PROJECT_SOURCE_DIR}/cli/zelkora-finance.bash"
      DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME zelkora-finance
      COMPONENT program)
  endif()
endif()
