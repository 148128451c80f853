"""python3 -m zelkora_finance: the zelkora-finance program's command line.

    python3 -m zelkora_finance [-q] pv 1000 0.05 10   the reply on standard output
    python3 -m zelkora_finance [-j N] [-]             answer standard input, a reply a line

As the program does: the arguments are joined with spaces into one command
line; a result goes to standard output with exit status 0, a usage line, an
unknown command or ERROR! to standard error with exit status 2 (a line with
no token, or the one word help, shows the help banner on standard output).
Notes on how numbers were read go to standard error unless -q. Standard
input is answered line by line, exit status 0 at its end. Replies to a
terminal have their control characters shown as '?'.
"""

from __future__ import annotations

import decimal
import math
import os
import sys

from . import __version__, _core, calc_lines, help_banner

_USAGE = """\
Usage: python3 -m zelkora_finance COMMAND NUMBER...   answer one command line
       python3 -m zelkora_finance [-j N] [-]          answer standard input, one reply line per line

Options:
  -j N, --jobs=N    answer standard input on N threads (0: every core)
  -q, --quiet       no notes on standard error about how numbers were read
  -h, --help        show this help, then the commands
      --version     show the version

Exit status: 0 for a result, and for standard input answered to its end;
1 when input could not be read or output written; 2 for a usage line, an
unknown command, ERROR!, or a wrong option.

"""

_REPLY_RESULT = 0
_REPLY_BANNER = 4
_NOTE_NOT_A_NUMBER = 1
_NOTE_RATE_PERCENT = 2
_EXIT_ERROR = 2
_CONTROLS = {c: "?" for c in [*range(0x20), *range(0x7F, 0xA0)]}


def _shortest(value: float, shift: int = 0) -> str:
    """The shortest decimal text that reads back as value, its point moved
    shift places on the digits ("0.06", "600", "1e+300"), as the program writes it."""
    if math.isnan(value):
        return "nan"
    sign = "-" if value < 0 else ""
    value = abs(value)
    if math.isinf(value):
        return sign + "inf"
    if value == 0:
        return "0"
    t = decimal.Decimal(repr(value)).normalize().as_tuple()
    digits = "".join(map(str, t.digits))
    exponent = t.exponent + len(digits) + shift  # value is 0.DIGITS times ten to the exponent
    if exponent > 21 or exponent < -5:
        mantissa = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        return f"{sign}{mantissa}e{exponent - 1:+03d}"
    if exponent <= 0:
        return f"{sign}0.{'0' * -exponent}{digits}"
    whole = digits.ljust(exponent, "0")
    return sign + whole[:exponent] + ("." + whole[exponent:] if len(whole) > exponent else "")


def _notes(line: bytes, notes) -> bytes:
    out = []
    for offset, length, value, flags in notes:
        if flags == 0:
            continue
        text = "note: "
        shown = _shortest(value)
        if flags & _NOTE_NOT_A_NUMBER:
            text += f'"{line[offset:offset + length].decode("utf-8", "surrogateescape")}" was read as {shown}'
        if flags & _NOTE_RATE_PERCENT:
            text += "; " if flags & _NOTE_NOT_A_NUMBER else ""
            text += f"a rate of {shown} means {_shortest(value, 2)} %; write {_shortest(value, -2)} for {shown} %"
        out.append(text.encode("utf-8", "surrogateescape") + b"\n")
    return b"".join(out)


def _shown(text: str, stream) -> str:
    return text.translate(_CONTROLS) if stream.isatty() else text


def _batch(stdin, stdout, threads: int) -> int:
    chunk = []
    first = True
    for line in stdin:
        if first:
            line = line.removeprefix(b"\xef\xbb\xbf")
            first = False
        chunk.append(line)
        if len(chunk) == 65536:
            stdout.write("".join(r + "\n" for r in calc_lines(chunk, threads=threads)).encode())
            chunk.clear()
    stdout.write("".join(r + "\n" for r in calc_lines(chunk, threads=threads)).encode())
    stdout.flush()
    return 0


def _jobs(args: list[str]) -> int | None:
    """The thread count of batch options ('-', '-j N', '-jN', '--jobs=N'), or None if they are not that."""
    jobs = 1
    rest = list(args)
    while rest:
        arg = rest.pop(0)
        if arg == "-":
            continue
        if arg in ("-j", "--jobs"):
            value = rest.pop(0) if rest and rest[0] != "-" else "0"
        elif arg.startswith("--jobs="):
            value = arg[len("--jobs="):]
        elif arg.startswith("-j"):
            value = arg[2:]
        else:
            return None
        if not value.isdigit() or int(value) > 1024:
            return None
        jobs = int(value) or (os.cpu_count() or 1)
    return jobs


def main(argv: list[str] | None = None) -> int:
    args = sys.argv[1:] if argv is None else list(argv)
    quiet = bool(args) and args[0] in ("-q", "--quiet")
    if quiet:
        args = args[1:]
    if args in (["--help"], ["-h"]):
        sys.stdout.write(_USAGE + help_banner())
        return 0
    if args == ["--version"]:
        print(f"zelkora_finance {__version__}")
        return 0
    if args == ["help"]:
        sys.stdout.write(help_banner())
        return 0
    if not args or args[0] == "-" or args[0].startswith("-j") or args[0].startswith("--jobs"):
        jobs = _jobs(args)
        if jobs is not None:
            return _batch(sys.stdin.buffer, sys.stdout.buffer, jobs)
        print("zelkora_finance: -j takes a whole number of threads from 0 to 1024 (0: every core)\n"
              "Try 'python3 -m zelkora_finance --help'.", file=sys.stderr)
        return _EXIT_ERROR
    if args[0].startswith("-"):
        print(f"zelkora_finance: unknown option {args[0]}\nTry 'python3 -m zelkora_finance --help'.",
              file=sys.stderr)
        return _EXIT_ERROR
    # Arguments arrive decoded with surrogateescape; the library reads the bytes.
    line = " ".join(args).encode("utf-8", "surrogateescape")
    kind, _, text, notes = _core.calc_line(line)
    if kind == _REPLY_BANNER:
        sys.stdout.write(help_banner())
        sys.stdout.flush()
    stream = sys.stdout if kind == _REPLY_RESULT else sys.stderr
    print(_shown(text, stream), file=stream)
    stream.flush()
    if not quiet:
        sys.stderr.flush()
        sys.stderr.buffer.write(_notes(line, notes))
        sys.stderr.flush()
    return 0 if kind == _REPLY_RESULT else _EXIT_ERROR


if __name__ == "__main__":
    sys.exit(main())
