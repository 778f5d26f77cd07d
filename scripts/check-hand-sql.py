#!/usr/bin/env python3
"""Finds hand-written database access in C++ sources: columns or parameters bound by hand
(BindCol, BindParam, SQLBindParameter), NULL indicators read by hand (SQL_NULL_DATA) and SQL
written as a C++ string ("SELECT ...", "INSERT ...", "UPDATE ...", "DELETE ..."). Statements
belong in statement files (Name.sql beside Name.cpp, scripts/gen-statements.py) and run through
db/Statement.h, which binds and reads every value itself.

Prints each finding as path:line: text and exits 1 when there is one.

Usage: check-hand-sql.py <source root> <folder>..."""
import os
import re
import sys

HAND = re.compile(r"\b(BindCol\w*|BindParam\w*|SQLBindParameter|SQL_NULL_DATA)\b")
SQL_STRING = re.compile(r'"\s*(SELECT|INSERT|UPDATE|DELETE)\s')

# Files that other changes are converting now; an entry goes when its file is clean.
PENDING = {
    "domain/AttachmentLinks.cpp",
    "domain/TicketConversation.cpp",
    "domain/TicketMerge.cpp",
    "domain/TicketReadRule.cpp",
}


def code_of(line):
    """The line without a // comment (one that starts outside a string)."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        elif not quoted and line.startswith("//", i):
            return line[:i]
    return line


def findings(root, folders):
    for folder in folders:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                if relative in PENDING:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = code_of(line)
                        if HAND.search(code) or SQL_STRING.search(code):
                            yield f"{relative}:{number}: {line.strip()}"


def main(argv):
    if len(argv) < 3:
        print(__doc__.rsplit("Usage: ", 1)[1].strip(), file=sys.stderr)
        return 2
    found = list(findings(argv[1], argv[2:]))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} lines of hand-written database access: declare the statements in a "
              "statement file", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
