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

import ctypes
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
_REPLY_ERROR = 3
_REPLY_BANNER = 4
_LINE_MAX = 79  # ZELKORA_FINANCE_LINE_MAX of command_entry.h
_EXIT_ERROR = 2
_CONTROLS = {c: "?" for c in [*range(0x20), *range(0x7F, 0xA0)]}


class _TokenNote(ctypes.Structure):
    # zf_token_note of line.h.
    _fields_ = [("offset", ctypes.c_size_t), ("length", ctypes.c_size_t), ("value", ctypes.c_double),
                ("flags", ctypes.c_uint)]


_NOTE_BYTES = 320  # ZF_NOTE_BYTES of line.h
_note_text = None


def _library_note_text():
    """The typed library's zf_note_text: the library the extension has loaded (beside it in a wheel)."""
    global _note_text
    if _note_text is None:
        name = "libZelkoraFinanceNumbers.so.1"
        beside = os.path.join(os.path.dirname(_core.__file__), name)
        library = ctypes.CDLL(beside if os.path.exists(beside) else name)
        _note_text = library.zf_note_text
        _note_text.argtypes = [ctypes.c_char_p, ctypes.POINTER(_TokenNote), ctypes.c_char_p, ctypes.c_size_t]
        _note_text.restype = ctypes.c_size_t
    return _note_text


def _notes(line: bytes, notes) -> bytes:
    """A "note: " line for each note, in the library's words, as the program writes them."""
    out = []
    for offset, length, value, flags in notes:
        if flags == 0:
            continue
        text = ctypes.create_string_buffer(_NOTE_BYTES)
        n = _library_note_text()(line, ctypes.byref(_TokenNote(offset, length, value, flags)), text, _NOTE_BYTES)
        out.append(b"note: " + text.raw[:n] + b"\n")
    return b"".join(out)


def _shown(text: str, stream) -> str:
    return text.translate(_CONTROLS) if stream.isatty() else text


def _lines(stdin):
    """Standard input's lines as the program reads them: each ends at LF, CR LF or a lone CR."""
    for raw in stdin:
        if raw.endswith(b"\r\n"):
            raw = raw[:-2]
        elif raw.endswith((b"\n", b"\r")):
            raw = raw[:-1]
        yield from raw.split(b"\r")


def _batch(stdin, stdout, threads: int) -> int:
    chunk = []
    first = True
    for line in _lines(stdin):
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
        if kind == _REPLY_ERROR and len(line) > _LINE_MAX:
            sys.stderr.buffer.write(f"note: a command line holds at most {_LINE_MAX} bytes; this one is longer\n".encode())
        sys.stderr.buffer.write(_notes(line, notes))
        sys.stderr.flush()
    return 0 if kind == _REPLY_RESULT else _EXIT_ERROR


if __name__ == "__main__":
    sys.exit(main())
