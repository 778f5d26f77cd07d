// Texts of their column's full width, in characters of two-, three- and four-byte UTF-8, taken
// along the road a user's text takes: written by the domain call that stores it, read by the
// reader that shows it, and read the same after a backup restored on each database and across
// them. Every other char(N) column of the catalogue goes through its typed row's own statements
// (records/CatalogueRoundTripTest) and through a backup (RoundTripTest, which fills every column
// to its width); a column whose user road is known gets a row in the table below.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/BackupDriver.h"
#include "db/rows/Rows.h"
#include "domain/Attachment.h"
#include "domain/ContactFns.h"
#include "tests/backup/BackupWorld.h"
#include "tests/support/WideText.h"

namespace backup_test {
namespace {

// One column and its road: `write` stores the text and answers the row's key, `show` reads what
// a user would be shown for that key (none when the row is gone).
struct UserPath {
    const char* table;
    const char* column;
    std::function<int(Installation&, const std::string&)> write;
    std::function<std::optional<std::string>(Installation&, int)> show;
};

int NewTicket(Installation& i, const std::string& subject) {
    TicketsRow ticket;
    ticket.Subject = subject;
    ticket.TicketStateID = 1;
    ticket.TicketBoxID = 1;
    ticket.PriorityID = 3;
    return TicketsRow::Insert(i.db.Conn(), ticket);
}

std::optional<std::string> TicketText(Installation& i, int id, std::string TicketsRow::*field) {
    const std::optional<TicketsRow> row = TicketsRow::ById(i.db.Conn(), id);
    return row ? std::optional<std::string>((*row).*field) : std::nullopt;
}

const std::vector<UserPath>& Paths() {
    static const std::vector<UserPath> paths = {
        // A new ticket's subject, as the ticket object inserts and loads it.
        {"Tickets", "Subject", NewTicket,
         [](Installation& i, int id) { return TicketText(i, id, &TicketsRow::Subject); }},
        // A contact made from a message's sender.
        {"Contacts", "Name",
         [](Installation& i, const std::string& text) {
             return CreateContact(i.db.Conn(), "width@x.test", text.c_str());
         },
         [](Installation& i, int id) -> std::optional<std::string> {
             const std::optional<ContactsRow> row = ContactsRow::ById(i.db.Conn(), id);
             return row ? std::optional<std::string>(row->Name) : std::nullopt;
         }},
        // The ticket's list of contact names, rebuilt when a contact joins it.
        {"Tickets", "Contacts",
         [](Installation& i, const std::string& text) {
             const int ticket = NewTicket(i, "contacts");
             const int contact = CreateContact(i.db.Conn(), "list@x.test", text.c_str());
             AddTicketContact(i.db.Conn(), contact, ticket, true);
             return ticket;
         },
         [](Installation& i, int id) { return TicketText(i, id, &TicketsRow::Contacts); }},
        // The name of the virus a scan found in an attachment.
        {"Attachments", "VirusName",
         [](Installation& i, const std::string& text) {
             const int id = i.AddAttachment("2025/01/scanned.bin", {'x'}, true, false, 1);
             domain::StoreScanState(i.db.Conn(), id, 3, text);
             return id;
         },
         [](Installation& i, int id) -> std::optional<std::string> {
             const std::optional<domain::AttachmentRow> row =
                 domain::FindAttachment(i.db.Conn(), id);
             return row ? std::optional<std::string>(row->VirusName) : std::nullopt;
         }},
    };
    return paths;
}

class UserTextWidth : public AcrossDatabases {};

TEST_P(UserTextWidth, AFullWidthTextComesBackWholeAndSurvivesABackup) {
    Scratch scratch;
    const std::string file = scratch / "width.BAK";
    std::vector<std::string> texts;
    std::vector<int> ids;
    {
        Installation source(GetParam().from);
        for (const UserPath& p : Paths()) {
            SCOPED_TRACE(std::string(p.table) + "." + p.column);
            texts.push_back(WideText(CatalogueWidth(p.table, p.column)));
            ids.push_back(p.write(source, texts.back()));
            EXPECT_EQ(p.show(source, ids.back()), texts.back());
        }
        const MaintReport_t r = WriteBackup(source.db.Conn(), file, nullptr);
        ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    }
    Installation target(GetParam().to);
    const MaintReport_t r = RestoreBackupFile(target.Q(), file, false, nullptr);
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    for (size_t n = 0; n < Paths().size(); ++n) {
        const UserPath& p = Paths()[n];
        EXPECT_EQ(p.show(target, ids[n]), texts[n]) << p.table << "." << p.column;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, UserTextWidth, AllDatabasePairs(), DatabasePairName);

}  // namespace
}  // namespace backup_test
