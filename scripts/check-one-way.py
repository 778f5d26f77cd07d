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
        # A field whose name is fixed is read through the page's declared form
        # (pages/framework/FormReader.h); names put together at run time and uploaded files
        # are read by hand.
        "what": "reads a fixed-name form or URL field by hand",
        "pattern": re.compile(r'\b(?:GetURL(?:String|Buffer|Int|Bool)|GetForm(?:String|Buffer|Alloc|Int|Byte)'
                              r'|GetXMLForm(?:String|Buffer|Alloc|Int|Byte)|FindURLParam|FindFormParam'
                              r'|HasFormField)\s*\(\s*"'),
        "folders": ["pages"],
        "except": [],
        "still": [
            "pages/admin/CustomSettings.cpp",
            "pages/admin/DBMaintenance.cpp",
            "pages/admin/DBMaintenanceTask.cpp",
            "pages/admin/LogConfig.cpp",
            "pages/admin/LogDbView.cpp",
            "pages/admin/ReportSysConfig.cpp",
            "pages/admin/SecuritySettings.cpp",
            "pages/admin/Servers.cpp",
            "pages/framework/AdminRequest.cpp",
            "pages/framework/AgentListActions.h",
            "pages/framework/LookupTablePage.cpp",
            "pages/framework/PagedList.cpp",
            "pages/framework/XMLDataClass.cpp",
            "pages/people/Agents.cpp",
            "pages/people/AgentsDirectory.cpp",
            "pages/people/Client.cpp",
            "pages/people/ClientSoft.cpp",
            "pages/people/ContactDetails.cpp",
            "pages/people/ContactHistory.cpp",
            "pages/people/ContactNotes.cpp",
            "pages/people/ContactSearch.cpp",
            "pages/people/Groups.cpp",
            "pages/people/IPRanges.cpp",
            "pages/people/MultipleContacts.cpp",
            "pages/people/VoipCall.cpp",
            "pages/people/VoipDialingCodes.cpp",
            "pages/people/VoipExtensions.cpp",
            "pages/people/VoipServers.cpp",
            "pages/people/XLRIntegration.cpp",
            "pages/reports/AgentAudit.cpp",
            "pages/reports/KindPeriodReport.cpp",
            "pages/reports/ReportBusy.cpp",
            "pages/reports/ReportCompare.cpp",
            "pages/reports/ReportHistory.cpp",
            "pages/reports/ReportInboundMsgs.cpp",
            "pages/reports/ReportOpenTicketAge.cpp",
            "pages/reports/ReportStdUsage.cpp",
            "pages/reports/ReportTicketBoxDetails.cpp",
            "pages/reports/ReportTicketDisp.cpp",
            "pages/reports/ReportTicketDist.cpp",
            "pages/reports/ReportTicketsOpen.cpp",
            "pages/reports/Reports.cpp",
            "pages/reports/ScheduleReport.cpp",
            "pages/reports/TicketCounts.cpp",
            "pages/reports/ViewResults.cpp",
            "pages/routing/Alert.cpp",
            "pages/routing/AlertConfig.cpp",
            "pages/routing/AutomationRulePage.cpp",
            "pages/routing/RegExTest.cpp",
            "pages/routing/RoutingRuleSave.cpp",
            "pages/routing/RuleFns.cpp",
            "pages/routing/TestLogin.cpp",
            "pages/routing/VirusConfig.cpp",
        ],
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
