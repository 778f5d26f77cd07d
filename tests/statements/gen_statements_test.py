#!/usr/bin/env python3
"""The statement file reader: what a page's Page.sql turns into, and the files it refuses with the
line to mend."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "gen-statements.py")

GOOD = """\
-- The owners, by name.
-- row OwnerRow(int32_t id = 0, std::string description, std::optional<TIMESTAMP_STRUCT> at)
-- kList "Owners.List": OwnerRow()
SELECT TicketBoxOwnerID,Description,Made
    FROM TicketBoxOwners
    WHERE Note='a "quoted" \\ text' ORDER BY Description;

-- kRename "Owners.Rename": void(std::string, int32_t)
UPDATE TicketBoxOwners SET Description=? WHERE TicketBoxOwnerID=?
"""


def generate(text):
    with tempfile.TemporaryDirectory() as root:
        source = os.path.join(root, "Owners.sql")
        target = os.path.join(root, "out", "Owners.sql.h")
        with open(source, "w") as f:
            f.write(text)
        run = subprocess.run([sys.executable, SCRIPT, source, target], capture_output=True,
                             text=True)
        header = open(target).read() if os.path.exists(target) else None
        return run.returncode, header, run.stderr


class StatementFileTest(unittest.TestCase):
    def test_rows_and_statements_become_declarations(self):
        code, header, _ = generate(GOOD)
        self.assertEqual(code, 0)
        self.assertIn("struct OwnerRow {\n    int32_t id = 0;\n    std::string description{};\n"
                      "    std::optional<TIMESTAMP_STRUCT> at{};\n"
                      "    auto Columns() { return std::tie(id, description, at); }\n};", header)
        # lines joined by one blank, the closing ";" dropped, quotes and backslashes escaped
        self.assertIn('const CStatement<OwnerRow()> kList{"Owners.List",\n    "SELECT '
                      'TicketBoxOwnerID,Description,Made FROM TicketBoxOwners WHERE Note=\'a '
                      '\\"quoted\\" \\\\ text\' ORDER BY Description"};', header)
        self.assertIn('kRename{"Owners.Rename",\n    "UPDATE TicketBoxOwners SET Description=? '
                      'WHERE TicketBoxOwnerID=?"};', header)
        self.assertIn("// The owners, by name.\nstruct OwnerRow", header)
        self.assertIn("namespace {", header)

    def test_fields_marked_as_attributes_are_written_in_field_order(self):
        code, header, _ = generate('-- row R(int32_t id = 0 @ID, std::string note, bool on = true @IsOn)\n'
                                   '-- kAll "P.All": R()\nSELECT A,B,C FROM T\n')
        self.assertEqual(code, 0)
        self.assertIn("    bool on = true;\n", header)
        self.assertIn('void WriteAttrs(CXMLChild& element) const { element.Attr("ID", id)'
                      '.Attr("IsOn", on); }', header)
        self.assertIn('#include "foundation/XMLScope.h"', header)
        self.assertNotIn("XMLScope", generate(GOOD)[1])

    def test_statements_of_one_name_make_an_array_in_their_order(self):
        code, header, _ = generate('-- kDrop[] "P.DropA": void(int32_t)\nDELETE FROM A WHERE X=?;\n'
                                   '-- kDrop[] "P.DropB": void(int32_t)\nDELETE FROM B\n'
                                   '    WHERE X=?;\n')
        self.assertEqual(code, 0)
        self.assertIn('const CStatement<void(int32_t)> kDrop[] = {\n'
                      '    {"P.DropA", "DELETE FROM A WHERE X=?"},\n'
                      '    {"P.DropB", "DELETE FROM B WHERE X=?"},\n};', header)

    def test_statements_built_at_run_time_carry_their_sample_and_pieces(self):
        code, header, _ = generate(
            '-- kOf "P.Of": int32_t(IdSpan)\n-- fill ids: ?\n-- fill sort:  T.Name DESC \n'
            "SELECT A FROM T WHERE B IN ({ids})\n    ORDER BY {sort};\n"
            '-- kDrop[] "P.DropA": void(IdSpan)\n-- fill ids: ?\nDELETE FROM A WHERE X IN ({ids})\n'
            '-- kDrop[] "P.DropB": void(IdSpan)\nDELETE FROM B WHERE X=?\n'
            "-- A condition.\n-- piece kOwnerIs\nT.OwnerID = ?\n    AND T.X = 1\n"
            '-- piece kOr: " OR "\n'
            '-- kAnd "P.And": int32_t()\n-- fill and: " AND B = 1"\nSELECT A FROM T WHERE C = 1{and}\n')
        self.assertEqual(code, 0, header)
        self.assertIn('kOf{"P.Of",\n    "SELECT A FROM T WHERE B IN ({ids}) ORDER BY {sort}", '
                      'CSqlBuilder().Text("ids", "?").Text("sort", "T.Name DESC")};', header)
        self.assertIn('    {"P.DropA", "DELETE FROM A WHERE X IN ({ids})", '
                      'CSqlBuilder().Text("ids", "?")},\n'
                      '    {"P.DropB", "DELETE FROM B WHERE X=?"},\n', header)
        self.assertIn('// A condition.\nconstexpr SqlText kOwnerIs{"T.OwnerID = ? AND T.X = 1"};',
                      header)
        self.assertIn('constexpr SqlText kOr{" OR "};', header)
        self.assertIn('CSqlBuilder().Text("and", " AND B = 1")};', header)

    def test_statements_of_another_database_stay_out_of_the_catalogue(self):
        code, header, _ = generate('-- kPass "P.Pass": std::string(std::string) of another database\n'
                                   'SELECT U_Password FROM Users WHERE U_Mailbox=?;\n')
        self.assertEqual(code, 0)
        self.assertIn('kPass{"P.Pass",\n    "SELECT U_Password FROM Users WHERE U_Mailbox=?", '
                      'kForeignDatabase};', header)

    def test_forms_declare_their_table_and_maybe_their_struct(self):
        code, header, _ = generate(
            "-- form kEdit: EditForm(int id @url:ID?, std::string name @GroupName cut 50,\n"
            "--     std::vector<int> members @AgentIDCollection, int replyTo = 1,\n"
            '--     std::string note @Note? atmost 255 "Note, if any")\n'
            "-- form kReply: EditForm(replyTo @form:Reply?)\n"
            "-- form kFirst: EditForm(id @url:ID|ID|form:Id)\n"
            "-- form kTail: CodeForm : RowForm(std::string code @Code)\n"
            "-- row R(int32_t id = 0)\n"
            '-- kAll "P.All": R()\nSELECT A FROM T\n')
        self.assertEqual(code, 0)
        self.assertIn("struct EditForm {\n    int id{};\n    std::string name{};\n"
                      "    std::vector<int> members{};\n    int replyTo = 1;\n"
                      "    std::string note{};\n};\n", header)
        self.assertIn('const CFormFields<EditForm> kEdit{\n'
                      '    {"ID", FormSource::Url, &EditForm::id, kOptional},\n'
                      '    {"GroupName", FormSource::Xml, &EditForm::name, kRequired, CutTo(50)},\n'
                      '    {"AgentIDCollection", FormSource::Xml, &EditForm::members, kRequired},\n'
                      '    {"Note", FormSource::Xml, &EditForm::note, kOptional, '
                      'AtMost(255, "Note, if any")},\n};',
                      header)
        # a form without types reads into a struct declared before, here the first form's
        self.assertIn('const CFormFields<EditForm> kReply{\n'
                      '    {"Reply", FormSource::Form, &EditForm::replyTo, kOptional},\n};', header)
        # a value given in several places names them in the order they are tried
        self.assertIn('const CFormFields<EditForm> kFirst{\n'
                      '    {{{"ID", FormSource::Url}, {"ID", FormSource::Xml}, '
                      '{"Id", FormSource::Form}}, &EditForm::id, kRequired},\n};', header)
        self.assertEqual(header.count("struct EditForm"), 1)
        self.assertIn("struct CodeForm : RowForm {\n    std::string code{};\n};", header)
        self.assertIn('#include "pages/framework/FormReader.h"', header)
        self.assertIn("struct R {", header)
        self.assertNotIn("FormReader", generate(GOOD)[1])

    def test_texts_typed_into_a_column_take_its_width_and_are_declared(self):
        code, header, _ = generate(
            '-- form kName: NameForm(std::string name @GroupName fits Groups.GroupName "Name",\n'
            '--     std::string note @Note? fits Tickets.Subject "Subject")\n'
            '-- limit kDescriptionLimit: RoutingRules.RuleDescrip "Description"\n')
        self.assertEqual(code, 0)
        self.assertIn('    {"GroupName", FormSource::Xml, &NameForm::name, kRequired, '
                      'AtMost(50, "Name", "Groups.GroupName")},\n', header)
        self.assertIn('const CDeclaredTexts kNameTexts{\n'
                      '    {"Owners.sql: kName", "GroupName", AtMost(50, "Name", "Groups.GroupName")},\n'
                      '    {"Owners.sql: kName", "Note", AtMost(255, "Subject", "Tickets.Subject")},\n'
                      '};', header)
        self.assertIn('constexpr TextLimit kDescriptionLimit = AtMost(125, "Description", '
                      '"RoutingRules.RuleDescrip");\n'
                      'const CDeclaredTexts kDescriptionLimitTexts{\n'
                      '    {"Owners.sql: kDescriptionLimit", "", kDescriptionLimit},\n};', header)
        code, header, _ = generate('-- limit kL: Tickets.Subject "Subject"\n')
        self.assertEqual(code, 0)
        self.assertIn('#include "foundation/TextLimit.h"', header)

    def test_rows_by_name_bind_each_column_to_its_field(self):
        code, header, _ = generate(
            '-- kLoad "P.Load": MsgRow by name(int32_t)\n'
            'SELECT TOP 1 M.MsgID, Subject, COUNT(*) AS Total FROM M WHERE MsgID=?;\n\n'
            '-- kAdd "P.Add": void(MsgRow by name)\n'
            'INSERT INTO M (Subject, Flag, Body) VALUES (?, 0, ?);\n\n'
            '-- kSave "P.Save": void(MsgRow by name)\n'
            'UPDATE M SET Body=?, Flag=1, Subject = ? WHERE M.MsgID=?;\n\n'
            '-- kList "P.List": CPage::Row by name()\nSELECT Subject FROM M;\n')
        self.assertEqual(code, 0)
        self.assertIn("struct kLoadColumns : MsgRow {\n    auto Columns() { return "
                      "std::tie(m_MsgID, m_Subject, m_Total); }\n};\n"
                      "const CStatement<kLoadColumns(int32_t)> kLoad{", header)
        self.assertIn("using kAddStatement = CStatement<void(decltype(MsgRow::m_Subject), "
                      "decltype(MsgRow::m_Body))>;", header)
        self.assertIn("return kAddStatement::Execute(db, row.m_Subject, row.m_Body);", header)
        self.assertIn("return kSaveStatement::Execute(db, row.m_Body, row.m_Subject, row.m_MsgID);",
                      header)
        self.assertIn("const kSaveColumns kSave{", header)
        self.assertIn("struct kListColumns : CPage::Row {", header)
        self.assertIn("struct kSaveColumns : kSaveStatement, CRowWriter<MsgRow> {", header)

    def test_typed_rows_by_column_use_the_column_names_as_fields(self):
        code, header, _ = generate(
            '-- kLoad "P.Load": MsgsRow by column(int32_t)\n'
            'SELECT MsgID, Subject FROM M WHERE MsgID=?;\n\n'
            '-- kSave "P.Save": void(MsgsRow by column)\n'
            'UPDATE M SET Subject=? WHERE MsgID=?;\n')
        self.assertEqual(code, 0)
        self.assertIn("std::tie(MsgID, Subject)", header)
        self.assertIn("CStatement<void(decltype(MsgsRow::Subject), decltype(MsgsRow::MsgID))>",
                      header)
        self.assertIn("return kSaveStatement::Execute(db, row.Subject, row.MsgID);", header)

    def test_refused_files_name_their_line(self):
        cases = [
            ("SELECT 1;\n", "Owners.sql:1", "no '-- kName"),
            ('-- kA "P.A": int32_t()\nSELECT 1;\n\n-- kA "P.B": int32_t()\nSELECT 2;\n',
             "Owners.sql:4", "declared twice"),
            ('-- kA "P.A": int32_t()\n\n', "Owners.sql:1", "has no text"),
            ("-- row R(int32_t)\n", "Owners.sql:1", "a type, a name"),
            ("-- row R()\n", "Owners.sql:1", "no fields"),
            ('-- kA "P.A" int32_t()\nSELECT 1;\n', "Owners.sql:1", "cannot read"),
            ('-- kA[] "P.A": void()\nDELETE FROM A;\n-- kA[] "P.B": void(int32_t)\nDELETE FROM B;\n',
             "Owners.sql:3", "one type only"),
            ('-- kA "P.A": void()\nDELETE FROM A;\n-- kA[] "P.B": void()\nDELETE FROM B;\n',
             "Owners.sql:3", "declared twice"),
            ("-- form kF: F(int a @A, b @B)\n", "Owners.sql:1", "every field a type"),
            ("-- form kF: F(int a, int b)\n", "Owners.sql:1", "reads no field"),
            ("-- form kF: F(a)\n", "Owners.sql:1", "a form field is"),
            ("-- form kF: F : B(a @A)\n", "Owners.sql:1", "give every field a type"),
            ("-- form kF: F(a = 1 @A)\n", "Owners.sql:1", "a form field is"),
            ("-- form kF: F(int a @A)\n-- form kG: F(int b @B)\n", "Owners.sql:2",
             "declares F again"),
            ("-- form kF: F(int a @A,\n--   int b @B\n\n", "Owners.sql:1", "not closed"),
            ("-- form kF F(int a @A)\n", "Owners.sql:1", "cannot read"),
            ('-- form kF: F(std::string a @A fits T.Nothing "A")\n', "Owners.sql:1",
             "no char(N) column"),
            ('-- form kF: F(std::string a @A fits Tickets.Subject)\n', "Owners.sql:1",
             "needs the field's label"),
            ('-- form kF: F(std::string a @A cut 5 "A")\n', "Owners.sql:1", "no label"),
            ("-- form kF: F(int a @url:A|B|url:a)\n", "Owners.sql:1", "names a place twice"),
            ('-- limit kL: Tickets.Body "Body"\n', "Owners.sql:1", "no char(N) column"),
            ('-- limit kL Tickets.Subject\n', "Owners.sql:1", "cannot read"),
            ('-- kA "P.A": int32_t()\nSELECT {x} FROM T;\n', "Owners.sql:1", "'-- fill' line"),
            ('-- kA "P.A": int32_t()\n-- fill y: 1\nSELECT {x} FROM T;\n', "Owners.sql:1",
             "'-- fill' line"),
            ('-- kA "P.A": int32_t()\n-- fill x: 1\n-- fill x: 2\nSELECT {x} FROM T;\n',
             "Owners.sql:3", "filled twice"),
            ("-- fill x: 1\nSELECT 1;\n", "Owners.sql:1", "right under a statement"),
            ("-- piece kP\n\n", "Owners.sql:1", "has no text"),
            ("-- piece kP: unquoted\n", "Owners.sql:1", "cannot read"),
            ('-- kA[] "P.A": int32_t() of another database\nSELECT 1;\n', "Owners.sql:1",
             "one by one"),
            ('-- kA "P.A": R by name()\nSELECT A+1 FROM T;\n', "Owners.sql:1", "name the column"),
            ('-- kA "P.A": void(R by name)\nINSERT INTO T (A, B) VALUES (?);\n', "Owners.sql:1",
             "2 columns but 1 values"),
            ('-- kA "P.A": void(R by name)\nUPDATE T SET A=? WHERE B IN (?);\n', "Owners.sql:1",
             "follows 'Column='"),
            ('-- kA "P.A": void(R by name, int32_t)\nUPDATE T SET A=? WHERE B=?;\n',
             "Owners.sql:1", "one parameter"),
            ('-- kA[] "P.A": void(R by name)\nUPDATE T SET A=?;\n', "Owners.sql:1", "by name"),
        ]
        for text, where, why in cases:
            with self.subTest(text=text):
                code, header, error = generate(text)
                self.assertEqual(code, 1)
                self.assertIsNone(header)
                self.assertIn(where, error)
                self.assertIn(why, error)


if __name__ == "__main__":
    unittest.main()
