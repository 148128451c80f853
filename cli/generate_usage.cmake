# The program's usage text (cli/usage.txt) is written once: this makes of it
# the C string the program prints for --help (USAGE_INC), and the synopsis of
# the manual page, whose template (MAN_IN) gets it with the project's
# version (MAN).
#
#   cmake -DUSAGE=usage.txt -DUSAGE_INC=usage.inc -DMAN_IN=zelkora-finance.1.in
#         -DMAN=zelkora-finance.1 -DVERSION=1.2.3 -P generate_usage.cmake
file(STRINGS "${USAGE}" lines ENCODING UTF-8)
file(READ "${USAGE}" text)

# A C string literal, one source line a text line.
set(literal "")
string(REPLACE "\\" "\\\\" escaped "${text}")
string(REPLACE "\"" "\\\"" escaped "${escaped}")
string(REPLACE "\n" "\\n\"\n\"" escaped "${escaped}")
file(WRITE "${USAGE_INC}.tmp" "\"${escaped}\"\n")
file(COPY_FILE "${USAGE_INC}.tmp" "${USAGE_INC}" ONLY_IF_DIFFERENT)
file(REMOVE "${USAGE_INC}.tmp")

# The synopsis: the usage lines up to the first blank one, "Usage: " left
# out, as a block the page shows as it is.
set(synopsis ".nf\n")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    break()
  endif()
  string(REGEX REPLACE "^(Usage: |       )" "" line "${line}")
  string(REPLACE "\\" "\\e" line "${line}")
  string(REPLACE "-" "\\-" line "${line}")
  string(APPEND synopsis "${line}\n")
endforeach()
string(APPEND synopsis ".fi")

set(ZELKORA_VERSION "${VERSION}")
set(ZELKORA_SYNOPSIS "${synopsis}")
configure_file("${MAN_IN}" "${MAN}" @ONLY)
