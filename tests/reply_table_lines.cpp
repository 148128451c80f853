// Writes the cases of the table of replies that batch mode can carry (a
// command line holding no carriage return or line feed), as two files of
// one line per case: the command lines, and the replies they must get.
//
//   reply_table_lines replies.txt lines.txt replies-expected.txt
//   zelkora-finance - < lines.txt | cmp - replies-expected.txt
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "reply_table.hpp"

int main(int argc, char **argv) {
  if (argc != 4) {
    std::cerr << "usage: reply_table_lines TABLE LINES REPLIES\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto cases = zelkora::test::read_reply_table(table, error);
  if (!error.empty() || cases.empty()) {
    std::cerr << (error.empty() ? std::string("no cases in ") + argv[1] : error) << '\n';
    return 1;
  }
  std::ofstream lines(argv[2], std::ios::binary);
  std::ofstream replies(argv[3], std::ios::binary);
  std::size_t kept = 0;
  for (const auto &c : cases) {
    if (c.line.find_first_of(U"\r\n") != std::u32string::npos) {
      continue;
    }
    lines << zelkora::test::to_utf8(c.line) << '\n';
    replies << zelkora::test::to_utf8(c.reply) << '\n';
    ++kept;
  }
  std::cout << kept << " of " << cases.size() << " cases carried by batch mode\n";
  return lines && replies ? 0 : 1;
}
