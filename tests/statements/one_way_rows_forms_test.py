#!/usr/bin/env python3
"""Rules of the one-way check on small trees: a second row of a table beside its generated row, a
form that reads one name from several places one field at a time, a server parameter or a view
type named by a bare number, a page that compares its own key, a worker that decides by a page's
name what the page's row says, the rules of named numbers and single helpers, a domain declaration
outside namespace domain, and a statement executed by the name Run."""
import os
import runpy
import tempfile
import unittest

CHECK = runpy.run_path(os.path.join(os.path.dirname(__file__), "..", "..", "scripts",
                                    "check-one-way.py"))

ROWS = """\
struct TicketNotesRow : CTableRow<TicketNotesRow> {
    int32_t TicketNoteID = 0, TicketID = 0, AgentID = 0;
    std::string Note;
    std::optional<TIMESTAMP_STRUCT> DateCreated;
    bool IsVoipNote = false;
    auto Columns() { return std::tie(TicketNoteID, TicketID, AgentID, Note, DateCreated, IsVoipNote); }
};
"""


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in {"db/rows/Rows.h": ROWS, **files}.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


class HandWrittenRows(unittest.TestCase):
    def test_second_rows_are_named_by_their_name_or_their_columns(self):
        cases = [
            ("struct TicketNoteRow {\n    int32_t ticketId = 0;\n};\n", True),
            ("struct Note {\n    int32_t m_TicketNoteID = 0, m_TicketID = 0, m_AgentID = 0;\n"
             "    std::string m_Note;\n    bool m_IsVoipNote = false;\n};\n", True),
            # a few of the columns among the struct's own values is no second row
            ("struct Shown {\n    int32_t ticketId = 0, agentId = 0;\n    std::string title, a, b;\n"
             "};\n", False),
            ("struct Shown : TicketNotesRow {\n    int32_t numAttach = 0;\n};\n", False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                found = CHECK["hand_written_rows"](tree({"domain/Note.h": text}))
                self.assertEqual(found == {"domain/Note.h"}, caught)


class HandSourceOrders(unittest.TestCase):
    def test_one_name_from_several_places_is_one_field(self):
        cases = [
            ("-- form kF: F(std::optional<std::string> url @url:Action?,\n"
             "--     std::optional<std::string> xml @Action?)\n", True),
            ("-- form kF: F(std::optional<int> a @form:ID?, std::optional<int> b @url:id?)\n", True),
            ('-- form kF: F(std::string action = "list" @url:Action|Action|form:Action?)\n', False),
            # two forms read on two paths may each take the name from its own place
            ("-- form kF: F(int id @url:ID)\n-- form kG: G(int id @ID)\n", False),
            ("-- form kF: F(int agent @url:SelectID, int signature @Other)\n", False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                found = CHECK["hand_source_orders"](tree({"pages/a/Page.sql": text}))
                self.assertEqual(found == {"pages/a/Page.sql"}, caught)


class PageKeyCompares(unittest.TestCase):
    RULE = next(rule for rule in CHECK["RULES"] if "page's own key" in rule["what"])

    def test_a_page_reads_its_variant_and_only_logs_its_key(self):
        cases = [
            ('if (strcasecmp(m_request->PageName().c_str(), "ticketread") == 0) Mark();\n', True),
            ('if (m_request->PageName() != "editcolumns") return 0;\n', True),
            ("const std::string& page = m_request->PageName();\n", True),
            ("kPages.Run(*this, m_request->PageName());\n", True),
            ("kPages.Dispatch(*this, m_request->PageName());\n", True),
            ("if (entry.variant.As<Variant>() == Variant::Edit) Show();\n", False),
            ("Log(0x33070503, GetAgentUserName(), m_request->PageName().c_str());\n", False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                root = tree({"pages/a/Page.cpp": text,
                             "extension/Worker.cpp": 'strcasecmp(r.PageName().c_str(), "x");\n'})
                found = CHECK["offenders"](root, self.RULE)
                self.assertEqual(found == {"pages/a/Page.cpp"}, caught)


class BareNumbers(unittest.TestCase):
    def test_server_parameters_and_view_types_go_by_name(self):
        rule = next(r for r in CHECK["RULES"] if "bare number" in r["what"] and "view" in r["what"])
        cases = [
            ('GetServerParameter(67, mode, "");', True),
            ('QueryServerParameter(Db(), 40, value);', True),
            ('std::string on = m_actor.ServerParameter(12, "");', True),
            ('FindServerParameter(m_app->cache, 1000, out);', True),
            ("count = CountItemsInView(Db(), 2, agent);", True),
            ('AddTicketBoxViewTypeAttrib("Name", 8);', True),
            ("if (m_tbv.m_TicketBoxViewTypeID == 6) return;", True),
            ("const int type = view.type.value_or(6);", True),
            ('GetServerParameter(SP_TICKET_LIST_DATE, mode, "0");', False),
            ('UpdateServerParameter(Db(), SP_LOG_TO_DB, "1");', False),
            ('SetServerParameter(parameter, values[parameter]);', False),
            ("count = CountItemsInView(Db(), kViewOutbox, agent);", False),
            ("int32_t TicketBoxViewTypeID = 0;", False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                root = tree({"pages/a/Page.cpp": "void F() {\n    " + text + "\n}\n"})
                self.assertEqual(CHECK["offenders"](root, rule) == {"pages/a/Page.cpp"}, caught)


class WorkerPageNames(unittest.TestCase):
    RULE = next(rule for rule in CHECK["RULES"] if "page's name what the page's row" in rule["what"])

    def test_the_worker_asks_the_page_table_and_only_logs_the_name(self):
        cases = [
            ('if (strncasecmp(request->PageName().c_str(), "sessiontickler", 14) == 0) Probe();\n',
             True),
            ('if (request->PageName().starts_with("contact")) Keep();\n', True),
            ('if ("logout" == request->PageName()) return false;\n', True),
            ("const std::string page = request->PageName();\n", True),
            ("pageRule = m_app->pages.RuleFor(request->PageName());\n", False),
            ("m_app->pages.Find(request->PageName(), row);\n", False),
            ('DebugLog("page [ %s ]", request->PageName().c_str());\n', False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                root = tree({"extension/Worker.cpp": text,
                             "pages/a/Page.cpp": "kPages.Run(*this, m_request->PageName());\n"})
                found = CHECK["offenders"](root, self.RULE)
                self.assertEqual(found == {"extension/Worker.cpp"}, caught)



class ActionCompares(unittest.TestCase):
    RULE = next(rule for rule in CHECK["RULES"] if "action name" in rule["what"])

    def test_a_page_matches_its_actions_through_its_action_map(self):
        cases = [
            ('if (action == "delete") Delete();', True),
            ('if (m_action != "update") return false;', True),
            ('if (kField.Read(*m_request).action == "download") Download(entry);', True),
            ('if ("delete" == target.action) Delete();', True),
            ('if (strcasecmp(form.action.c_str(), "unlock") != 0) return 0;', True),
            ("if (action != entry.name) continue;", True),
            ("kActions.Run(*this, form.action);", False),
            ("if (const auto step = kActions.Find(action)) (this->*step)();", False),
            # the compose kinds and the history's kinds of line are numbers with names
            ("if (m_action == kReply) Quote();", False),
            ("if (rows[0].action != kHistoryDeleted) first = 1;", False),
            ('doc.SetAttribute(config, "Action", m_virusAction);', False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                root = tree({"pages/a/Page.cpp": "void F() {\n    " + text + "\n}\n"})
                self.assertEqual(CHECK["offenders"](root, self.RULE) == {"pages/a/Page.cpp"},
                                 caught)



class NamedNumbersAndSingleHelpers(unittest.TestCase):
    def test_each_rule_catches_its_second_way_and_passes_the_one_way(self):
        cases = [
            # (words of the rule, file, text, caught)
            ("virus-scan", "pages/a/Page.cpp", "if (row.VirusScanStateID == 4) Refuse();", True),
            ("virus-scan", "domain/A.cpp", "m_row.VirusScanStateID = 6;", True),
            ("virus-scan", "pages/a/Page.cpp", "domain::StoreScanState(m_db, item.id, 3);", True),
            ("virus-scan", "pages/a/Page.cpp", "if (ScanStateOf(a.state) == ScanState::Quarantined) Look();",
             False),
            ("virus-scan", "domain/A.cpp",
             "void StoreScanState(CODBCConn& db, int id, ScanState state) {\n"
             "    kSet.Run(db, StoredScanState(state), Cut(name, 125), id);\n}", False),
            ("access level", "pages/a/Page.cpp", "RequireAccess(kObjectStdResponses, 0, 2);", True),
            ("access level", "pages/a/Page.cpp", "RequireOwnerAccess(row.agentId, row.groupId, 3);", True),
            ("access level", "pages/a/Page.cpp", "CheckAccess(4);", True),
            ("access level", "pages/a/Page.cpp", "if (GetAccessLevel(kObjectTicketBox, r.boxId) > 1) Show();",
             True),
            ("access level", "pages/a/Page.cpp", "ok = CAccessLevels::Instance().Level(db, agent, 12, 0) > 0;",
             True),
            ("access level", "pages/a/Page.cpp", "constexpr int kObjectStandardReports = 7;", True),
            ("access level", "pages/a/Page.cpp", "RequireAccess(kObjectAgent, id, kAccessChange);", False),
            ("access level", "pages/a/Page.cpp", "if (GetAccessLevel(kObjectAgent, id) >= kAccessView) Show();",
             False),
            ("letter case", "db/A.cpp", "for (char& c : s) c = static_cast<char>(std::tolower(c));", True),
            ("letter case", "runtime/A.cpp", "return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;", True),
            ("letter case", "runtime/A.cpp", "key = AsciiUpper(name);", False),
            ("letter case", "foundation/Utf8.cpp", "out += u_tolower(cp);", False),
            ("HasControlCharacter", "domain/A.cpp", "bool HasControlCharacter(const std::string& t) {", True),
            ("HasControlCharacter", "domain/A.cpp", "if (HasControlCharacter(name)) Refuse();", False),
            ("access object", "pages/a/Page.sql", "-- kDrop \"A.Drop\": void(int32_t)\nDELETE FROM Objects WHERE ObjectID=?;",
             True),
            ("access object", "pages/a/Page.sql", "DELETE FROM ObjectTypes WHERE ObjectTypeID=?;", False),
            ("ContactRow", "pages/a/Page.sql", "-- row ContactRow(std::string name, std::string email)", True),
            ("ContactRow", "pages/a/Page.sql", "-- kContact \"A.Contact\": ContactAddressRow(int32_t)", False),
            ("server parameter id", "runtime/A.h", "virtual bool LookupServerParameter(int id, std::string& out);",
             True),
            ("server parameter id", "runtime/A.h",
             "bool LookupServerParameter(ServerParameterID id, std::string& out);", False),
            ("ticket state", "pages/a/Page.cpp", "if (m_c.stateID == 5) Trash();", True),
            ("ticket state", "pages/a/Page.cpp", "if (row.TicketStateID != 2) Open();", True),
            ("ticket state", "pages/a/Page.cpp", "if (m_c.stateID == kTicketDeleted) Trash();", False),
            ("ticket state", "pages/a/Page.cpp", "if (f.ticketState == 0) f.ticketState = kTicketOpen;", False),
            ("secrets", "extension/A.cpp", "return sodium_memcmp(ha, hb, sizeof ha) == 0;", True),
            ("secrets", "extension/A.cpp", "return SameSecretBytes(expected, given);", False),
        ]
        for words, path, text, caught in cases:
            with self.subTest(rule=words, text=text):
                rule = next(r for r in CHECK["RULES"] if words in r["what"])
                found = CHECK["offenders"](tree({path: text + "\n"}), rule)
                self.assertEqual(found == {path}, caught)



class DomainNamespace(unittest.TestCase):
    ACTOR = ("#pragma once\nclass CODBCConn;\nnamespace domain {\nclass CActor {\npublic:\n"
             "    int AgentId() const { return m_id; }\n    int m_id = 0;\n};\n}  // namespace domain\n")

    def test_the_domain_declares_in_its_namespace_and_keeps_its_values_at_file_scope(self):
        cases = [
            ("class CODBCConn;\nbool IsAgentAdmin(CODBCConn& db, int agentId);\n", True),
            ("struct TicketReader {\n    int agentId = 0;\n};\n", True),
            ("inline int Twice(int n) { return 2 * n; }\n", True),
            ("using Ids = std::vector<int>;\n", True),
            # the domain's own class named ahead outside its namespace is another class
            ("class CActor;\nnamespace domain {\nvoid F(CActor& actor);\n}\n", True),
            ("// The states.\nenum : int {\n    kOpen = 1, // \"open\" {\n};\n"
             "enum class ReadItem { Message, Note };\nconstexpr int32_t kPriorityNormal = 3;\n"
             "class CODBCConn;\nstruct AttachmentsRow;\nnamespace domain {\nclass CActor;\n"
             "inline int Twice(int n) { return 2 * n; }\nstruct Reader {\n    int id = 0;\n};\n"
             "bool IsAgentAdmin(CODBCConn& db, int agentId);\n}  // namespace domain\n", False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                root = tree({"domain/Actor.h": self.ACTOR, "domain/Fns.h": "#pragma once\n" + text})
                found = CHECK["outside_domain_namespace"](root)
                self.assertEqual(found == {"domain/Fns.h"}, caught)


class StatementExecution(unittest.TestCase):
    RULE = next(rule for rule in CHECK["RULES"] if "Execute" in rule["what"])

    def test_a_statement_is_executed_and_a_page_run(self):
        cases = [
            ("if (kRename.Run(db, name, id) != 1) Fail();", True),
            ("if (m_rules.remove.Run(Db(), m_id) == 0) Fail();", True),
            ("(up ? kCheckInUp : kCheckInDown).Run(conn, now, serverId);", True),
            ("def.layout->clear->Run(*q.GetConnection());", True),
            ("m_insert.Run(m_db, slots, m_values);", True),
            ("long Run(CODBCConn& db, const Row& row) const override { return 0; }", True),
            ("if (kRename.Execute(db, name, id) != 1) Fail();", False),
            ("ASSERT_EQ(page.Run(entry), 0);", False),
            ("kActions.Dispatch(*this, action);", False),
            ("self->Run();", False),
            ('mail.Run("DROP TABLE Users");', False),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                root = tree({"pages/a/Page.cpp": "void F() {\n    " + text + "\n}\n"})
                self.assertEqual(CHECK["offenders"](root, self.RULE) == {"pages/a/Page.cpp"},
                                 caught)


if __name__ == "__main__":
    unittest.main()
