"""calc_lines against the native program's batch mode on seeded command
lines, and python3 -m zelkora_finance against the program's one-line mode."""

import os
import random
import subprocess
import sys
from pathlib import Path

import pytest

import zelkora_finance as npf

from conftest import native_program

PROGRAM = native_program()
NAMES = [row[0] for row in npf.commands._TABLE]
# ZELKORA_PYTHON_LINES: more lines for a longer run by hand.
LINE_COUNT = int(os.environ.get("ZELKORA_PYTHON_LINES", "100000"))


def _number(rng):
    kind = rng.randrange(10)
    if kind == 0:
        return rng.choice(["0", "-0", "1e308", "1e-320", "inf", "nan", "1,000", "abc", "0x10", ".5", "5."])
    if kind == 1:
        return repr(rng.uniform(-1e12, 1e12))
    if kind == 2:
        return str(rng.randrange(-100, 1000))
    return f"{rng.uniform(-1, 2):.{rng.randrange(1, 8)}f}"


def seeded_lines(count, seed=20261218):
    """Command lines of every kind: results, usage lines, unknown names,
    blank and over-long lines, tabs and non-ASCII text."""
    rng = random.Random(seed)
    lines = []
    for _ in range(count):
        kind = rng.randrange(20)
        if kind == 0:
            lines.append(rng.choice(["", " ", "\t", "  \t "]))
        elif kind == 1:
            lines.append(rng.choice(["PV 1 2 3", "nosuch 1 2", "pvv", "prix 1 €", "ünïcödé 5", "x" * 90]))
        else:
            name = rng.choice(NAMES)
            numbers = [_number(rng) for _ in range(rng.randrange(0, 6))]
            separator = rng.choice([" ", "  ", "\t", " \t"])
            lines.append(separator.join([name, *numbers]) + rng.choice(["", "", " ", "\t"]))
    return lines


@pytest.fixture(scope="module")
def seeded_replies():
    lines = seeded_lines(LINE_COUNT)
    native = subprocess.run([PROGRAM, "-"], input="\n".join(lines).encode() + b"\n", capture_output=True,
                            check=True).stdout.decode("utf-8").split("\n")
    assert native[-1] == ""
    return lines, native[:-1]


@pytest.mark.skipif(PROGRAM is None, reason="no zelkora-finance program built")
@pytest.mark.parametrize("threads", [1, 3])
def test_calc_lines_answers_as_the_program_s_batch_mode(seeded_replies, threads):
    lines, native = seeded_replies
    ours = npf.calc_lines(lines, threads=threads)
    assert len(ours) == len(native)
    mismatches = [(line, a, b) for line, a, b in zip(lines, ours, native) if a != b]
    assert mismatches[:5] == []


def _run(*args, stdin=b""):
    return subprocess.run([sys.executable, "-m", "zelkora_finance", *args], input=stdin, capture_output=True,
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})


@pytest.mark.parametrize("args", [["pv", "1000", "0.05", "10"], ["pv", "1000"], ["nosuch", "1"], ["roi", "150", "100"],
                                  ["pv", "1" * 100], ["pv", "1,000", "6", "10"], ["-q", "pv", "1,000", "6", "10"],
                                  ["ci", "1e300", "abc", "0.5e-7", "x"], ["help"], [""]])
def test_module_behaves_like_the_program(args):
    ours = _run(*args)
    line = " ".join(a for a in args if a != "-q")
    kind = npf._core.calc_line(line)[0]
    if line != "help":
        assert ours.returncode == (0 if kind == 0 else 2)
        stream = ours.stdout if kind == 0 else ours.stderr
        assert stream.decode().startswith(npf.calc_finance(line) + "\n")
    if PROGRAM is not None:
        native = subprocess.run([PROGRAM, *args], capture_output=True)
        assert (ours.returncode, ours.stdout, ours.stderr) == (native.returncode, native.stdout, native.stderr)


@pytest.mark.parametrize("options", [["-"], [], ["-j", "3"], ["-j2", "-"], ["--jobs=0"]])
def test_module_answers_standard_input_line_by_line(options):
    lines = seeded_lines(20000, seed=5)
    text = "\ufeff" + "\r\n".join(lines) + "\r\n"
    ours = _run(*options, stdin=text.encode())
    assert ours.returncode == 0
    assert ours.stdout.decode().split("\n")[:-1] == npf.calc_lines(lines)
    if PROGRAM is not None:
        native = subprocess.run([PROGRAM, *options], input=text.encode(), capture_output=True)
        assert ours.stdout == native.stdout


def _notes_table():
    """tests/notes.txt: (line, the "note: " lines the program writes for it)."""
    path = Path(__file__).resolve().parents[2] / "tests" / "notes.txt"
    if not path.exists():
        return []
    text = "\n".join(row for row in path.read_text(encoding="utf-8").split("\n") if not row.startswith("#"))
    return [(case.split("\n")[0], "".join(f"{row}\n" for row in case.split("\n")[1:]))
            for case in (c.strip("\n") for c in text.split("\n\n")) if case]


@pytest.mark.parametrize("line, notes", _notes_table())
def test_module_writes_the_library_s_notes(line, notes):
    ours = _run(*line.split(" "))
    assert (ours.returncode, ours.stderr.decode()) == (0, notes)


@pytest.mark.parametrize("text, replies", [
    (b"pv 1000 0.05 10\rfv 1000 0.05 10", 2),
    (b"pv 1000 0.05 10\r\nfv 1000 0.05 10\n", 2),
    (b"pv 1000 0.05 10\r\rfv 1000 0.05 10\r", 3),
    (b"pv 1000 0.05 10\n\r\n", 2),
])
def test_module_ends_a_line_at_a_lone_cr_as_the_program_does(text, replies):
    ours = _run("-", stdin=text)
    assert ours.stdout.count(b"\n") == replies
    if PROGRAM is not None:
        assert ours.stdout == subprocess.run([PROGRAM, "-"], input=text, capture_output=True).stdout


def test_module_refuses_a_bad_job_count():
    assert _run("-j", "x").returncode == 2
    assert _run("--jobs=2000").returncode == 2


def test_module_options():
    assert _run("--version").stdout.decode() == f"zelkora_finance {npf.__version__}\n"
    assert _run("--help").returncode == 0
    assert _run("--nosuch").returncode == 2
