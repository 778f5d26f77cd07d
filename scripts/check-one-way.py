#!/usr/bin/env python3
"""Fails on the older ways of doing what the system now does one way: a throw that spells out
CORVException's source position instead of ORV_THROW, a page that runs SQL on the request's
shared statement instead of Db() and its statements, and a page that reads generated records
instead of typed rows.

Each rule names the files that still do it the old way, and the lists can only shrink: a file
that is not listed fails. A listed file that no longer does it is named as a reminder to take it
off the list, without failing, so that converting a file never breaks the build of a branch that
has not seen the list change.

Usage: check-one-way.py [source folder]"""
import importlib.util
import os
import re
import sys


def load_hand_sql():
    """The hand-written database access check, whose patterns one rule below uses."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-hand-sql.py")
    spec = importlib.util.spec_from_file_location("check_hand_sql", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


HAND_SQL = load_hand_sql()

RULES = [
    {
        "what": "throws without ORV_THROW",
        "pattern": re.compile(r"\bthrow\s+CORVException\s*\("),
        "folders": ["archive", "backup", "db", "domain", "foundation", "host", "pages",
                    "platform", "runtime", "setup"],
        "except": ["foundation/Exceptions.h"],
        "still": [],
    },
    {
        "what": "uses the request's shared statement (m_statement)",
        "pattern": re.compile(r"\bm_statement\b"),
        "folders": ["pages"],
        "except": [],
        "still": [],
    },
    {
        "what": "uses the generated records (db/records/)",
        "pattern": re.compile(r'#\s*include\s*"db/records/'),
        "folders": ["pages"],
        "except": [],
        "still": [],
    },
    {
        # db/ is the statement machinery itself; sqlext/ is code the database runs.
        "what": "writes SQL or binds values by hand instead of in a statement file",
        "pattern": re.compile(r"^(?!\s*//).*(" + HAND_SQL.HAND.pattern + "|" +
                              HAND_SQL.SQL_STRING.pattern + ")", re.M),
        "folders": ["archive", "backup", "domain", "foundation", "host", "pages", "platform",
                    "runtime", "setup"],
        "except": [],
        "still": [],
    },
    {
        "what": "throws with a bare number where foundation/ErrorCodes.h names the code",
        "pattern": re.compile(r"\bORV_THROW\(\s*\d"),
        "folders": ["archive", "backup", "db", "domain", "foundation", "host", "pages",
                    "platform", "runtime", "setup"],
        "except": [],
        "still": [],
    },
]

SOURCE = re.compile(r"\.(cpp|h)$")


def offenders(root, rule):
    found = set()
    for folder in rule["folders"]:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if not SOURCE.search(name):
                    continue
                path = os.path.join(base, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                if relative in rule["except"]:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                # A generated file is held to its source by the generator's own test.
                if text.startswith(HAND_SQL.GENERATED):
                    continue
                if rule["pattern"].search(text):
                    found.add(relative)
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    failed = False
    for rule in RULES:
        found = offenders(root, rule)
        still = set(rule["still"])
        for path in sorted(found - still):
            print(f"{path}: {rule['what']}")
            failed = True
        for path in sorted(still - found):
            print(f"note: {path} no longer {rule['what']}; take it off the list in {argv[0]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
