#!/usr/bin/env python3
"""The hand-written database access check: what it finds and what it leaves alone."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-hand-sql.py")


def check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        run = subprocess.run([sys.executable, SCRIPT, root, "domain", "runtime"],
                             capture_output=True, text=True)
        return run.returncode, run.stdout


class HandSqlTest(unittest.TestCase):
    def test_each_kind_of_hand_access_is_found(self):
        found = [
            "    query.BindCol(id);",
            "    q.BindColBit(flag);",
            "    q.BindParam(agentId);",
            "    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &v, 0, 0);",
            "    if (len == SQL_NULL_DATA) name.clear();",
            '    q.Execute("SELECT TicketID FROM Tickets");',
            '    const char* sql = "  DELETE FROM Tickets WHERE TicketID=?";',
            '    "INSERT INTO AlertMsgs (AgentID) VALUES (?)"',
            '    std::string sql = "UPDATE Tickets SET LockedBy=0 WHERE LockedBy ";',
        ]
        for line in found:
            with self.subTest(line=line):
                code, out = check({"runtime/Page.cpp": "int a;\n" + line + "\n"})
                self.assertEqual(code, 1)
                self.assertIn("runtime/Page.cpp:2:", out)

    def test_declared_statements_words_and_other_folders_pass(self):
        code, out = check({
            "domain/Fns.cpp": '// SELECT and BindCol in a comment\n'
                              'kList.All(db, id);  // "SELECT" named in a comment\n'
                              'Fail("Select a ticket first");\n'
                              'where.Add(" AND OwnerID IN (SELECT AgentID FROM Agents)");\n',
            "domain/Fns.sql": "-- kList \"Fns.List\": int32_t(int32_t)\nSELECT A FROM T WHERE B=?;\n",
            "pages/Page.cpp": 'q.Execute("SELECT 1");\n',
        })
        self.assertEqual((code, out), (0, ""))


if __name__ == "__main__":
    unittest.main()
