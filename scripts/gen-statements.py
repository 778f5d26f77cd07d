#!/usr/bin/env python3
"""Makes a page's statement header (Page.sql.h) from its statement file (Page.sql).

A statement file holds the page's SQL as SQL, each statement under a line that names it:

    -- row CategoryRow(int32_t id = 0 @ID, std::string description @Description)
    -- kCategories "MsgComp.Categories": CategoryRow()
    SELECT TicketCategoryID,Description FROM TicketCategories ORDER BY Description;

    -- kRename "MsgComp.Rename": void(std::string, int32_t)
    UPDATE TicketCategories SET Description=?
        WHERE TicketCategoryID=?;

"-- row" declares a row type: its fields in the order of the select list. A field marked "@Name"
is also an XML attribute: CXMLChild(doc, "Category").Attrs(row) writes the marked fields as
attributes, in the order of the fields. "-- kName "Page.What":
Row(Params)" declares the statement kName (db/Statement.h) with that catalogue name; its text is
the lines below it up to a blank line or the next "--" line, joined by single blanks, without the
closing ";". Statements declared one after another as "-- kName[] ..." with one type make the
array kName, in their order. Any other "--" line is a comment and goes into the header above what
follows it.

The header declares the rows and statements in an unnamed namespace: it belongs to the one page
that includes it.

Usage: gen-statements.py <Page.sql> <Page.sql.h>"""
import os
import re
import sys

ROW = re.compile(r"^-- row (\w+)\((.*)\)\s*$")
STATEMENT = re.compile(r'^-- (k\w+)(\[\])? "([\w.]+)": (.+\(.*\))\s*$')
FIELD = re.compile(r"^(.+?)\s+(\w+)(\s*=\s*(.+?))?(\s+@(\w+))?$")


class Failure(Exception):
    pass


def split_top(text):
    """Splits at the commas outside <>, () and {}."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "<({":
            depth += 1
        elif c in ">)}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    last = text[start:].strip()
    if last:
        parts.append(last)
    return parts


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def row_lines(name, fields_text, where):
    fields = []
    for part in split_top(fields_text):
        m = FIELD.match(part)
        if not m:
            raise Failure(f"{where}: a field is a type, a name and maybe '= value': {part!r}")
        fields.append((m.group(1), m.group(2), m.group(4), m.group(6)))
    if not fields:
        raise Failure(f"{where}: row {name} has no fields")
    out = [f"struct {name} {{"]
    for type_, field, value, _ in fields:
        out.append(f"    {type_} {field}" + (f" = {value};" if value else "{};"))
    names = ", ".join(field for field in (f[1] for f in fields))
    out.append(f"    auto Columns() {{ return std::tie({names}); }}")
    attrs = "".join(f".Attr({cpp_string(attr)}, {field})" for _, field, _, attr in fields if attr)
    if attrs:
        out.append(f"    void WriteAttrs(CXMLChild& element) const {{ element{attrs}; }}")
    out.append("};")
    return out


def generate(source, lines):
    out, comments, pending = [], [], None
    seen = set()
    array = None  # (name, type, entries) of the array being declared

    def close_array():
        nonlocal array
        if array is None:
            return
        ident, signature, entries = array
        out.append(f"const CStatement<{signature}> {ident}[] = {{")
        out.extend(f"    {{{cpp_string(name)}, {cpp_string(sql)}}}," for name, sql in entries)
        out.append("};")
        array = None

    def finish():
        nonlocal pending, array
        if pending is None:
            return
        ident, is_array, name, signature, text, where = pending
        pending = None
        sql = " ".join(part.strip() for part in text).strip()
        if sql.endswith(";"):
            sql = sql[:-1].rstrip()
        if not sql:
            raise Failure(f"{where}: statement {ident} has no text")
        if is_array:
            if array is not None and array[0] == ident:
                if array[1] != signature:
                    raise Failure(f"{where}: {ident}[] holds statements of one type only")
                array[2].append((name, sql))
                return
            close_array()
            if ident in seen:
                raise Failure(f"{where}: {ident} is declared twice")
            seen.add(ident)
            array = (ident, signature, [(name, sql)])
            return
        close_array()
        if ident in seen:
            raise Failure(f"{where}: {ident} is declared twice")
        seen.add(ident)
        out.append(f"const CStatement<{signature}> {ident}{{{cpp_string(name)},")
        out.append(f"    {cpp_string(sql)}}};")

    for number, raw in enumerate(lines, 1):
        where = f"{source}:{number}"
        line = raw.rstrip("\n")
        stripped = line.strip()
        if pending is not None and stripped and not stripped.startswith("--"):
            pending[4].append(stripped)
            continue
        finish()
        if not stripped:
            continue
        if not stripped.startswith("--"):
            raise Failure(f"{where}: SQL text with no '-- kName \"Page.What\": Row(Params)' line")
        m = ROW.match(stripped)
        if m:
            close_array()
            out.extend(f"// {c}" if c else "//" for c in comments)
            comments = []
            out.extend(row_lines(m.group(1), m.group(2), where))
            continue
        m = STATEMENT.match(stripped)
        if m:
            if not (m.group(2) and array is not None and array[0] == m.group(1)):
                close_array()
                out.extend(f"// {c}" if c else "//" for c in comments)
                comments = []
            pending = (m.group(1), bool(m.group(2)), m.group(3), m.group(4), [], where)
            continue
        if stripped.startswith("-- row") or re.match(r"^-- k[A-Z]\w*(\[\])? \"", stripped):
            raise Failure(f"{where}: cannot read this declaration: {stripped!r}")
        close_array()
        comments.append(stripped[2:].strip())
    finish()
    close_array()
    return out


def main(argv):
    if len(argv) != 3:
        print(__doc__.rsplit("Usage: ", 1)[1].strip(), file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            body = generate(source, f.readlines())
    except (Failure, OSError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    text = "\n".join(
        [f"// Made from {os.path.basename(source)} by scripts/gen-statements.py: edit that file.",
         "#pragma once", "", '#include "db/Statement.h"', "", "namespace {", ""] + body +
        ["", "}  // namespace", ""])
    if "WriteAttrs(" in text:
        text = text.replace('#include "db/Statement.h"\n',
                            '#include "db/Statement.h"\n#include "foundation/XMLScope.h"\n', 1)
    if not os.path.exists(target) or open(target, encoding="utf-8").read() != text:
        os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
