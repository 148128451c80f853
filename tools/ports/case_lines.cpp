// Writes the generator's fixed lines, then seeded command lines, for
// comparing the replies of builds for different targets (typed-looking,
// rounding-boundary and power lines in turn), or clean lines for the batch benchmark, from the one case generator
// (tests/oracle/case_generator.hpp).
//
//   case_lines [--clean] COUNT [SEED] > lines.txt
//   zelkora-finance - < lines.txt > replies.txt   (on each target, then diff)
//
// Built by tests/oracle/build-case-lines.sh on the build machine; the lines
// depend only on the seed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "case_generator.hpp"

int main(int argc, char **argv) {
  const bool clean = argc > 1 && std::strcmp(argv[1], "--clean") == 0;
  const int first = clean ? 2 : 1;
  if (argc <= first) {
    std::fputs("usage: case_lines [--clean] COUNT [SEED]\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[first], nullptr, 10);
  const std::uint64_t seed = argc > first + 1 ? std::strtoull(argv[first + 1], nullptr, 10) : 20261218u;
  zelkora::oracle::CaseGenerator generator(seed, /*one_line=*/true);
  if (!clean) {
    for (const std::string &line : zelkora::oracle::fixed_lines()) {
      std::printf("%s\n", line.c_str());
    }
  }
  for (long i = 0; i < count; ++i) {
    const std::string line = clean ? generator.clean_line() : generator.next_line();
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
