# Fails unless the Windows DLL exports CalcFinance alone, undecorated, carries
# a version resource, and imports nothing but the system's own DLLs (so the
# C and C++ runtimes and winpthread are linked in).
execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${LIBRARY}")
endif()

# [Ordinal/Name Pointer] Table: one "[   0] Name" line per exported name.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\][^\n]*\n)*)" table "${dump}")
string(REGEX MATCHALL "\\][ \t]+[^\n]+" entries "${CMAKE_MATCH_1}")
set(names "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\\][ \t]+" "" name "${entry}")
  list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL "CalcFinance")
  message(FATAL_ERROR "expected CalcFinance alone, the DLL exports: '${names}'")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(foreign "")
foreach(import IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|msvcrt|ucrtbase|ntdll|user32|advapi32|api-ms-win-[a-z0-9-]+)\\.dll$")
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "the DLL needs DLLs beside the system's: ${foreign}")
endif()

# The resource directory's first level holds types: 0x10 is RT_VERSION, here
# in U.S. English (0x409).
if(NOT dump MATCHES "\n[0-9a-f]+   Entry: ID: 0x0*10, ")
  message(FATAL_ERROR "the DLL has no version resource")
endif()
if(NOT dump MATCHES "\n[0-9a-f]+       Entry: ID: 0x0*409, ")
  message(FATAL_ERROR "the DLL's resources are not in U.S. English")
endif()
message(STATUS "exports: ${names}; imports: ${imports}")
