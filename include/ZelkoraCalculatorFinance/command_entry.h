/*
 * ZelkoraCalculatorFinance: seventeen financial calculations behind one call.
 *
 *   #include <ZelkoraCalculatorFinance/command_entry.h>
 *
 *   const wchar_t *reply = CalcFinance(L"pv 1000 0.05 10");
 *   // reply: L"Present Value: 613.91 (Value today of future cash flow)"
 *
 * Usable from C and C++.
 */
#ifndef ZELKORACALCULATORFINANCE_COMMAND_ENTRY_H
#define ZELKORACALCULATORFINANCE_COMMAND_ENTRY_H

#include <wchar.h>

/*
 * The longest command line accepted, in bytes once converted to 8-bit text
 * (UTF-8; the ANSI code page on Windows), and the longest reply, in wide
 * characters; the terminator is not counted in either.
 */
#define ZELKORA_FINANCE_LINE_MAX 79

/* The reply to a line with no token, a line too long, or a value too wide. */
#define ZELKORA_FINANCE_ERROR_REPLY L"ERROR!"
/* How a usage reply starts: "Usage: pv future_value rate periods". */
#define ZELKORA_FINANCE_USAGE_PREFIX L"Usage: "
/* How the reply to an unknown command starts: "Unknown function: PV". */
#define ZELKORA_FINANCE_UNKNOWN_PREFIX L"Unknown function: "

#if defined(_WIN32)
#define ZELKORA_FINANCE_API
#define ZELKORA_FINANCE_CALL __cdecl
#else
#define ZELKORA_FINANCE_API __attribute__((visibility("default")))
#define ZELKORA_FINANCE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Runs one command line and returns its reply.
 *
 * command_line: zero-terminated wide text owned by the caller, read during the
 * call and never kept. A command name, then up to four numbers, separated by
 * any run of spaces, tabs and line feeds; tokens after the fifth are ignored.
 * Numbers are read as strtod reads decimal numbers in the C locale, whatever
 * locale the process has set; a token that is not a number counts as 0.0.
 * A null pointer is answered as an empty line.
 *
 * Returns zero-terminated wide text of at most 79 characters, never null:
 *   - "Title: value (description)", the value with two decimals as printf's
 *     "%.2f" writes it in the C locale; the description's tail is cut if the
 *     line would pass 79 characters;
 *   - the command's usage line ("Usage: pv future_value rate periods") when
 *     too few numbers were given;
 *   - "Unknown function: NAME" for a name not in the table, cut to 79 characters;
 *   - "ERROR!" when the line holds no token (the help banner is then written
 *     to standard output and flushed), when the line is longer than 79 bytes
 *     as UTF-8 (ANSI code page on Windows), or when the value alone would not
 *     fit in 79 characters. Nothing is computed from a cut line.
 *
 * Calls from any number of threads at once are correct, with no lock: each
 * thread has reply storage of its own. The caller never frees a reply. A
 * result or unknown-function reply lives in the calling thread's storage and
 * stays valid until the same thread's next call, whatever other threads call
 * meanwhile; other replies are constants. A call uses a small fixed amount of
 * stack whatever the input's length, throws nothing and keeps no state but
 * each thread's last reply. It allocates no memory, except that a thread's
 * first call may set its storage aside (80 wide characters): on Windows from
 * the module's own heap, given back when the thread ends or the module is
 * unloaded, and "ERROR!" is the answer if no memory is left; with glibc, when
 * the module was loaded at run time (dlopen), through the C library's
 * thread-local storage, freed when the thread ends.
 */
ZELKORA_FINANCE_API const wchar_t *ZELKORA_FINANCE_CALL CalcFinance(const wchar_t *command_line);

#ifdef __cplusplus
}
#endif

#endif /* ZELKORACALCULATORFINANCE_COMMAND_ENTRY_H */
