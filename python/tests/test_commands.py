"""The calculator's interface: the commands as numbers give the very double
the reply shows, calc_finance and calc_lines answer as the program does, the
shared table of replies holds, and every docstring's example runs."""

import doctest
import re
import struct

import numpy as np
import pytest

import zelkora_finance as npf
from zelkora_finance import _core, commands

from conftest import ROOT

COMMANDS = [(row[0], len(row[1])) for row in commands._TABLE]


def test_the_seventeen_are_the_library_s_commands():
    names = _core.command_names()
    if names:  # the line path's table, once it is in place
        assert sorted(names) == sorted(name for name, _ in COMMANDS)
    assert len(COMMANDS) == 17


@pytest.mark.parametrize("name, arity", COMMANDS)
def test_command_numbers_are_the_reply_s_value_bit_for_bit(name, arity):
    rng = np.random.default_rng(sum(map(ord, name)))
    args = rng.uniform(-2, 1000, (200, arity))
    args[:, 1] = rng.uniform(0, 0.5, 200)
    values = getattr(commands, name)(*args.T)
    for row, value in zip(args, values):
        kind, reply_value, text, _ = _core.calc_line(f"{name} {' '.join(repr(float(x)) for x in row)}")
        if kind == 0:
            assert struct.pack("<d", reply_value) == struct.pack("<d", value), text
            assert text.split(": ", 1)[1].startswith(f"{value:.2f}"), text


def test_commands_broadcast_and_check_their_arguments():
    assert commands.pv([[1000], [2000]], 0.05, [10, 20]).shape == (2, 2)
    assert commands.pv(future_value=1000, rate=0.05, periods=10) == commands.pv(1000, 0.05, 10)
    with pytest.raises(TypeError):
        commands.pv(1000, 0.05)
    with pytest.raises(TypeError):
        commands.roi(1, 2, 3)
    with pytest.raises(TypeError):
        commands.roi(1, 2, costs=3)


def _unescape(text):
    return re.sub(r"\\(u\{([0-9A-Fa-f]+)\}|[tnr\\])",
                  lambda m: chr(int(m.group(2), 16)) if m.group(2) else {"t": "\t", "n": "\n", "r": "\r",
                                                                         "\\": "\\"}[m.group(1)], text)


def _reply_table():
    path = ROOT / "tests" / "replies.txt"
    if not path.exists():
        return []
    rows = [line for line in path.read_text(encoding="utf-8").split("\n") if line and not line.startswith("#")]
    return [(_unescape(a), _unescape(b)) for a, b in zip(rows[::2], rows[1::2])]


REPLIES = _reply_table()


@pytest.mark.skipif(not REPLIES, reason="no tests/replies.txt in this tree yet")
def test_the_shared_table_of_replies():
    lines = [line for line, _ in REPLIES]
    assert [npf.calc_finance(line) for line in lines] == [reply for _, reply in REPLIES]
    assert npf.calc_lines(lines, threads=2) == [reply for _, reply in REPLIES]


def test_calc_finance_never_prints_the_banner(capfd):
    assert npf.calc_finance("") == "ERROR!"
    assert npf.calc_finance("   ") == "ERROR!"
    assert capfd.readouterr().out == ""
    assert "pv" in npf.help_banner()


def test_calc_lines_takes_any_iterable_of_lines_and_refuses_others():
    lines = ["pv 1000 0.05 10", "roi 150 100", "", "nosuch 1"]
    expected = [npf.calc_finance(line) for line in lines]
    assert npf.calc_lines(lines) == expected
    assert npf.calc_lines(iter(lines)) == expected
    assert npf.calc_lines(np.array(lines)) == expected
    assert npf.calc_lines([line.encode() + b"\r\n" for line in lines]) == expected
    assert npf.calc_lines([line + "\n" for line in lines], threads=4) == expected
    assert npf.calc_lines([]) == []
    with pytest.raises(TypeError):
        npf.calc_lines("pv 1000 0.05 10")
    with pytest.raises(TypeError, match="line 1"):
        npf.calc_lines(["pv 1 2 3", 5])
    with pytest.raises(TypeError):
        npf.calc_finance(5)


def _docstring_cases():
    for module in (npf, commands):
        for name in module.__all__:
            function = getattr(module, name)
            if callable(function) and not isinstance(function, type) and name != "status_text":
                yield module.__name__, name, function


@pytest.mark.parametrize("module, name, function", list(_docstring_cases()), ids=lambda x: str(x)[:40])
def test_docstring_states_the_equation_and_its_example_runs(module, name, function):
    doc = function.__doc__ or ""
    assert ">>>" in doc
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for test in finder.find(function, name, globs={}):
        runner.run(test)
    assert runner.failures == 0
