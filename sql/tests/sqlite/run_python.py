"""run_python.py EXTENSION DIR: runs DIR/zelkora_finance.sql through Python's
sqlite3 module with the extension loaded, as run-shell.sh does through the
shell: the same rows, printed as the shell prints them (columns joined by
'|', NULL as nothing), and the same errors."""
import os
import sqlite3
import sys


def main(extension, folder):
    with open(os.path.join(folder, "zelkora_finance.sql"), encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    with open(os.path.join(folder, "zelkora_finance.expected"), encoding="utf-8") as f:
        expected = f.read().splitlines()
    db = sqlite3.connect(":memory:", isolation_level=None)
    if not hasattr(db, "enable_load_extension"):
        print("skipped: this Python's sqlite3 module cannot load extensions", file=sys.stderr)
        return 77
    db.enable_load_extension(True)
    db.load_extension(os.path.splitext(extension)[0])
    db.enable_load_extension(False)
    rows, failures, statement, error = [], [], "", None
    for line in lines:
        if line.startswith("-- error: ") and not statement.strip():
            error = line[len("-- error: "):].strip()
            continue
        statement += line
        if not sqlite3.complete_statement(statement):
            continue
        text, statement = statement, ""
        try:
            result = db.execute(text).fetchall()
        except sqlite3.Error as e:
            if error is None or error not in str(e):
                failures.append(f"unexpected error {e!s} from {text.strip()}")
        else:
            if error is not None:
                failures.append(f"no error '{error}' from {text.strip()}")
            rows += ["|".join("" if c is None else str(c) for c in row) for row in result]
        error = None
    if rows != expected:
        for i, (want, got) in enumerate(zip(expected, rows)):
            if want != got:
                failures.append(f"row {i + 1}: expected {want!r}, got {got!r}")
                break
        if len(rows) != len(expected):
            failures.append(f"{len(expected)} rows expected, {len(rows)} got")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"python sqlite3 {sqlite3.sqlite_version}: {len(rows)} rows as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
