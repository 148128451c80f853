/**
 * Runs one command line and returns its reply, synchronously.
 *
 * The line is a command name, then up to four numbers, separated by spaces,
 * tabs or line feeds (`"pv 1000 0.05 10"`); tokens after the fifth are
 * ignored, a token that is not a number counts as 0, and a zero character
 * ends the line. The reply is one line of at most 79 characters:
 *
 * - `"Title: value (description)"`, the value with two decimals
 *   (`"Present Value: 613.91 (Value today of future cash flow)"`; `inf`,
 *   `-inf` and `nan` for what the arithmetic gives);
 * - the command's usage line (`"Usage: pv future_value rate periods"`) when
 *   too few numbers are given;
 * - `"Unknown function: NAME"` for a name that is not a command, cut to 79
 *   characters;
 * - `"ERROR!"` for a line with no token, a line longer than 79 bytes as
 *   UTF-8, or a value too long to show.
 *
 * Nothing is printed, nothing is kept between calls, nothing is allocated.
 *
 * @throws {TypeError} when `line` is not a string.
 */
export function calcFinance(line: string): string;

/**
 * The help banner: every command with its arguments, several lines of text
 * ending in a line feed. The native library writes it to standard output for
 * an empty line; here it is only returned.
 */
export function helpBanner(): string;
