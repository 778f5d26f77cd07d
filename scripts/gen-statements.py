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
array kName, in their order. "-- form kName: Form(fields)" declares the form table kName (pages/framework/FormReader.h) over
the struct Form. Each field names the request value it is read from after "@": "@Name" a required
value of the posted XML form, "@Name?" an optional one, "@url:Name" / "@form:Name" one of the query
string or of a url-encoded form. A value taken from the first of several places that gives it
names them in that order, "@url:MsgID|MsgID|form:MsgID": the URL's, else the XML form's, else the
plain form's; a required one missing from all of them fails as its last place does. A text typed into a column of the catalogue is limited by the
column: 'fits Table.Column "Label"' refuses a text longer than the column's width
(schema/tables.txt, in characters) with a message that names the field by its label, as the page
shows it; 'atmost N "Label"' refuses beyond N characters for a text kept elsewhere, and "cut N"
cuts to N characters where the system's rule is to cut. When the fields carry types the form declares the struct too (a typed field without "@" is a
member no value is read into; "Form : Base(...)" derives it from Base); without types Form is a
struct declared before, a row of this file or one of the page's own header:

    -- form kStateForm: StateForm(int oldState @oldStateID, int newState = 1 @newStateID?)
    -- form kNameForm: BoxRow(name @Name fits TicketBoxes.Name "Name",
    --     description @Description fits TicketBoxes.Description "Description")

A text a page reads by hand is limited alike by a "-- limit" line, which declares the TextLimit
(foundation/TextLimit.h) kName:

    -- limit kSubjectLimit: Tickets.Subject "Subject"

Every "fits" and "-- limit" registers its text (DeclaredTexts()), so that one test holds them all
to their columns.

A row named "by name" is a C++ struct whose fields are named m_<Column> after the table's columns
(as the page's header declares it): a statement reads it, or writes it, by the column names its
SQL gives, so no list of columns is kept in order by hand beside the SQL:

    -- kLoad "Message.Load": MessageRow by name(int32_t)
    SELECT MessageID, Subject, Body FROM Messages WHERE MessageID=?;
    -- kSave "Message.Save": void(MessageRow by name)
    UPDATE Messages SET Subject=?, Body=? WHERE MessageID=?;

A select reads each column of its list into the field of that name; an insert binds each "?" of
its VALUES to the field of its column, an update each "Column=?"; a written row is the one
parameter, so every "?" of the text must name a column. A typed table row (db/rows/Rows.h), whose
fields are the column names themselves, is read or written the same way "by column":

    -- kInsert "AgeAlerts.Insert": void(AgeAlertsRow by column)
    INSERT INTO AgeAlerts (Description, HitCount) VALUES (?, ?);

A statement that writes a row is also a CRowWriter<Row> (db/Statement.h), so code that serves
several tables can take the statement of each.

A "-- row" or "-- form" line whose parentheses are still open goes on over the "--" lines below it.

A statement completed at run time (db/SqlBuilder.h: sort columns, id lists, conditions put
together from pieces) says so with a "-- fill" line per slot, right under its name, giving the
sample the statement test prepares it with (blanks around it do not count unless the sample is
in double quotes; it may be empty):

    -- kOpenOf "Tickets.OpenOf": int32_t(int32_t, IdSpan)
    -- fill ids: ?
    -- fill sort: T.DateCreated
    SELECT TicketID FROM Tickets WHERE OwnerID=? AND TicketID IN ({ids}) ORDER BY {sort};

A statement that runs on another schema's database (an integration's) ends its declaration in
"of another database": it stays out of the catalogue, since the statement test has no such
database.

A piece of SQL such a statement is put together from is declared as "-- piece kName" with its
text below (lines joined by single blanks, up to a blank line or the next "--" line), or on one
line as "-- piece kName: "text"" where the blanks around the text count; it becomes the SqlText
constant kName:

    -- piece kOwnerIs
    T.OwnerID = ?
    -- piece kOr: " OR "

Any other "--" line is a comment and goes into the header above what follows it.

The header declares the rows and statements in an unnamed namespace: it belongs to the one page
that includes it.

Usage: gen-statements.py <Page.sql> <Page.sql.h>"""
import os
import re
import sys

ROW = re.compile(r"^-- row (\w+)\((.*)\)\s*$")
STATEMENT = re.compile(r'^-- (k\w+)(\[\])? "([\w.]+)": (.+\(.*\))\s*$')
FIELD = re.compile(r"^(.+?)\s+(\w+)(\s*=\s*(.+?))?(\s+@(\w+))?$")
FORM = re.compile(r"^-- form (k\w+): ([\w:]+)(?: : ([\w:]+))?\((.*)\)\s*$")
FILL = re.compile(r"^-- fill (\w+):(.*)$")
FOREIGN = re.compile(r"^(.*\S)\s+of another database\s*$")
PIECE = re.compile(r'^-- piece (k\w+)(?:: "(.*)")?\s*$')
FORM_FIELD = re.compile(r"^(?:(?P<type>[^=@]+?)\s+)?(?P<name>[A-Za-z_]\w*)(?:\s*=\s*(?P<value>.+?))?"
                        r"(?:\s+@(?P<key>(?:(?:url|form):)?\w+(?:\|(?:(?:url|form):)?\w+)*)(?P<optional>\?)?"
                        r"(?:\s+(?P<limit>cut|atmost|fits)\s+(?P<size>[\w.]+)"
                        r"(?:\s+\"(?P<label>[^\"]+)\")?)?)?$")
LIMIT = re.compile(r'^-- limit (k\w+): (\w+\.\w+) "([^"]+)"\s*$')
PLACE = re.compile(r"^(?:(?P<source>url|form):)?(?P<name>\w+)$")
SOURCES = {None: "FormSource::Xml", "url": "FormSource::Url", "form": "FormSource::Form"}
CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schema", "tables.txt")


class Failure(Exception):
    pass


def split_top(text):
    """Splits at the commas outside <>, (), {} and double quotes."""
    parts, depth, start, quoted = [], 0, 0, False
    for i, c in enumerate(text):
        if c == '"':
            quoted = not quoted
        elif quoted:
            continue
        elif c in "<({":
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


_widths = None


def column_width(column, where):
    """The width in characters of a char(N) column "Table.Column" of the catalogue."""
    global _widths
    if _widths is None:
        _widths, table = {}, None
        for line in open(CATALOGUE, encoding="utf-8"):
            words = line.split()
            if line.startswith("table "):
                table = words[1]
            elif line.startswith("  ") and table and len(words) >= 2:
                m = re.fullmatch(r"char\((\d+)\)", words[1])
                if m:
                    _widths[f"{table}.{words[0]}"] = int(m.group(1))
    if column not in _widths:
        raise Failure(f"{where}: {column} is no char(N) column of schema/tables.txt")
    return _widths[column]


def limit_text(m, where):
    """The TextLimit of a form field's limit, or None."""
    kind, size, label = m["limit"], m["size"], m["label"]
    if kind is None:
        return None
    if kind == "cut":
        if not size.isdigit() or label:
            raise Failure(f"{where}: cut N takes a number of characters and no label")
        return f"CutTo({size})"
    if not label:
        raise Failure(f"{where}: {kind} {size} needs the field's label in double quotes")
    if kind == "atmost":
        if not size.isdigit():
            raise Failure(f"{where}: atmost N takes a number of characters")
        return f"AtMost({size}, {cpp_string(label)})"
    return f"AtMost({column_width(size, where)}, {cpp_string(label)}, {cpp_string(size)})"


def declared(ident, entries, where):
    """The registration of the texts a declaration limits by their columns."""
    if not entries:
        return []
    name = cpp_string(f"{os.path.basename(where.split(':')[0])}: {ident}")
    return ([f"const CDeclaredTexts {ident}Texts{{"] +
            [f"    {{{name}, {cpp_string(field)}, {limit}}}," for field, limit in entries] +
            ["};"])


def form_lines(ident, struct, base, fields_text, where, form_structs):
    fields = []
    for part in split_top(fields_text):
        m = FORM_FIELD.match(part)
        if not m or not (m["type"] or m["key"]) or (m["value"] and not m["type"]):
            raise Failure(f"{where}: a form field is [type] name [= value] @Name[?] "
                          f"[cut N | atmost N \"Label\" | fits Table.Column \"Label\"]: {part!r}")
        fields.append(m)
    typed = [bool(m["type"]) for m in fields]
    if not fields or not any(m["key"] for m in fields):
        raise Failure(f"{where}: form {ident} reads no field")
    if base and not all(typed):
        raise Failure(f"{where}: form {ident} derives {struct} from {base}: give every field a type")
    if any(typed) and not all(typed):
        raise Failure(f"{where}: form {ident}: give every field a type (to declare {struct}) or none")
    out = []
    if all(typed):
        if struct in form_structs or ":" in struct:
            raise Failure(f"{where}: form {ident} declares {struct} again: leave out the types")
        form_structs.add(struct)
        out.append(f"struct {struct}" + (f" : {base}" if base else "") + " {")
        out.extend(f"    {m['type']} {m['name']}" + (f" = {m['value']};" if m["value"] else "{};")
                   for m in fields)
        out.append("};")
    out.append(f"const CFormFields<{struct}> {ident}{{")
    columns = []
    for m in fields:
        if not m["key"]:
            continue
        places = [PLACE.match(place) for place in m["key"].split("|")]
        if len({(p["source"], p["name"].upper()) for p in places}) < len(places):
            raise Failure(f"{where}: form {ident}: {m['name']} names a place twice: {m['key']}")
        where_from = [f"{cpp_string(p['name'])}, {SOURCES[p['source']]}" for p in places]
        read_from = where_from[0] if len(places) == 1 else (
            "{" + ", ".join("{" + place + "}" for place in where_from) + "}")
        entry = (f"    {{{read_from}, &{struct}::{m['name']}, "
                 f"{'kOptional' if m['optional'] else 'kRequired'}")
        limit = limit_text(m, where)
        if limit:
            entry += f", {limit}"
        if m["limit"] == "fits":
            columns.append((places[0]["name"], limit))
        out.append(entry + "},")
    out.append("};")
    return out + declared(ident, columns, where)


def sample_arg(fills):
    """The statement's sample fill as a constructor argument ("" when it has no slots)."""
    if not fills:
        return ""
    return ", CSqlBuilder()" + "".join(f".Text({cpp_string(slot)}, {cpp_string(text)})"
                                       for slot, text in fills)

BY_NAME = re.compile(r"^([\w:]+) by (name|column)$")
# The prefix of a column's field: "by name" rows are declared m_<Column>, typed rows <Column>.
FIELD_PREFIX = {"name": "m_", "column": ""}
SQL_NAME = re.compile(r"^(?:\w+\.)?(\w+)$")
SELECT_ITEM = re.compile(r"^(?:.*\s+AS\s+|(?:\w+\.)?)(\w+)$", re.IGNORECASE)


def select_names(sql, where):
    m = re.match(r"^SELECT\s+(?:TOP\s+\d+\s+)?(.*?)\s+FROM\s", sql, re.IGNORECASE | re.DOTALL)
    if not m:
        raise Failure(f"{where}: a row read by name needs SELECT <columns> FROM")
    names = []
    for item in split_top(m.group(1)):
        n = SELECT_ITEM.match(item.strip())
        if not n:
            raise Failure(f"{where}: name the column of {item!r} (... AS Column)")
        names.append(n.group(1))
    return names


def placeholder_names(sql, where):
    """The column each "?" of an INSERT or UPDATE stands for, in the order of the text."""
    m = re.match(r"^INSERT\s+INTO\s+\w+\s*\((.*?)\)\s*VALUES\s*\((.*)\)$", sql,
                 re.IGNORECASE | re.DOTALL)
    if m:
        columns, values = split_top(m.group(1)), split_top(m.group(2))
        if len(columns) != len(values):
            raise Failure(f"{where}: {len(columns)} columns but {len(values)} values")
        names = [c for c, v in zip(columns, values) if v == "?"]
        if sum(v.count("?") for v in values) != len(names):
            raise Failure(f"{where}: a value written by name is a lone '?'")
        return names
    if not re.match(r"^UPDATE\s", sql, re.IGNORECASE):
        raise Failure(f"{where}: a row is written by name with INSERT ... VALUES or UPDATE")
    names = re.findall(r"(?:\w+\.)?(\w+)\s*=\s*\?", sql)
    if len(names) != sql.count("?"):
        raise Failure(f"{where}: every '?' of a row written by name follows 'Column='")
    return names


def by_name_lines(ident, name, signature, sql, where):
    """The declarations of a statement that reads or writes a row by its column names, or None
    when it names no such row."""
    m = re.match(r"^(.+?)\((.*)\)$", signature)
    result, params = m.group(1).strip(), split_top(m.group(2))
    read = BY_NAME.match(result)
    written = [BY_NAME.match(p) for p in params]
    if not read and not any(written):
        return None
    if read and any(written):
        raise Failure(f"{where}: {ident} reads and writes a row by name")
    if read:
        row, prefix = read.group(1), FIELD_PREFIX[read.group(2)]
        fields = ", ".join(f"{prefix}{column}" for column in select_names(sql, where))
        view = f"{ident}Columns"
        return [f"struct {view} : {row} {{",
                f"    auto Columns() {{ return std::tie({fields}); }}",
                "};",
                f"const CStatement<{view}({', '.join(params)})> {ident}{{{cpp_string(name)},",
                f"    {cpp_string(sql)}}};"]
    if len(params) != 1:
        raise Failure(f"{where}: a row written by name is the statement's one parameter")
    row, prefix = written[0].group(1), FIELD_PREFIX[written[0].group(2)]
    columns = placeholder_names(sql, where)
    types = ", ".join(f"decltype({row}::{prefix}{c})" for c in columns)
    values = ", ".join(f"row.{prefix}{c}" for c in columns)
    base = f"{ident}Statement"
    return [f"using {base} = CStatement<void({types})>;",
            f"struct {ident}Columns : {base}, CRowWriter<{row}> {{",
            f"    using {base}::{base};",
            f"    long Execute(CODBCConn& db, const {row}& row) const override {{",
            f"        return {base}::Execute(db, {values});",
            "    }",
            "};",
            f"const {ident}Columns {ident}{{{cpp_string(name)},",
            f"    {cpp_string(sql)}}};"]


def declarations(lines):
    """The file's lines with each "-- row"/"-- form" declaration joined into one, numbered by
    their first line."""
    joined, open_decl = [], None
    for number, raw in enumerate(lines, 1):
        stripped = raw.strip()
        if open_decl is not None:
            if not stripped.startswith("--"):
                raise Failure(f"{open_decl[0]}: the declaration's parentheses are not closed")
            open_decl[1] += " " + stripped[2:].strip()
        elif stripped.startswith(("-- row ", "-- form ")):
            open_decl = [number, stripped]
        else:
            joined.append((number, raw))
            continue
        if open_decl[1].count("(") <= open_decl[1].count(")"):
            joined.append((open_decl[0], open_decl[1]))
            open_decl = None
    if open_decl is not None:
        raise Failure(f"{open_decl[0]}: the declaration's parentheses are not closed")
    return joined


def generate(source, lines):
    out, comments, pending = [], [], None
    seen, form_structs = set(), set()
    array = None  # (name, type, entries) of the array being declared

    def close_array():
        nonlocal array
        if array is None:
            return
        ident, signature, entries = array
        out.append(f"const CStatement<{signature}> {ident}[] = {{")
        out.extend(f"    {{{cpp_string(name)}, {cpp_string(sql)}{sample_arg(fills)}}},"
                   for name, sql, fills in entries)
        out.append("};")
        array = None

    def finish():
        nonlocal pending, array
        if pending is None:
            return
        ident, is_array, name, signature, text, where, fills, foreign = pending
        pending = None
        sql = " ".join(part.strip() for part in text).strip()
        if sql.endswith(";"):
            sql = sql[:-1].rstrip()
        if signature is None:  # a piece
            if not sql:
                raise Failure(f"{where}: piece {ident} has no text")
            out.append(f"constexpr SqlText {ident}{{{cpp_string(sql)}}};")
            return
        if not sql:
            raise Failure(f"{where}: statement {ident} has no text")
        slots = set(re.findall(r"\{(\w+)\}", sql))
        if slots != {slot for slot, _ in fills}:
            raise Failure(f"{where}: statement {ident} needs a '-- fill' line for each of its "
                          f"slots and no other: {', '.join(sorted(slots)) or 'none'}")
        if is_array and foreign:
            raise Failure(f"{where}: {ident}[]: statements of another database go one by one")
        if is_array:
            if re.search(r" by (name|column)\b", signature):
                raise Failure(f"{where}: {ident}[] cannot read or write a row by name")
            if array is not None and array[0] == ident:
                if array[1] != signature:
                    raise Failure(f"{where}: {ident}[] holds statements of one type only")
                array[2].append((name, sql, fills))
                return
            close_array()
            if ident in seen:
                raise Failure(f"{where}: {ident} is declared twice")
            seen.add(ident)
            array = (ident, signature, [(name, sql, fills)])
            return
        close_array()
        if ident in seen:
            raise Failure(f"{where}: {ident} is declared twice")
        seen.add(ident)
        by_name = by_name_lines(ident, name, signature, sql, where)
        if by_name is not None:
            if fills or foreign:
                raise Failure(f"{where}: {ident}: a row read or written by its columns has no slots "
                              f"and runs on this database")
            out.extend(by_name)
            return
        out.append(f"const CStatement<{signature}> {ident}{{{cpp_string(name)},")
        other = ", kForeignDatabase" if foreign else ""
        out.append(f"    {cpp_string(sql)}{sample_arg(fills)}{other}}};")

    def begin_declaration(ident, where):
        """Closes what came before and writes the comments above a form or piece."""
        nonlocal comments
        close_array()
        out.extend(f"// {c}" if c else "//" for c in comments)
        comments = []
        if ident in seen:
            raise Failure(f"{where}: {ident} is declared twice")
        seen.add(ident)

    try:
        numbered = declarations(lines)
    except Failure as e:
        raise Failure(f"{source}:{e}") from None
    for number, raw in numbered:
        where = f"{source}:{number}"
        line = raw.rstrip("\n")
        stripped = line.strip()
        if pending is not None and stripped and not stripped.startswith("--"):
            pending[4].append(stripped)
            continue
        m = FILL.match(stripped)
        if m:
            if pending is None or pending[3] is None or pending[4]:
                raise Failure(f"{where}: a '-- fill' line belongs right under a statement's name")
            if any(slot == m.group(1) for slot, _ in pending[6]):
                raise Failure(f"{where}: slot {m.group(1)} is filled twice")
            fill = m.group(2).strip()
            if len(fill) >= 2 and fill[0] == fill[-1] == '"':  # blanks inside quotes count
                fill = fill[1:-1]
            pending[6].append((m.group(1), fill))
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
        m = FORM.match(stripped)
        if m:
            begin_declaration(m.group(1), where)
            out.extend(form_lines(m.group(1), m.group(2), m.group(3), m.group(4), where,
                                  form_structs))
            continue
        foreign = FOREIGN.match(stripped)
        m = STATEMENT.match(foreign.group(1) if foreign else stripped)
        if m:
            if not (m.group(2) and array is not None and array[0] == m.group(1)):
                close_array()
                out.extend(f"// {c}" if c else "//" for c in comments)
                comments = []
            pending = (m.group(1), bool(m.group(2)), m.group(3), m.group(4), [], where, [],
                       bool(foreign))
            continue
        m = LIMIT.match(stripped)
        if m:
            begin_declaration(m.group(1), where)
            limit = (f"AtMost({column_width(m.group(2), where)}, {cpp_string(m.group(3))}, "
                     f"{cpp_string(m.group(2))})")
            out.append(f"constexpr TextLimit {m.group(1)} = {limit};")
            out.extend(declared(m.group(1), [("", m.group(1))], where))
            continue
        m = PIECE.match(stripped)
        if m:
            begin_declaration(m.group(1), where)
            if m.group(2) is not None:
                out.append(f"constexpr SqlText {m.group(1)}{{{cpp_string(m.group(2))}}};")
            else:
                pending = (m.group(1), False, None, None, [], where, [], False)
            continue
        if stripped.startswith(("-- row", "-- form", "-- fill ", "-- piece ", "-- limit ")) or re.match(r"^-- k[A-Z]\w*(\[\])? \"", stripped):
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
    if "CFormFields<" in text:
        text = text.replace('#include "db/Statement.h"\n',
                            '#include "db/Statement.h"\n#include "pages/framework/FormReader.h"\n', 1)
    if "TextLimit " in text and "CFormFields<" not in text:
        text = text.replace('#include "db/Statement.h"\n',
                            '#include "db/Statement.h"\n#include "foundation/TextLimit.h"\n', 1)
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
