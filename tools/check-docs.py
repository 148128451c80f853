#!/usr/bin/env python3
"""The docs are tested: README.md and docs/*.md, their examples run and their
paths checked, as jq tests its manual.

    tools/check-docs.py [--build DIR] [--program PATH] [--python PYTHON] [--node-modules DIR]

Every fenced block is run and its output compared, or says why it is not.
A block is run when its language is one of these:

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
  ```c                a whole program, compiled (-Wall -Wextra -Werror) with
                      include/ and linked with the build's two libraries;
                      it must exit 0 and print the output block after it.
  ```sql              run by sqlite3 with the build's extension to load
                      (`.load libzelkora_finance_sqlite`), after the page's
                      earlier SQLite blocks, so a page's blocks are one
                      session; with `needs: postgresql`, by psql (quiet, no
                      footer) in a server of its own
                      (sql/tests/postgresql/with-server.sh) whose one
                      database runs all the page's PostgreSQL blocks in turn.
                      Its output block must follow.

An output block is a plain or ```text block after a c or sql block (prose may
come between); lines are compared without trailing spaces.

An HTML comment on the line just before the fence says what the block needs,
so that a job that has not built it skips the block instead of failing, or
why the block is not run at all (a set-up step, a build, a diagram); the
output block after a not-run block is not run either:

  <!-- needs: program python -->
  <!-- not run: installs packages -->

  program     zelkora-finance (--program, or DIR/cli/zelkora-finance)
  python      the Python package, importable by --python's interpreter
  node        node, and the npm package installed in --node-modules
  c           cc (or $CC), and DIR/libZelkoraFinanceNumbers.so and
              DIR/libZelkoraCalculatorFinance.so (DIR is --build,
              build/release by default)
  sqlite      sqlite3, and DIR/sql/libzelkora_finance_sqlite.so
  postgresql  pg_config's postgres, initdb, pg_ctl and psql, and the
              extension's files in DIR/sql
  (a console block needs `program` unless it says otherwise, a pycon block
  `python`, a node block `node`, a c block `c`, an sql block `sqlite`)

A block of any other language, or a plain block that is no output, without
a `not run:` comment is a failure.

Paths. Every relative link ([text](path), an anchor after # ignored) and
every `path` in backticks or in a console block's commands that starts with
a folder of the tree (docs/, tools/, web/ ...; ./ before it allowed) must
exist in the tree; paths under build/ are made by a build and are not
checked, nor ones with a * or a <placeholder>.

Exit status 0 when every example gave its output and every path exists, 1
otherwise; the blocks skipped are listed, each with why.
"""

from __future__ import annotations

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOCS = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
# The part each runnable language needs by default; an ```sql block is run by
# SQLite unless it says `needs: postgresql`.
RUN = {"console": "program", "pycon": "python", "node": "node", "c": "c", "sql": "sqlite"}
OUTPUT = {"", "text"}  # the languages of a block that shows the one before's output
FENCE = re.compile(r"^(\s*)(```+)\s*([\w+-]*)")
NEEDS = re.compile(r"<!--\s*needs:\s*([\w\s]*?)\s*-->")
NOT_RUN = re.compile(r"<!--\s*not run:\s*(.*?)\s*-->")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
TICKED = re.compile(r"`([^`\n]+)`")
TOP = {p.name for p in ROOT.iterdir() if p.is_dir() and not p.name.startswith(".") and p.name != "build"} | {".ci"}


class Block:
    def __init__(self, language, needs, not_run, line, body):
        self.language, self.needs, self.not_run, self.line, self.body = language, needs, not_run, line, body
        self.output = None  # the Block showing this one's output, if any


def blocks(text: str) -> list[Block]:
    """The fenced blocks of text, in order; a c, sql or not-run block takes the
    plain or ```text block after it (only prose between) as its output."""
    lines = text.split("\n")
    found = []
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, fence, language = m.groups()
        before = lines[i - 1] if i > 0 else ""
        needs, not_run = NEEDS.search(before), NOT_RUN.search(before)
        body = []
        j = i + 1
        while j < len(lines) and not lines[j].strip().startswith(fence):
            body.append(lines[j][len(indent):] if lines[j].startswith(indent) else lines[j].lstrip())
            j += 1
        block = Block(language, needs.group(1).split() if needs else None, not_run.group(1) if not_run else None,
                      i + 1, body)
        previous = found[-1] if found else None
        if (language in OUTPUT and not needs and not not_run and previous and previous.output is None
                and (previous.language in ("c", "sql") or previous.not_run)):
            previous.output = block
        else:
            found.append(block)
        i = j + 1
    return found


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


def lines_of(text: str) -> str:
    """text as compared: trailing spaces and blank lines gone."""
    return "\n".join(line.rstrip() for line in text.rstrip().split("\n"))


def run_c(body: list[str], build: Path, env: dict[str, str]) -> str:
    """What the program gives, compiled against include/ and the build's libraries."""
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder) / "example.c"
        source.write_text("\n".join(body) + "\n", encoding="utf-8")
        compiled = subprocess.run(
            [env.get("CC", "cc"), "-std=c11", "-Wall", "-Wextra", "-Werror", f"-I{ROOT / 'include'}", str(source),
             f"-L{build}", "-lZelkoraFinanceNumbers", "-lZelkoraCalculatorFinance", "-lm",
             f"-Wl,-rpath,{build}", "-o", str(Path(folder) / "example")],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if compiled.returncode != 0:
            return "does not compile:\n" + compiled.stdout.decode("utf-8", "replace")
        result = subprocess.run([str(Path(folder) / "example")], cwd=folder, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=60)
        output = result.stdout.decode("utf-8", "replace")
        return output if result.returncode == 0 else f"{output}exit status {result.returncode}"


def run_sqlite(session: list[list[str]], extension: Path, env: dict[str, str]) -> str:
    """What the last block of session gives in sqlite3, the blocks before run first."""
    script = ".bail on\n.output /dev/null\n" + "".join("\n".join(b) + "\n" for b in session[:-1])
    script += ".output stdout\n" + "\n".join(session[-1]) + "\n"
    env = dict(env, LD_LIBRARY_PATH=f"{extension.parent}{os.pathsep}{env.get('LD_LIBRARY_PATH', '')}")
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run(["sqlite3", "-batch", ":memory:"], cwd=folder, env=env, input=script.encode(),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return result.stdout.decode("utf-8", "replace")


def run_postgresql(session: list[list[str]], build: Path, env: dict[str, str]) -> list[str]:
    """What each block gives in psql, one after the other in one database of a
    server of its own (sql/tests/postgresql/with-server.sh)."""
    sql = build / "sql"
    scripts = sorted(sql.glob("zelkora_finance--*.sql"))
    with tempfile.TemporaryDirectory() as folder:
        for k, body in enumerate(session):
            (Path(folder) / f"{k:03}.sql").write_text("\n".join(body) + "\n", encoding="utf-8")
        driver = ('for f in "$1"/*.sql; do "$PG_BINDIR/psql" -X -q -v ON_ERROR_STOP=1 -P footer=off '
                  '-d postgres -f "$f" >"$f.out" 2>&1 || true; done')
        env = dict(env, LD_LIBRARY_PATH=f"{build}{os.pathsep}{env.get('LD_LIBRARY_PATH', '')}")
        result = subprocess.run(
            ["bash", str(ROOT / "sql/tests/postgresql/with-server.sh"), "pg_config", str(sql / "zelkora_finance.so"),
             str(sql / "zelkora_finance.control"), str(scripts[-1]), "bash", "-c", driver, "driver", folder],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            return [f"the server did not run: {result.stdout.decode('utf-8', 'replace')}"] * len(session)
        return [(Path(folder) / f"{k:03}.sql.out").read_text(encoding="utf-8", errors="replace")
                for k in range(len(session))]


def parts(args, build: Path, program: Path, env: dict[str, str]) -> set[str]:
    """The parts this run can use to run blocks."""
    have = set()
    if program.is_file() and os.access(program, os.X_OK):
        have.add("program")
    if args.python and subprocess.run([args.python, "-c", "import zelkora_finance"], env=env,
                                      capture_output=True).returncode == 0:
        have.add("python")
    node_modules = Path(args.node_modules).resolve() if args.node_modules else None
    if node_modules and (node_modules / "zelkora-calculator-finance").is_dir():
        have.add("node")
    libraries = all((build / f"lib{name}.so").exists() for name in ("ZelkoraFinanceNumbers", "ZelkoraCalculatorFinance"))
    if libraries and shutil.which(env.get("CC", "cc"), path=env.get("PATH")):
        have.add("c")
    if (build / "sql" / "libzelkora_finance_sqlite.so").exists() and shutil.which("sqlite3", path=env.get("PATH")):
        have.add("sqlite")
    sql = build / "sql"
    if ((sql / "zelkora_finance.so").exists() and list(sql.glob("zelkora_finance--*.sql"))
            and shutil.which("pg_config", path=env.get("PATH"))):
        bindir = subprocess.run(["pg_config", "--bindir"], capture_output=True, text=True).stdout.strip()
        if all(os.access(Path(bindir) / p, os.X_OK) for p in ("postgres", "initdb", "pg_ctl", "psql")):
            have.add("postgresql")
    return have


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", help="the release build tree (its libraries and sql/), build/release by default")
    parser.add_argument("--program", help="zelkora-finance to run the console blocks with")
    parser.add_argument("--python", help="an interpreter that imports zelkora_finance, for the pycon blocks")
    parser.add_argument("--node-modules", help="a node_modules folder with zelkora-calculator-finance in it")
    parser.add_argument("--without", action="append", default=[], metavar="PART",
                        help="a part not to use even where it is found (c, say, for a sanitizer build's "
                             "libraries, which a plain compiler cannot link)")
    args = parser.parse_args()
    build = Path(args.build or ROOT / "build" / "release").resolve()
    program = Path(args.program or build / "cli" / "zelkora-finance").resolve()
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    env.update(LANG="C.UTF-8", TZ="UTC", NO_COLOR="1", HOME=tempfile.gettempdir())
    have = parts(args, build, program, env) - set(args.without)
    if "program" in have:
        env["PATH"] = f"{program.parent}{os.pathsep}{env.get('PATH', '')}"
    node_modules = Path(args.node_modules).resolve() if "node" in have else None
    problems, ran, skipped = [], 0, []
    for doc in DOCS:
        text = doc.read_text(encoding="utf-8")
        console_lines = []
        sqlite_session, postgresql = [], []
        for block in blocks(text):
            where = f"{doc.relative_to(ROOT)}:{block.line}"
            if block.not_run is not None:
                if not block.not_run:
                    problems.append(f"{where}: a not-run block must say why")
                skipped.append(f"{where} ```{block.language}: not run: {block.not_run}")
                continue
            if block.language not in RUN:
                problems.append(f"{where}: a ```{block.language} block neither run nor marked "
                                "<!-- not run: why -->")
                continue
            language, body = block.language, block.body
            if language == "console":
                console_lines += [b[2:] for b in body if b.startswith(("$ ", "> "))]
            needs = block.needs if block.needs is not None else [RUN[language]]
            engine = "postgresql" if language == "sql" and "postgresql" in needs else "sqlite"
            if language in ("c", "sql") and block.output is None:
                problems.append(f"{where}: a ```{language} block with no output block after it")
                continue
            if language == "sql" and engine == "sqlite":
                sqlite_session.append(body)  # a later block runs after this one, run or not
            missing = sorted(set(needs) - have)
            if missing:
                skipped.append(f"{where} ```{language}: needs {' '.join(missing)}")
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
            elif language == "pycon":
                report = run_pycon(body, args.python, env, where)
                if report:
                    problems.append(f"{where}: {report}")
            else:
                if language == "c":
                    got = run_c(body, build, env)
                elif engine == "sqlite":
                    got = run_sqlite(sqlite_session, build / "sql" / "libzelkora_finance_sqlite.so", env)
                else:
                    postgresql.append((where, block))
                    continue
                shown = "\n".join(block.output.body)
                if lines_of(got) != lines_of(shown):
                    problems.append(f"{where}: the {language} example gives\n{got}\n--- where the page shows\n{shown}")
        if postgresql:
            for (where, block), got in zip(postgresql, run_postgresql([b.body for _, b in postgresql], build, env)):
                shown = "\n".join(block.output.body)
                if lines_of(got) != lines_of(shown):
                    problems.append(f"{where}: PostgreSQL gives\n{got}\n--- where the page shows\n{shown}")
        problems += check_paths(doc, text, console_lines)
    for s in skipped:
        print(f"skipped: {s}")
    for p in problems:
        print(f"FAIL: {p}", file=sys.stderr)
    print(f"check-docs: {ran} examples run, {len(skipped)} skipped, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
