#!/usr/bin/env python3
"""Fails on the older ways of doing what the system now does one way: a throw that spells out
CORVException's source position instead of ORV_THROW, a page that runs SQL on the request's
shared statement instead of Db() and its statements, a page that reads generated records
instead of typed rows, and page or domain code that runs on the connection's shared statement or
hands a raw query around where the connection is what its typed statements need.

Each rule names the files that still do it the old way, and the lists can only shrink: a file
that is not listed fails. A listed file that no longer does it is named as a reminder to take it
off the list, without failing, so that converting a file never breaks the build of a branch that
has not seen the list change.

Usage: check-one-way.py [source folder]"""
import os
import re
import sys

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
        "what": "runs on the connection's shared statement or takes a raw query (StatementQuery(), "
                "CODBCQuery& or CODBCQuery*) instead of the connection",
        "pattern": re.compile(r"\bStatementQuery\s*\(|\bCODBCQuery\s*[&*]"),
        "folders": ["domain", "pages"],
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
                    if rule["pattern"].search(f.read()):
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
