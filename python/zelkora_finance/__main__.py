"""python3 -m zelkora_finance: the zelkora-finance program's command line.

    python3 -m zelkora_finance pv 1000 0.05 10   the reply on standard output
    python3 -m zelkora_finance [-]               answer standard input, a reply a line

As the program does: the arguments are joined with spaces into one command
line; a result goes to standard output with exit status 0, a usage line, an
unknown command or ERROR! to standard error with exit status 2 (a line with
no token shows the help banner on standard output first). Standard input is
answered line by line, exit status 0 at its end. Replies to a terminal have
their control characters shown as '?'.
"""

from __future__ import annotations

import sys

from . import __version__, _core, calc_lines, help_banner

_USAGE = """\
Usage: python3 -m zelkora_finance COMMAND NUMBER...   answer one command line
       python3 -m zelkora_finance [-]                 answer standard input, one reply line per line
       python3 -m zelkora_finance --help | --version

Exit status: 0 for a result, and for standard input answered to its end;
1 when input could not be read or output written; 2 for a usage line, an
unknown command, ERROR!, or a wrong option.

"""

_REPLY_RESULT = 0
_REPLY_BANNER = 4
_EXIT_ERROR = 2
_CONTROLS = {c: "?" for c in [*range(0x20), *range(0x7F, 0xA0)]}


def _shown(text: str, stream) -> str:
    return text.translate(_CONTROLS) if stream.isatty() else text


def _batch(stdin, stdout) -> int:
    first = True
    chunk = []
    for line in stdin:
        if first:
            line = line.removeprefix(b"\xef\xbb\xbf")
            first = False
        chunk.append(line)
        if len(chunk) == 4096:
            stdout.write("".join(r + "\n" for r in calc_lines(chunk)).encode())
            chunk.clear()
    stdout.write("".join(r + "\n" for r in calc_lines(chunk)).encode())
    stdout.flush()
    return 0


def main(argv: list[str] | None = None) -> int:
    args = sys.argv[1:] if argv is None else argv
    if args in (["--help"], ["-h"]):
        sys.stdout.write(_USAGE + help_banner())
        return 0
    if args == ["--version"]:
        print(f"zelkora_finance {__version__}")
        return 0
    if not args or args == ["-"]:
        return _batch(sys.stdin.buffer, sys.stdout.buffer)
    if args[0].startswith("-"):
        print(f"zelkora_finance: unknown option {args[0]}\nTry 'python3 -m zelkora_finance --help'.",
              file=sys.stderr)
        return _EXIT_ERROR
    # Arguments arrive decoded with surrogateescape; the library reads bytes.
    line = " ".join(args).encode("utf-8", "surrogateescape")
    kind, _, text = _core.calc_line(line)
    if kind == _REPLY_BANNER:
        sys.stdout.write(help_banner())
        sys.stdout.flush()
    stream = sys.stdout if kind == _REPLY_RESULT else sys.stderr
    print(_shown(text, stream), file=stream)
    return 0 if kind == _REPLY_RESULT else _EXIT_ERROR


if __name__ == "__main__":
    sys.exit(main())
