/*
 * A command line as UTF-8 in, its reply as UTF-8 out, with what kind of reply
 * it is, the value of a result, and notes on what was read. The same path and
 * the same replies as CalcFinance, without wide text; exported by
 * ZelkoraFinanceNumbers beside numbers.h.
 *
 *   #include <ZelkoraCalculatorFinance/line.h>
 *
 *   zf_line_reply reply;
 *   zf_calc_line("pv 1000 0.05 10", 15, &reply);
 *   // reply.kind == ZF_REPLY_RESULT, reply.value == 613.9132535407591,
 *   // reply.text == "Present Value: 613.91 (Value today of future cash flow)"
 */
#ifndef ZELKORACALCULATORFINANCE_LINE_H
#define ZELKORACALCULATORFINANCE_LINE_H

#include <stddef.h>

#include "command_entry.h"
#include "numbers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A reply is at most ZELKORA_FINANCE_LINE_MAX characters, each at most four
 * bytes as UTF-8, then a zero byte. */
#define ZF_REPLY_BYTES (4 * ZELKORA_FINANCE_LINE_MAX + 1)
/* The numbers a command line holds after its name. */
#define ZF_LINE_NUMBERS 4

typedef enum zf_reply_kind {
  ZF_REPLY_RESULT = 0,  /* "Title: value (description)"; value is set */
  ZF_REPLY_USAGE = 1,   /* the command's usage line: too few numbers */
  ZF_REPLY_UNKNOWN = 2, /* "Unknown function: NAME" */
  ZF_REPLY_ERROR = 3,   /* "ERROR!": the line too long, or the value too wide */
  ZF_REPLY_BANNER = 4   /* "ERROR!" for a line with no token: a host shows the help banner */
} zf_reply_kind;

/* What was read from one number token. */
enum {
  ZF_NOTE_NOT_A_NUMBER = 1u, /* the token is not wholly a number: "1,000" read as 1, "abc" as 0 */
  ZF_NOTE_RATE_PERCENT = 2u  /* a rate argument of 1 or more: 6 means 600 % */
};

typedef struct zf_token_note {
  size_t offset;  /* where the token starts in the line, in bytes */
  size_t length;  /* its length in bytes */
  double value;   /* what it was read as */
  unsigned flags; /* ZF_NOTE_* bits; 0 for a token read wholly as a number */
} zf_token_note;

typedef struct zf_line_reply {
  zf_reply_kind kind;
  double value;  /* the result for ZF_REPLY_RESULT, NaN otherwise */
  size_t length; /* bytes of text before its zero byte */
  char text[ZF_REPLY_BYTES];
  size_t note_count; /* number tokens of the command read (0 .. ZF_LINE_NUMBERS), for a result only */
  zf_token_note notes[ZF_LINE_NUMBERS];
} zf_line_reply;

/*
 * Answers the first `length` bytes of `line` (UTF-8; a zero byte ends the line
 * where it stands, as it does for CalcFinance; no more than 80 bytes are ever
 * read). reply is filled in every case; the text is byte for byte the reply
 * CalcFinance gives the line decoded to wide text (each invalid UTF-8
 * sequence read as one U+FFFD, which counts its three bytes toward the
 * 79-byte limit), encoded as UTF-8, and the help banner is never written
 * (kind ZF_REPLY_BANNER says it is wanted). Notes give offsets and lengths in
 * the line as given. A null line is an empty line. Any thread, no
 * allocation, no state. Returns reply->length.
 */
ZF_API size_t zf_calc_line(const char *line, size_t length, zf_line_reply *reply);

/* Bytes enough for any note's message and its zero byte. */
#define ZF_NOTE_BYTES 320

/*
 * The message for one note of a reply, as every host shows it (the program
 * after "note: "): `line` is the line given to zf_calc_line, `note` one of
 * the reply's notes. One sentence per flag, numbers in the shortest decimal
 * text that reads back as the double (fixed point unless the point would
 * stand more than 21 digits after the first or more than 5 zeros before it,
 * else 1e+300 style):
 *   "1,000" was read as 1                          (ZF_NOTE_NOT_A_NUMBER)
 *   a rate of 6 means 600 %; write 0.06 for 6 %    (ZF_NOTE_RATE_PERCENT)
 *   "6%" was read as 6; a rate of 6 means 600 %; write 0.06 for 6 %
 * The token's bytes are the line's own. A note with no flags, or a null
 * note, has an empty message. Writes at most `capacity` bytes including a
 * zero byte (nothing when capacity is 0; ZF_NOTE_BYTES is always enough)
 * and returns the whole message's length, below ZF_NOTE_BYTES, as snprintf
 * does. Any thread, no allocation, no state, no locale.
 */
ZF_API size_t zf_note_text(const char *line, const zf_token_note *note, char *text, size_t capacity);

/* The help banner as UTF-8 (ASCII), zero-terminated, and its length. */
ZF_API const char *zf_help_banner(size_t *length);

/* The commands in table order: zf_command_count() names, zf_command_name(i)
 * for i below it (null beyond). */
ZF_API size_t zf_command_count(void);
ZF_API const char *zf_command_name(size_t index);

#ifdef __cplusplus
}
#endif

#endif /* ZELKORACALCULATORFINANCE_LINE_H */
