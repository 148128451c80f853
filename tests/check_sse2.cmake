# Fails if any of the given object files or archives holds x87 arithmetic:
# the 32-bit x86 builds compute every double in SSE2 registers, rounded to
# 53 bits at each operation as on the other targets. Loads, stores and moves
# of the x87 stack are allowed: the 32-bit calling convention returns a double
# in st(0), which changes no value. So is the compiler's conversion of an
# unsigned 64-bit integer to double, which has no SSE2 instruction: fildll
# loads the integer exactly, fadds adds 2^64 when its top bit was set, and
# that sum and the store to a double round the exact value once between them
# (whether the x87 unit works to 64 or 53 bits).
foreach(file IN LISTS FILES)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d failed on ${file}")
  endif()
  string(REGEX REPLACE "(fildll[^\n]*\n([^\n]*\n)?([^\n]*\n)?[^\n]*)fadds" "\\1unsigned-to-double"
    dump "${dump}")
  string(REGEX MATCHALL "\n[ \t]*[0-9a-f]+:[ \t]+(f(i?(add|subr?|mul|divr?)p?[lsq]?|sqrt|prem1?|scale|rndint|xtract|2xm1|yl2x|yl2xp1|sin|cos|sincos|ptan|patan))[ \t\n][^\n]*"
    found "${dump}")
  list(LENGTH found count)
  if(count GREATER 0)
    list(GET found 0 first)
    string(STRIP "${first}" first)
    message(FATAL_ERROR "${file}: ${count} x87 arithmetic instructions, the first: ${first}")
  endif()
endforeach()
message(STATUS "no x87 arithmetic in: ${FILES}")
