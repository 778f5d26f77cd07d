#!/usr/bin/env python3
"""Fails on the older ways of doing what the system now does one way: a throw that spells out
CORVException's source position instead of ORV_THROW, a page that runs SQL on the request's
shared statement instead of Db() and its statements, a page that reads generated records
instead of typed rows, page or domain code that runs on the connection's shared statement or
hands a raw query around where the connection is what its typed statements need, a page class
that shares its name with a domain class, a Run that does nothing, SQL outside statement files,
a bare error number, a row of a table beside its generated row, a write to a ticket's table
outside domain/, a hand read of a fixed-name form field, a form field's places picked one by one
in code, an include of pages/ from runtime/, a field limit the browser counts in UTF-16 units
(maxlength), a page script that asks the agent a question itself, a text a stylesheet writes
unescaped, a server parameter or a view type named by a bare number, a page that compares
its own key instead of reading its row's variant, a worker that decides by a page's name what
the page's row says, a virus-scan state, an access level or an object type named by a bare number,
and a second way to fold letter case, to look for control characters, to remove an access object,
to compare secrets, to declare a contact's row or to take a server parameter's id.

Each rule names the files that still do it the old way, and the lists can only shrink: a file
that is not listed fails. A listed file that no longer does it is named as a reminder to take it
off the list, without failing, so that converting a file never breaks the build of a branch that
has not seen the list change.

Usage: check-one-way.py [source folder]"""
import os
import re
import runpy
import sys
import types


def load_hand_sql():
    """The hand-written database access check, whose patterns one rule below uses."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-hand-sql.py")
    return types.SimpleNamespace(**runpy.run_path(path))


HAND_SQL = load_hand_sql()
# The statement files' own reader, whose form declarations one rule below reads.
GEN = types.SimpleNamespace(**runpy.run_path(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen-statements.py")))

# The product's own code: every folder of C++ the extension, the host and setup are built from
# (sqlext/ is code the database runs).
PRODUCT = ["archive", "backup", "db", "domain", "foundation", "host", "pages", "platform",
           "runtime", "extension", "setup"]

# The request's page name compared: with strcasecmp and kin (a prefix too), == or !=, or the
# string's own compare or prefix test. Naming it in a log line is no compare.
PAGE_NAME_COMPARED = (r"\bstrn?(?:case)?cmp\s*\([^;]*\bPageName\(\)"
                      r"|\bPageName\(\)\s*(?:[!=]=|\.(?:compare|starts_with|rfind|find)\b)"
                      r"|[!=]=\s*[\w.>*-]*\bPageName\(\)")

RULES = [
    {
        "what": "throws without ORV_THROW",
        "pattern": re.compile(r"\bthrow\s+CORVException\s*\("),
        "folders": PRODUCT,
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
        # A page class is named for the page it serves; the domain's class of the same thing is
        # the one that holds its row and rules.
        "what": "defines a class or struct named as one of domain/",
        "find": lambda root: same_names(root, "pages", "domain"),
        "still": [],
    },
    {
        # Every page class is a page: a helper that is never registered is not a page object.
        "what": "has a Run that does nothing",
        "pattern": re.compile(r"\bRun\(PageEntry_t&[^)]*\)\s*(?:override\s*)?\{\s*return 0;\s*\}"),
        "folders": PRODUCT,
        "except": [],
        "still": [],
    },
    {
        # db/ is the statement machinery itself; sqlext/ is code the database runs.
        "what": "writes SQL or binds values by hand instead of in a statement file",
        "pattern": re.compile(r"^(?!\s*//).*(" + HAND_SQL.HAND.pattern + "|" +
                              HAND_SQL.SQL_STRING.pattern + ")", re.M),
        "folders": [folder for folder in PRODUCT if folder != "db"],
        "except": [],
        "still": [],
    },
    {
        "what": "throws with a bare number where foundation/ErrorCodes.h names the code",
        "pattern": re.compile(r"\b(?:ORV_THROW\(|MakeODBCError\(|FillODBCError\(\s*\w+,)\s*\d"),
        "folders": PRODUCT,
        "except": [],
        "still": [],
    },
    {
        # The rows of a ticket, a contact or a message change only through domain/, which checks
        # the agent's rights and writes the ticket's history. These are the tables whose rows
        # belong to one ticket, contact or message (schema/tables.txt): they hold its TicketID,
        # ContactID or message id (Approvals: ActualID) and go when it is purged. PersonalData
        # holds agents' and ticket boxes' rows beside contacts', written in domain/ as well. Not
        # here: rows that belong to something else and only name a ticket, an agent's alerts
        # (AlertMsgs) and the automatic rules' records of what they sent to a ticket
        # (AgeAlertsSent, AutoMessagesSent, AutoResponsesSent). Left out of the check: db/ (the
        # catalogue's generated whole-row statements), the generated backup table list (a
        # backup's restore loads whole tables row by row, history included, and is no ticket
        # rule; every generated file is passed over) and setup/DemoData.sql (the rows a new
        # database starts with, before any agent exists).
        "what": "writes a ticket's, contact's or message's table outside domain/",
        "pattern": re.compile(
            r"\b(?:(?:INSERT\s+INTO|UPDATE|DELETE\s+FROM)\s+(?:TICKET_TABLES)\b"
            r"|\b(?:TICKET_TABLES)Row::(?:Insert|Update|Delete)\b)".replace(
                "TICKET_TABLES",
                "Tickets|TicketHistory|TicketNotes|TicketNotesRead|TicketContacts|"
                "TicketFieldsTicket|InboundMessages|InboundMessageRead|InboundMessageQueue|"
                "SRKeywordResults|OutboundMessages|OutboundMessageQueue|OutboundMessageContacts|"
                "Approvals|Contacts|ContactNotes|PersonalData|AgentContacts|Attachments|"
                "InboundMessageAttachments|OutboundMessageAttachments|NoteAttachments")),
        "folders": None,
        "skip": ["bench", "build", "cmake", "db", "docs", "domain", "fuzz", "schema", "scripts",
                 "tests", "web"],
        "files": re.compile(r"\.(cpp|h|sql)$"),
        "except": ["setup/DemoData.sql"],
        "still": [],
    },
    {
        # A field whose name is fixed is read through the page's declared form
        # (pages/framework/FormReader.h); names put together at run time and uploaded files
        # are read by hand. Caught: a literal name given to one of the request's getters, to a
        # page helper that reads one (HasURLParam, ReadIdCollection, any Read...), to any
        # function together with the request, or to the form reader's own ReadField.
        "what": "reads a fixed-name form or URL field by hand",
        "pattern": re.compile(r'\b(?:GetURL(?:String|Buffer|Int|Bool)|GetForm(?:String|Buffer|Alloc|Int|Byte)'
                              r'|GetXMLForm(?:String|Buffer|Alloc|Int|Byte)|FindURLParam|FindFormParam'
                              r'|HasFormField|HasURLParam|ReadIdCollection|Read\w*)\s*\(\s*"'
                              r'|\b(?!IsPage\b)\w+\s*\(\s*(?:\*m_request|\*request|r)\s*,\s*"'
                              r'|\bReadField\s*\([^,;]*,[^,;]*,\s*"'),
        "folders": ["pages"],
        "except": [],
        "still": [],
    },
    {
        # A table's row is the generated one (db/rows/Rows.h), held by the domain class that
        # works on it as CTicket holds TicketsRow; no second row of the same table, in another
        # naming style, to copy field by field. Caught: a struct in domain/ named as a table's
        # row (TicketNoteRow beside TicketNotesRow), or whose members (an m_ prefix aside, in any
        # letter case) are mostly, and at least five, columns of one table.
        "what": "declares a row of a table beside its generated row (db/rows/Rows.h)",
        "find": lambda root: hand_written_rows(root),
        "still": [],
    },
    {
        # A value given in several places is one field that names its places in order
        # ("@url:ID|ID|form:ID"), so which one wins is read where the form is declared. Caught: a
        # declared form whose fields read one name from different places one by one, for the
        # page's code to pick among them.
        "what": "reads one form field's places one by one instead of naming them in order",
        "find": lambda root: hand_source_orders(root),
        "still": [],
    },
    {
        # The pages register their classes with runtime's page registry by name; runtime knows
        # none of them.
        "what": "includes a page (pages/) from runtime/",
        "pattern": re.compile(r'^\s*#\s*include\s*"pages/', re.M),
        "folders": ["runtime"],
        "except": [],
        "still": [],
    },
    {
        # Every page loads orv.js in its head; its escapeXml and field make the XML of a form.
        "what": "escapes XML text itself instead of through orv.js",
        "pattern": re.compile(r"&(?:amp|lt|gt|quot|apos);"),
        "folders": ["web/scripts"],
        "files": re.compile(r"\.js$"),
        "except": ["web/scripts/orv.js"],
        "still": [],
    },
    {
        # A question before an action is asked by orv.js alone (data-confirm, or orv.ask for a
        # question made at run time): once per action, and a Cancel says that nothing was done.
        "what": "asks the agent itself instead of through orv.js (data-confirm or orv.ask)",
        "pattern": re.compile(r"\bconfirm\s*\("),
        "folders": ["web"],
        "files": re.compile(r"\.(js|orv)$"),
        "except": ["web/scripts/orv.js"],
        "still": [],
    },
    {
        # The browser counts maxlength in UTF-16 units (an emoji as two) and cuts what is typed
        # beyond it; orv.js holds a field to data-maxchars in characters, as the server does.
        "what": "limits a field with maxlength instead of data-maxchars",
        "pattern": re.compile(r"\bmaxlength\s*=|\.maxLength\b|[\"']maxlength[\"']", re.I),
        "folders": ["web"],
        "files": re.compile(r"\.(orv|js|html|xsl|xml)$"),
        "except": [],
        "still": [],
    },
    {
        # Every text is written as text and escaped by the stylesheet, so that it reads as typed
        # (a name "&lt;x&gt;" is no "<x>"). Only markup the system makes of text is written
        # unescaped: a standard response's body and note, an alert's body.
        "what": "writes text unescaped (disable-output-escaping)",
        "pattern": re.compile(r"disable-output-escaping"),
        "folders": ["web"],
        "files": re.compile(r"\.(orv|xsl)$"),
        "except": ["web/stdresponse.orv", "web/viewalert.orv"],
        "still": [],
    },
    {
        # Server parameters are named in domain/ServerParameterIds.h and the types of ticket-box
        # views in domain/TBVInfo.h. Caught: an integer literal as the id of a server-parameter
        # read or write (also behind one argument such as the connection or the cache), and as
        # the view type of a count, a type's name or a comparison of a view's type.
        "what": "names a server parameter or a view type by a bare number",
        "pattern": re.compile(
            r"\b\w*ServerParameter\w*\s*\(\s*(?:[^,()]*(?:\([^()]*\))?[^,()]*,\s*)?\d"
            r"|\b(?:CountItemsInView|CountTicketsInView)\s*\(\s*[^,()]*(?:\([^()]*\))?\s*,\s*\d"
            r"|\bAddTicketBoxViewTypeAttrib\s*\(\s*[^,()]*,\s*\d"
            r"|(?:\bViewType\w*|\w*TicketBoxViewTypeID|\bview\w*\.type)"
            r"(?:\s*(?:==|!=)\s*|\.value_or\(\s*)\d"),
        "folders": PRODUCT,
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
    {
        # A class behind several keys is told which of its pages it serves by its page-table
        # row (PageEntry_t::variant). Caught: the request's page name compared (strcasecmp and
        # kin, == or !=), looked up in a map (Find, Dispatch) or kept in a variable to compare later;
        # naming it in a log line is no compare.
        "what": "compares the page's own key instead of reading its row's variant",
        "pattern": re.compile(
            PAGE_NAME_COMPARED +
            r"|\.(?:Find|Run|Dispatch)\s*\([^;]*\bPageName\(\)"
            r"|=\s*[\w.>*-]*\bPageName\(\)\s*;"),
        "folders": ["pages"],
        "except": [],
        "still": [],
    },
    {
        # What the worker does for a page before any page object runs (the keep-alive probe, the
        # maintenance notice, not connecting for the maintenance status, keeping a contact's
        # address at login) is a field of the page's row (runtime/PageMap.h), found by the
        # table's look-up. Caught: the request's page name compared, whole or by its beginning,
        # or kept in a variable to compare later, anywhere in extension/ and runtime/ (the
        # look-up in runtime/PageMap.cpp compares keys it made from the name, not the name).
        "what": "decides by the page's name what the page's row says",
        "pattern": re.compile(PAGE_NAME_COMPARED + r"|=\s*[\w.>*-]*\bPageName\(\)\s*;"),
        "folders": ["extension", "runtime"],
        "except": [],
        "still": [],
    },
    {
        # A page answers its actions through CActionMap (or picks data by them through CKeyMap,
        # pages/framework/ActionMap.h), so that every page matches an action by one rule: whole,
        # in any letter case. Caught: a variable holding the action name (action, m_action, a
        # form's .action) compared with == or != to anything but a named constant (the compose
        # kinds are numbers), a text compared with it, or it given to a strcmp of any kind or
        # to compare.
        "what": "compares an action name itself instead of through CActionMap",
        "pattern": re.compile(
            r"(?<!\w)(?:m_)?action\s*[!=]=(?!\s*(?-i:k[A-Z]))"
            r"|\"\s*[!=]=\s*[\w.>*-]*(?<!\w)(?:m_)?action\b"
            r"|\bstrn?(?:case)?cmp\s*\([^;]*(?<!\w)(?:m_)?action\b"
            r"|(?<!\w)(?:m_)?action\s*\.\s*compare\b", re.I),
        "folders": ["pages"],
        "except": ["pages/framework/ActionMap.h"],
        "still": [],
    },
    {
        # What a virus scan found is a ScanState (domain/Attachment.h) wherever it is kept,
        # compared or stored; the number is the row's alone (ScanStateOf, StoredScanState).
        # Caught: a number compared with or put into a row's scan state, or given to a store of
        # one. archive/ lies below the domain and keeps its own "not scanned" for archived rows.
        "what": "names a virus-scan state by a bare number",
        "pattern": re.compile(
            r"\bVirusScanStateID\s*(?:[!=]=|=)\s*\d"
            r"|\b(?:StoreScanState|StoreFileMove)\s*\([^;{}]*,\s*\d+\s*[,)]"
            r"|\bScanStateOf\s*\(\s*\d"),
        "folders": ["backup", "domain", "extension", "pages", "runtime"],
        "except": [],
        "still": [],
    },
    {
        # Access levels and object types have names (domain/Access.h). Caught: a number as the
        # level a check requires or a level is compared with, as the object type of a check, and
        # an object type named outside domain/Access.h.
        "what": "names an access level or an object type by a bare number",
        "pattern": re.compile(
            r"\b(?:RequireAccess|ThrowAccessDenied|Require|Refuse|RequireOwnerAccess)\s*\([^;]*,\s*\d+\s*\)"
            r"|\bCheckAccess\s*\(\s*\d"
            r"|\b(?:GetAccessLevel|Level)\s*\([^;()]*(?:\([^()]*\))?[^;()]*\)\s*(?:[<>]=?|[!=]=)\s*\d"
            r"|\b(?:RequireAccess|GetAccessLevel|ThrowAccessDenied)\s*\(\s*\d"
            r"|\bLevel\s*\([^;,()]*(?:\([^()]*\))?,[^;,]*,\s*\d+\s*,"
            r"|\bconstexpr\s+int\s+kObject\w*\s*=\s*\d"),
        "folders": PRODUCT,
        "except": [],
        "still": [],
    },
    {
        # Case is folded by foundation/Utf8.h: AsciiLower and AsciiUpper for names and keywords,
        # the same in every locale, Utf8Lower for text.
        "what": "folds letter case itself instead of through foundation/Utf8.h",
        "pattern": re.compile(r"\b(?:std::)?to(?:lower|upper)\s*\(|-\s*'[Aa]'\s*\+\s*'[aA]'"),
        "folders": PRODUCT,
        "except": ["foundation/Utf8.h"],
        "still": [],
    },
    {
        "what": "defines its own HasControlCharacter instead of foundation/Utf8.h's",
        "pattern": re.compile(r"\bbool\s+HasControlCharacter\s*\("),
        "folders": PRODUCT,
        "except": ["foundation/Utf8.h", "foundation/Utf8.cpp"],
        "still": [],
    },
    {
        # An item's access object goes with its rights rows through RemoveAccessObject
        # (domain/Access.h).
        "what": "removes an access object itself instead of through RemoveAccessObject",
        "pattern": re.compile(r"\bDELETE\s+FROM\s+Objects\b"),
        "folders": ["domain", "extension", "pages", "runtime"],
        "files": re.compile(r"\.(cpp|h|sql)$"),
        "except": ["domain/AccessLevels.sql"],
        "still": [],
    },
    {
        # A contact with its name and default address is a ContactAddressRow
        # (pages/framework/ContactAddressRow.h); a row that holds something else says what.
        "what": "declares a ContactRow instead of using ContactAddressRow or a name that says what it holds",
        "pattern": re.compile(r"^-- row ContactRow\(|\bstruct\s+ContactRow\b", re.M),
        "folders": ["domain", "pages"],
        "files": re.compile(r"\.(cpp|h|sql)$"),
        "except": [],
        "still": [],
    },
    {
        # A server parameter's id is a ServerParameterID, so that no number compiles where a
        # name is meant.
        "what": "takes a server parameter id as an int instead of ServerParameterID",
        "pattern": re.compile(r"\b\w*ServerParameter\w*\s*\([^;(){}]*\bint\s+(?:id|\w*Id)\b"),
        "folders": PRODUCT,
        "except": [],
        "still": [],
    },
    {
        # Ticket states have names (domain/Ticket.h: kTicketOpen to kTicketWaiting); 0 stands for
        # none or any. Caught: a ticket state compared with a number other than 0 (SQL text
        # aside).
        "what": "names a ticket state by a bare number",
        "pattern": re.compile(
            r"(?:\b(?:stateID|ticketState\w*)|(?:\.|->)TicketStateID)\s*(?:[!=]=|[<>]=?)\s*[1-9]"),
        "folders": PRODUCT,
        "except": [],
        "still": [],
    },
    {
        # Secrets are compared by SameSecretBytes (foundation/Cipher.h), in a time that tells
        # neither where they differ nor their lengths.
        "what": "compares secrets itself instead of through SameSecretBytes",
        "pattern": re.compile(r"\bsodium_memcmp\s*\(|\bcrypto_verify_\w+\s*\("),
        "folders": PRODUCT,
        "except": ["foundation/Cipher.cpp"],
        "still": [],
    },
    {
        # The domain's classes and functions are domain::, as its callers write them. Left at
        # file scope, where every layer uses them unqualified: enumerations (the values of the
        # tables and settings) and constants of plain types; and forward declarations of other
        # layers' classes.
        "what": "declares something of the domain outside namespace domain",
        "find": lambda root: outside_domain_namespace(root),
        "still": [],
    },
    {
        # A statement is executed (CStatement::Execute, CRowWriter::Execute); Run is a page's
        # entry and a thread's body. Caught: a Run whose first argument is a connection.
        "what": "executes a statement by the name Run instead of Execute",
        "pattern": re.compile(
            r"(?:\.|->)\s*Run\s*\(\s*[^,;()]*?(?:\b|_|Get)(?:db|Db|DB|conn|Conn|Connection)"
            r"(?:\(\))?\s*[,)]"
            r"|\bRun\s*\(\s*CODBCConn\s*&"),
        "folders": None,
        "skip": [],
        "except": [],
        "still": [],
    },
]

SOURCE = re.compile(r"\.(cpp|h)$")
CLASS = re.compile(r"^\s*(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{]", re.MULTILINE)


def sources(root, folder):
    for base, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if SOURCE.search(name):
                path = os.path.join(base, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def class_names(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return set(CLASS.findall(f.read()))


def same_names(root, folder, other):
    """The files of folder that define a class or struct of a name that other defines too."""
    taken = set()
    for _, path in sources(root, other):
        taken |= class_names(path)
    return {relative for relative, path in sources(root, folder) if class_names(path) & taken}


GENERATED_ROW = re.compile(r"^struct (\w+)Row : CTableRow<\w+> \{(.*?)^\s*auto Columns", re.S | re.M)
STRUCT = re.compile(r"^\s*struct\s+(\w+)\s*(?::[^{;]*)?\{(.*?)^\s*\};", re.S | re.M)
# A member declaration: a type, then names with optional defaults.
MEMBERS = re.compile(r"^\s*(?:const\s+)?[\w:]+(?:<[^;()]*>)?\s+(\w+[^;()]*);", re.M)


def member_names(declarations):
    names = set()
    for m in MEMBERS.finditer(declarations):
        for part in m.group(1).split(","):
            name = part.split("=")[0].strip()
            if re.fullmatch(r"\w+", name):
                names.add(re.sub(r"^m_", "", name).lower())
    return names


def hand_written_rows(root):
    """The files of domain/ that declare a row of a table that has a generated row."""
    with open(os.path.join(root, "db", "rows", "Rows.h"), encoding="utf-8") as f:
        tables = {m.group(1): member_names(m.group(2)) for m in GENERATED_ROW.finditer(f.read())}
    found = set()
    for relative, path in sources(root, "domain"):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in STRUCT.finditer(text):
            name, members = m.group(1), member_names(m.group(2))
            for table, columns in tables.items():
                named = name in (table + "Row", table.rstrip("s") + "Row")
                shared = len(members & columns)
                if named or (shared >= 5 and 3 * shared >= 2 * len(members)):
                    found.add(relative)
    return found


def hand_source_orders(root):
    """The statement files of pages/ with a form that reads one name from several places in
    separate fields."""
    found = set()
    for base, _, names in os.walk(os.path.join(root, "pages")):
        for name in names:
            if not name.endswith(".sql"):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            for _, line in GEN.declarations(lines):
                form = GEN.FORM.match(line.strip())
                if form and read_one_by_one(form.group(4)):
                    found.add(os.path.relpath(path, root).replace(os.sep, "/"))
    return found


def read_one_by_one(fields_text):
    """Whether a form's fields read one name from different places, each field one place."""
    sources = {}
    for part in GEN.split_top(fields_text):
        field = GEN.FORM_FIELD.match(part)
        if not field or not field["key"] or "|" in field["key"]:
            continue
        place = GEN.PLACE.match(field["key"])
        sources.setdefault(place["name"].upper(), set()).add(place["source"])
    return any(len(places) > 1 for places in sources.values())


TOP_LEVEL_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^\s*#[^\n]*',
                             re.S | re.M)
PLAIN_CONSTANT = re.compile(r"(?:inline\s+)?(?:static\s+)?constexpr\s+(?:const\s+)?"
                            r"(?:unsigned\s+|signed\s+)?(?:int|int\d+_t|uint\d+_t|char|short|long|"
                            r"bool|size_t|DWORD|double|float)\s+\w+\s*=[^;]*")
FORWARD = re.compile(r"(?:class|struct)\s+(\w+)")


def file_scope(text):
    """The declarations at file scope of a header, comments, texts and directives taken out:
    (head, body) for each, body the text inside the braces of a block (None without one), and
    for `namespace domain` the declarations inside it as a list."""
    text = TOP_LEVEL_NOISE.sub(" ", text)
    out, head, i = [], "", 0
    while i < len(text):
        c = text[i]
        if c in ";{":
            body = None
            if c == "{":
                depth, j = 1, i + 1
                while j < len(text) and depth:
                    depth += {"{": 1, "}": -1}.get(text[j], 0)
                    j += 1
                body, i = text[i + 1:j - 1], j
                stripped = head.strip()
                # A namespace, a function's body: the declaration ends at its brace; a type's
                # body or an initializer goes on to its ";".
                if stripped.startswith("namespace") or stripped.endswith(")") or \
                        re.search(r"\)\s*(?:const|noexcept|override|final)$", stripped):
                    out.append((stripped, body))
                    head = ""
                    continue
                head += "{}"
                continue
            out.append((head.strip(), body))
            head, i = "", i + 1
            continue
        head += c
        i += 1
    return [(h, b) for h, b in out if h]


def outside_domain_namespace(root):
    """The headers of domain/ that declare something at file scope outside namespace domain,
    other than an enumeration, a constant of a plain type or another layer's class named ahead;
    a forward declaration of a domain class outside the namespace counts."""
    headers = {}
    for relative, path in sources(root, "domain"):
        if relative.endswith(".h"):
            with open(path, encoding="utf-8", errors="replace") as f:
                headers[relative] = file_scope(f.read())
    domain_classes = set()
    for declarations in headers.values():
        for head, body in declarations:
            if re.fullmatch(r"namespace\s+domain", head) and body is not None:
                domain_classes |= set(re.findall(r"\b(?:class|struct)\s+(\w+)\s*[:{;]", body))
    found = set()
    for relative, declarations in headers.items():
        for head, body in declarations:
            if re.fullmatch(r"namespace\s+domain", head) or head.startswith("enum") or \
                    PLAIN_CONSTANT.fullmatch(head):
                continue
            forward = FORWARD.fullmatch(head)
            if forward and forward.group(1) not in domain_classes:
                continue
            found.add(relative)
    return found


def folders_of(root, rule):
    """The rule's folders; None stands for every top-level folder but those it skips."""
    if rule["folders"] is not None:
        return rule["folders"]
    return sorted(name for name in os.listdir(root)
                  if os.path.isdir(os.path.join(root, name)) and not name.startswith(".")
                  and name not in rule["skip"] and not name.startswith("build"))


def offenders(root, rule):
    if "find" in rule:
        return rule["find"](root)
    found = set()
    for folder in folders_of(root, rule):
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if not rule.get("files", SOURCE).search(name):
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
