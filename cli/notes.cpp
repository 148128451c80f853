/*
 * Writes a reply's notes to a stream, one line each; an error reply to an overlong line gets the
 * length limit as its only note.
 */
#include "notes.hpp"

#include "output.hpp"

namespace zelkora::cli {

bool write_notes(std::FILE *stream, const char *line, std::size_t length, const zf_line_reply &reply) noexcept {
  if (reply.kind == ZF_REPLY_ERROR && length > ZELKORA_FINANCE_LINE_MAX) {
    return std::fprintf(stream, "note: a command line holds at most %d bytes; this one is longer\n",
                        ZELKORA_FINANCE_LINE_MAX) >= 0;
  }
  bool ok = true;
  for (std::size_t i = 0; i < reply.note_count; ++i) {
    char message[ZF_NOTE_BYTES];
    const std::size_t n = zf_note_text(line, &reply.notes[i], message, sizeof message);
    if (n == 0) {
      continue;
    }
    // With the write on the left of &&, an earlier failure is remembered but does not skip later
    // writes.
    ok = write_bytes(stream, "note: ", 6) && ok;
    ok = write_bytes(stream, message, n) && ok;
    ok = std::fputc('\n', stream) != EOF && ok;
  }
  return ok;
}

}  // namespace zelkora::cli
