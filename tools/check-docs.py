#!/usr/bin/env python3
"""The docs are tested: README.md and docs/*.md, their examples run and their
paths checked, as jq tests its manual.

    tools/check-docs.py [--program PATH] [--python PYTHON] [--node-modules DIR]

Examples. A fenced block is run when its language is one of these (any other
block is prose to this check):

  ```console          a shell session: each "$ " line is run by bash (a
  $ zelkora-finance pv 1000 0.05 10     "> " line continues it), in a
  Present Value: 613.91 (...)           fresh folder, with the program on
  ```                                   PATH; what it writes to standard
                                        output and error, in one stream,
                                        must be the lines that follow,
                                        exactly.
  ```pycon            Python's doctest: ">>> " and "... " lines, then the
  >>> npf.pv(...)     expected output; run by --python's interpreter with
  ```                 `import zelkora_finance as npf` done.
  ```node             the npm package in Node: each "> " line an expression
  > pmt(0.01, 12, 500)    with every export of the package in scope, then
  -44.42438...            util.inspect's text of its value, exactly.
  ```

An HTML comment on the line just before the fence says what the block needs,
so that a job that has not built it skips the block instead of failing:

  <!-- needs: program python -->

  program   zelkora-finance (--program, or build/release/cli/zelkora-finance)
  python    the Python package, importable by --python's interpreter
  node      node, and the npm package installed in --node-modules
  (a console block needs `program` unless it says otherwise; a pycon block
  needs `python`, a node block `node`)

Paths. Every relative link ([text](path), an anchor after # ignored) and
every `path` in backticks or in a console block's commands that starts with
a folder of the tree (docs/, tools/, web/ ...; ./ before it allowed) must
exist in the tree; paths under build/ are made by a build and are not
checked, nor ones with a * or a <placeholder>.

Exit status 0 when every example gave its output and every path exists, 1
otherwise; the blocks skipped are listed.
"""

from __future__ import annotations

import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOCS = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
RUN = {"console": "program", "pycon": "python", "node": "node"}
FENCE = re.compile(r"^(\s*)(```+)\s*([\w+-]*)")
NEEDS = re.compile(r"<!--\s*needs:\s*([\w\s]*?)\s*-->")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
TICKED = re.compile(r"`([^`\n]+)`")
TOP = {p.name for p in ROOT.iterdir() if p.is_dir() and not p.name.startswith(".") and p.name != "build"} | {".ci"}


def blocks(text: str):
    """(language, needs, first line number, lines) of each fenced block."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, fence, language = m.groups()
        needs = NEEDS.search(lines[i - 1]) if i > 0 else None
        body = []
        j = i + 1
        while j < len(lines) and not lines[j].strip().startswith(fence):
            body.append(lines[j][len(indent):] if lines[j].startswith(indent) else lines[j].lstrip())
            j += 1
        yield language, (needs.group(1).split() if needs else None), i + 1, body
        i = j + 1


def repository_paths(text: str):
    """The words of text that name a file of the tree: a top folder, then more."""
    for word in re.split(r"[\s\"'=(),;:<>|&]+", text):
        word = word.rstrip(".")
        if word.startswith("./"):
            word = word[2:]
        head, _, rest = word.partition("/")
        if head in TOP and rest and not any(c in word for c in "*<>{}$") and not word.startswith("build/"):
            yield word


def check_paths(doc: Path, text: str, console: list[str]) -> list[str]:
    problems = []
    prose = re.sub(r"```.*?```", "", text, flags=re.S)
    wanted = [(m.group(1), "link") for m in LINK.finditer(prose)]
    wanted += [(p, "path") for m in TICKED.finditer(prose) for p in repository_paths(m.group(1))]
    wanted += [(p, "path") for line in console for p in repository_paths(line)]
    for target, kind in wanted:
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            continue  # a URL, or an anchor in the page itself
        path = target.split("#")[0]
        base = doc.parent if kind == "link" else ROOT
        if path and not (base / path).exists():
            problems.append(f"{doc.relative_to(ROOT)}: {kind} {target} does not exist")
    return problems


def run_console(body: list[str], env: dict[str, str]) -> tuple[str, str]:
    """The session's shown text and the text its commands gave, in its form."""
    shown, got = [], []
    i = 0
    while i < len(body):
        line = body[i]
        if not line.startswith("$ "):
            i += 1
            continue
        command = [line[2:]]
        shown.append(line)
        got.append(line)
        i += 1
        while i < len(body) and body[i].startswith("> "):
            command.append(body[i][2:])
            shown.append(body[i])
            got.append(body[i])
            i += 1
        while i < len(body) and not body[i].startswith("$ "):
            shown.append(body[i])
            i += 1
        with tempfile.TemporaryDirectory() as folder:
            result = subprocess.run(["bash", "-c", "\n".join(command) + "\n"], cwd=folder, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        output = result.stdout.decode("utf-8", "replace")
        got.extend(output.rstrip("\n").split("\n") if output else [])
    while shown and shown[-1] == "":
        shown.pop()
    return "\n".join(shown), "\n".join(got)


def run_pycon(body: list[str], python: str, env: dict[str, str], name: str) -> str:
    """doctest's report for the block, empty when it passed."""
    script = (
        "import doctest, sys\n"
        "import zelkora_finance as npf\n"
        "text = sys.stdin.read()\n"
        "test = doctest.DocTestParser().get_doctest(text, {'npf': npf}, sys.argv[1], sys.argv[1], 0)\n"
        "runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)\n"
        "runner.run(test)\n"
        "sys.exit(1 if runner.failures else 0)\n")
    result = subprocess.run([python, "-c", script, name], input="\n".join(body).encode(), env=env,
                            capture_output=True, timeout=120)
    return "" if result.returncode == 0 else (result.stdout + result.stderr).decode("utf-8", "replace")


NODE_RUNNER = """
import * as z from 'zelkora-calculator-finance';
import { inspect } from 'node:util';
import { readFileSync } from 'node:fs';
Object.assign(globalThis, z);
for (const expression of JSON.parse(readFileSync(0, 'utf8'))) {
  console.log(`> ${expression}`);
  console.log(inspect((0, eval)(expression)));
}
"""


def run_node(body: list[str], node_modules: Path, env: dict[str, str]) -> str:
    """The session as node gives it, in its form."""
    import json
    expressions = [line[2:] for line in body if line.startswith("> ")]
    with tempfile.TemporaryDirectory() as folder:
        (Path(folder) / "node_modules").symlink_to(node_modules)
        (Path(folder) / "run.mjs").write_text(NODE_RUNNER, encoding="utf-8")
        result = subprocess.run(["node", "run.mjs"], cwd=folder, env=env, input=json.dumps(expressions).encode(),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return result.stdout.decode("utf-8", "replace").rstrip("\n")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", help="zelkora-finance to run the console blocks with")
    parser.add_argument("--python", help="an interpreter that imports zelkora_finance, for the pycon blocks")
    parser.add_argument("--node-modules", help="a node_modules folder with zelkora-calculator-finance in it")
    args = parser.parse_args()
    program = Path(args.program or ROOT / "build" / "release" / "cli" / "zelkora-finance").resolve()
    have = set()
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    env.update(LANG="C.UTF-8", TZ="UTC", NO_COLOR="1", HOME=tempfile.gettempdir())
    if program.is_file() and os.access(program, os.X_OK):
        have.add("program")
        env["PATH"] = f"{program.parent}{os.pathsep}{env.get('PATH', '')}"
    if args.python and subprocess.run([args.python, "-c", "import zelkora_finance"], env=env,
                                      capture_output=True).returncode == 0:
        have.add("python")
    node_modules = Path(args.node_modules).resolve() if args.node_modules else None
    if node_modules and (node_modules / "zelkora-calculator-finance").is_dir():
        have.add("node")
    problems, ran, skipped = [], 0, []
    for doc in DOCS:
        text = doc.read_text(encoding="utf-8")
        console_lines = []
        for language, needs, line, body in blocks(text):
            if language not in RUN:
                continue
            where = f"{doc.relative_to(ROOT)}:{line}"
            if language == "console":
                console_lines += [b[2:] for b in body if b.startswith(("$ ", "> "))]
            missing = sorted(set(needs if needs is not None else [RUN[language]]) - have)
            if missing:
                skipped.append(f"{where} (needs {' '.join(missing)})")
                continue
            ran += 1
            if language == "console":
                shown, got = run_console(body, env)
                if shown != got:
                    problems.append(f"{where}: the session gives\n{got}\n--- where the page shows\n{shown}")
            elif language == "node":
                shown = "\n".join(body).rstrip("\n")
                got = run_node(body, node_modules, env)
                if shown != got:
                    problems.append(f"{where}: node gives\n{got}\n--- where the page shows\n{shown}")
            else:
                report = run_pycon(body, args.python, env, where)
                if report:
                    problems.append(f"{where}: {report}")
        problems += check_paths(doc, text, console_lines)
    for s in skipped:
        print(f"skipped: {s}")
    for p in problems:
        print(f"FAIL: {p}", file=sys.stderr)
    print(f"check-docs: {ran} examples run, {len(skipped)} skipped, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
