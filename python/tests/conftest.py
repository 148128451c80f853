"""Shared helpers: where the tree and its native program are."""

import os
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def native_program():
    """The zelkora-finance program of this tree (ZELKORA_FINANCE_PROGRAM, or
    the release preset's), or None: one on PATH may be of another version."""
    candidates = [os.environ.get("ZELKORA_FINANCE_PROGRAM", ""), str(ROOT / "build/release/cli/zelkora-finance")]
    return next((c for c in candidates if c and os.access(c, os.X_OK)), None)
