# Writes the text file INPUT to OUTPUT as a C++ raw string literal, for a
# test that carries its table inside it (an emulated port's test finds no
# files of the build machine's).
file(READ "${INPUT}" text)
file(WRITE "${OUTPUT}" "R\"zelkora_text(${text})zelkora_text\"\n")
