// zf_note_text against the table of notes (tests/notes.txt), which the
// program, the Python package and the npm package are held to as well; and
// how it writes into a short buffer.
#include <ZelkoraCalculatorFinance/line.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zelkora::test {
namespace {

constexpr std::string_view kNotes =
#include "notes_table.inc"
    ;

struct NotesCase {
  std::string line;
  std::string notes;  // the "note: " lines, each ending with a line feed
};

std::vector<NotesCase> read_notes_table() {
  std::vector<NotesCase> cases;
  std::istringstream in{std::string(kNotes)};
  bool open = false;
  for (std::string row; std::getline(in, row);) {
    if (row.starts_with("#")) {
      continue;
    }
    if (row.empty()) {
      open = false;
    } else if (!open) {
      cases.push_back({row, ""});
      open = true;
    } else {
      cases.back().notes += row + "\n";
    }
  }
  return cases;
}

// What the program writes for the line: "note: " and each message.
std::string notes_of(const std::string &line) {
  zf_line_reply reply;
  zf_calc_line(line.data(), line.size(), &reply);
  std::string written;
  for (std::size_t i = 0; i < reply.note_count; ++i) {
    char text[ZF_NOTE_BYTES];
    const std::size_t n = zf_note_text(line.data(), &reply.notes[i], text, sizeof text);
    EXPECT_EQ(n, std::strlen(text));
    if (n > 0) {
      written += "note: " + std::string(text, n) + "\n";
    }
  }
  return written;
}

TEST(NoteText, EveryLineOfTheTableOfNotes) {
  const std::vector<NotesCase> cases = read_notes_table();
  ASSERT_GT(cases.size(), 10u);
  for (const NotesCase &c : cases) {
    EXPECT_EQ(notes_of(c.line), c.notes) << c.line;
  }
}

TEST(NoteText, ShortBufferGetsAPrefixAndTheWholeLength) {
  const zf_token_note note{0, 5, 1.0, ZF_NOTE_NOT_A_NUMBER};
  const std::string whole = "\"1,000\" was read as 1";
  char text[8];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(zf_note_text("1,000", &note, text, sizeof text), whole.size());
  EXPECT_STREQ(text, whole.substr(0, 7).c_str());
  EXPECT_EQ(zf_note_text("1,000", &note, nullptr, 0), whole.size());
  const zf_token_note none{0, 4, 1000.0, 0};
  EXPECT_EQ(zf_note_text("1000", &none, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(zf_note_text(nullptr, nullptr, text, sizeof text), 0u);
}

}  // namespace
}  // namespace zelkora::test
