# Tests that matter most on the ports: arithmetic that must give the same bits
# on every target, and, on Windows, the DLL as a host sees it.
zelkora_test(ports zelkora_port_tests
  SOURCES contraction_test.cpp power_test.cpp annuity_array_test.cpp
  LIBRARIES ZelkoraCalculatorFinance zelkora_finance zelkora_power zelkora_test_support GTest::gtest_main)

# 32-bit x86 computes in SSE2 (cmake/toolchains/i686-w64-mingw32.cmake).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86)$")
  add_test(NAME sse2_only
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
            "-DFILES=$<TARGET_FILE:zelkora_core>;$<TARGET_FILE:zelkora_finance>;$<TARGET_FILE:zelkora_power>;$<TARGET_FILE:zelkora_utf8>"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/check_sse2.cmake")
endif()

if(WIN32)
  add_test(NAME dll_objdump
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:ZelkoraCalculatorFinance> -DOBJDUMP=${CMAKE_OBJDUMP}
            -P "${CMAKE_CURRENT_SOURCE_DIR}/check_dll.cmake")
  target_sources(zelkora_port_tests PRIVATE codec_win32_test.cpp)
  target_link_libraries(zelkora_port_tests PRIVATE zelkora_core)
  zelkora_test(dll zelkora_dll_tests
    SOURCES dll_test.cpp
    LIBRARIES version zelkora_public_header GTest::gtest_main)
  add_dependencies(zelkora_dll_tests ZelkoraCalculatorFinance)
  # Wine takes the ANSI code page from the locale of its process: en_US gives
  # Windows-1252, ja_JP the double-byte 932 (a locale the host must have, see
  # .ci/jobs/40-ports.sh). Each page's tests run under it, the others skip.
  set(code_page_1252 "WINEDEBUG=-all;LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;ZELKORA_ANSI_CODE_PAGE=1252")
  set(code_page_932 "WINEDEBUG=-all;LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8;ZELKORA_ANSI_CODE_PAGE=932")
  set_tests_properties(ports dll PROPERTIES ENVIRONMENT "${code_page_1252}")
  add_test(NAME ports_cp932 COMMAND zelkora_port_tests --gtest_filter=Cp932.*)
  add_test(NAME dll_cp932 COMMAND zelkora_dll_tests --gtest_filter=*UnderCodePage*)
  set_tests_properties(ports_cp932 dll_cp932 PROPERTIES ENVIRONMENT "${code_page_932}")
endif()

# The program's own test, with the program run through the emulator.
if(TARGET zelkora-finance AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/zelkora-finance-emulated"
    CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:zelkora-finance>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  add_test(NAME cli_emulated
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/cli_test.sh" "${CMAKE_CURRENT_BINARY_DIR}/zelkora-finance-emulated")
  if(WIN32)
    # Wine's default ANSI code page, 1252, and none of its chatter on stderr.
    set_tests_properties(cli_emulated PROPERTIES ENVIRONMENT "WINEDEBUG=-all;ZELKORA_ANSI_CODE_PAGE=1252")
  endif()
endif()
