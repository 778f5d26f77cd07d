// Tickets with known counts for the ticket report tests: ten tickets of March and April 2013 in
// the boxes "Sales" (7), "Billing" (8) and "<VIP>" (9), two categories, owners with and without
// an agent, one in the trash; rights that let Eli see more boxes than Dana.
#pragma once

#include <string>
#include <vector>

#include "domain/AccessLevels.h"
#include "tests/reports/ReportsFixture.h"

// Element text as the document holds it, with the entities of the XML escapes resolved.
inline std::string XmlUnescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), character);
    return text;
}

class TicketReports : public ReportPages {
protected:
    void SetUp() override {
        ReportPages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        try {
            w->Exec({
                "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
                "VALUES (130,2,6,0,1)",
                "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) "
                "VALUES (2,'Hardware',130,0)",
                // Both may view categories; Eli may also view the boxes on default rights.
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,6)",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,2,6)",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,2,2)",
                "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,2)",
                "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)",
            });
            // id, box, state, owner, category, created, deleted, subject
            Ticket(101, 7, 2, 2, 1, "2013-03-05 10:00:00", 0, "Printer \"jam\"");
            Ticket(102, 7, 1, 2, 2, "2013-03-06 10:00:00", 0, "Closed one");
            Ticket(103, 7, 3, 0, 2, "2013-03-07 10:00:00", 0, "On hold");
            Ticket(104, 8, 2, 3, 1, "2013-03-08 10:00:00", 0, "Invoice");
            Ticket(105, 8, 1, 3, 1, "2013-03-09 10:00:00", 0, "Paid");
            Ticket(106, 8, 4, 2, 2, "2013-03-10 10:00:00", 0, "Escalated");
            Ticket(107, 9, 6, 1, 1, "2013-03-11 10:00:00", 0, "<b>VIP</b>");
            Ticket(108, 7, 2, 2, 1, "2013-04-02 10:00:00", 0, "April");
            Ticket(109, 7, 2, 2, 1, "2013-03-12 10:00:00", 1, "Trashed");
            Ticket(110, 8, 2, 0, 1, "2013-03-13 10:00:00", 0, "Unowned");
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        domain::CAccessLevels::Instance().Clear();
    }

    void Ticket(int id, int box, int state, int owner, int category, const char* created,
                int deleted, const std::string& subject) {
        CODBCQuery& q = w->db.Query();
        q.Initialize(1, 0);
        q.BindParam(subject.c_str());
        const std::string sql =
            "INSERT INTO Tickets (TicketID,TicketBoxID,TicketStateID,OwnerID,TicketCategoryID,"
            "DateCreated,IsDeleted,Subject) VALUES (" +
            std::to_string(id) + "," + std::to_string(box) + "," + std::to_string(state) + "," +
            std::to_string(owner) + "," + std::to_string(category) + ",'" + created + "'," +
            std::to_string(deleted) + ",?)";
        q.Execute(sql.c_str());
    }

    // Every row's child elements named in `names`, joined by "|", one string per Row.
    std::vector<std::string> RowTexts(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        const std::string xml = w->Xml();
        for (size_t at = xml.find("<Row"); at != std::string::npos; at = xml.find("<Row", at + 1)) {
            const size_t end = xml.find("</Row>", at);
            const std::string row = xml.substr(at, end - at);
            std::string line;
            bool first = true;
            for (const char* name : names) {
                const std::string open = std::string("<") + name + ">";
                const size_t from = row.find(open);
                std::string text;
                if (from != std::string::npos)
                    text = row.substr(
                        from + open.size(),
                        row.find(std::string("</") + name + ">", from) - from - open.size());
                line += (first ? "" : "|") + XmlUnescaped(text);
                first = false;
            }
            out.push_back(line);
        }
        return out;
    }

    static constexpr const char* kMarch = "START_DATE=3,1,2013&END_DATE=3,31,2013";
};

using Strings = std::vector<std::string>;
