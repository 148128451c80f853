# Fails unless LIBRARY's code (its .text section) is at most LIMIT bytes:
# CalcFinance's module is a small thing a host maps whole, and the power's
# cold steps, compiled for size there, must stay out of the way of growth.
execute_process(COMMAND "${READELF}" -S -W "${LIBRARY}" OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -S failed on ${LIBRARY}")
endif()
# "[nr] .text PROGBITS address offset size ...", the figures in hexadecimal.
if(NOT sections MATCHES "\\] \\.text +PROGBITS +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+)")
  message(FATAL_ERROR "no .text section in ${LIBRARY}")
endif()
math(EXPR size "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${LIBRARY}: ${size} bytes of .text, more than ${LIMIT}")
endif()
message(STATUS ".text: ${size} bytes (at most ${LIMIT})")
