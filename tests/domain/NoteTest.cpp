// Ticket and contact notes with a connection and an acting agent only: the rights each change
// asks for, the history rows of ticket notes, read marks, and the attachments a removed contact
// note takes along.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "domain/ContactNote.h"
#include "domain/Ticket.h"
#include "domain/TicketNote.h"
#include "tests/domain/DomainWorld.h"

namespace {

using domain::CContactNote;
using domain::CTicket;
using domain::CTicketNote;

constexpr int kContactsObject = 3;
// Rights over another agent's notes are granted on that agent's own object, this one for agent 3,
// and are separate from those on the ticket's box.
constexpr int kEliObject = 103;

// Value-initialising the struct leaves minute, second and fraction at zero, so At(9) is 2024-03-05
// 09:00:00. The hour is cast unchecked, so callers keep it within 0 to 23.
TIMESTAMP_STRUCT At(int hour) {
    TIMESTAMP_STRUCT t{};
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = static_cast<SQLUSMALLINT>(hour);
    return t;
}

class DomainNote : public DomainTest {
protected:
    // A note by the agent on ticket 20, stored directly.
    int StoredTicketNote(int agent) {
        // Inserting the row directly bypasses the rights check and the history row of
        // CTicketNote::Add, so the history a test counts later comes from the calls it makes
        // itself.
        Exec("INSERT INTO TicketNotes (TicketID,AgentID,Note,IsVoipNote) VALUES (20," +
             std::to_string(agent) + ",'n',0)");
        // The highest id is taken for the row just inserted, which holds while ids ascend and
        // nothing else inserts between the two statements.
        return Count("SELECT MAX(TicketNoteID) FROM TicketNotes");
    }
    int History(int action) {
        return Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=20 AND TicketActionID=" +
                     std::to_string(action));
    }
};

TEST_P(DomainNote, AddingATicketNoteNeedsEditAndTellsTheHistory) {
    AddTicket(20);
    Grant(2, 107, 2);
    domain::CActor dana = Actor(2);
    CTicket ticket(dana, 20);
    TicketNotesRow row;
    row.AgentID = 2;
    row.Note = "called back";
    row.IsVoipNote = true;
    row.StartTime = At(9);  // no stop: no times are stored
    row.ElapsedTime = "00:05:00";
    // Failure gives the error text with its code in front, so five characters are enough to
    // compare "1283:" without tying the test to the wording. Level 2 on the box is too low for
    // adding a note.
    EXPECT_EQ(Failure([&] { CTicketNote::Add(dana, ticket, row); }).substr(0, 5), "1283:");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes"), 0);

    Grant(2, 107, 3);
    const int id = CTicketNote::Add(dana, ticket, row).Id();
    // StartTime stays NULL because the row has no StopTime, yet the elapsed time is stored on its
    // own.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=20 AND AgentID=2 AND "
                    "IsVoipNote=1 AND StartTime IS NULL AND ElapsedTime='00:05:00' AND "
                    "TicketNoteID=" +
                    std::to_string(id)),
              1);
    // The history row carries the new note's id in ID2, which ties it to this note and not merely
    // to the ticket.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=10 AND AgentID=2 AND "
                    "ID2=" +
                    std::to_string(id)),
              1);
    // With both ends set, 9 and 10 o'clock, the same row is now stored with its times.
    row.StopTime = At(10);
    const int timed = CTicketNote::Add(dana, ticket, row).Id();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE StopTime IS NOT NULL AND "
                    "TicketNoteID=" +
                    std::to_string(timed)),
              1);
}

TEST_P(DomainNote, ChangingOrRemovingAnotherAgentsNoteNeedsRightsOnHim) {
    AddTicket(20);
    Grant(2, 107, 3);
    const int own = StoredTicketNote(2);
    const int elis = StoredTicketNote(3);
    domain::CActor dana = Actor(2);
    TicketNotesRow row;
    row.AgentID = 2;
    row.Note = "changed";
    CTicketNote(dana, own).Change(row);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE Note='changed'"), 1);

    // Level 3 on the box was enough for Dana's own note, but agent 3's note also asks for a right
    // on agent 3, so both calls fail before the grant on kEliObject.
    EXPECT_EQ(Failure([&] { CTicketNote(dana, elis).Change(row); }).substr(0, 5), "1283:");
    EXPECT_EQ(Failure([&] { CTicketNote(dana, elis).Remove(); }).substr(0, 5), "1283:");
    // The count is still 1, from Dana's own note: the refused change left Eli's text alone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE Note='changed'"), 1);
    Grant(2, kEliObject, 4);
    CTicketNote(dana, elis).Change(row);
    EXPECT_TRUE(CTicketNote(dana, elis).Remove());
    // A note that does not exist fails with 771, not with the rights code. The prefix is four
    // characters here because the code has three digits.
    EXPECT_EQ(Failure([&] { CTicketNote(dana, 999).Change(row); }).substr(0, 4), "771:");

    // Another agent's read mark is planted on the note so that its removal has a dependent row to
    // clear.
    Exec("INSERT INTO TicketNotesRead (TicketNoteID,AgentID) VALUES (" + std::to_string(own) +
         ",3)");
    EXPECT_TRUE(CTicketNote(dana, own).Remove());
    // Removing a note that is already gone returns false instead of throwing, unlike Change on a
    // missing note.
    EXPECT_FALSE(CTicketNote(dana, own).Remove());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotesRead"), 0);
    // Two notes were really removed, so there are two rows: neither the refused removal nor the
    // repeated one wrote any.
    EXPECT_EQ(History(11), 2);
}

TEST_P(DomainNote, AReadMarkThatChangesTellsTheHistoryOnce) {
    AddTicket(20);
    const int note = StoredTicketNote(3);
    domain::CActor stranger = Actor(2);
    EXPECT_EQ(Failure([&] { CTicketNote(stranger, note).MarkRead(true); }).substr(0, 5), "1283:");
    Grant(2, 107, 2);
    domain::CActor dana = Actor(2);  // an actor finds his boxes once
    // MarkRead returns whether the mark changed. The three calls give true, false, true, so only
    // the first and third reach the history, which makes the 2 rows counted below.
    EXPECT_TRUE(CTicketNote(dana, note).MarkRead(true));
    EXPECT_FALSE(CTicketNote(dana, note).MarkRead(true));
    EXPECT_TRUE(CTicketNote(dana, note).MarkRead(false));
    EXPECT_EQ(History(12), 2);
    // ID1 tells the direction: one of the two rows has 1 for marking as read, and the other
    // belongs to the unmarking.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=12 AND ID1=1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotesRead"), 0);
}

TEST_P(DomainNote, AContactNoteTakesTheRightsOfItsKind) {
    domain::CActor dana = Actor(2);
    ContactNotesRow mine;
    mine.AgentID = 2;
    mine.Note = "to self";
    // Id 0 stands for a note not stored yet. Save inserts it and gives the object its new id, so
    // this one is kept in a variable to be asked for it.
    CContactNote own(dana, 0);
    own.Save(mine);  // an agent's own note asks for no rights
    EXPECT_GT(own.Id(), 0);

    ContactNotesRow about = mine;
    about.ContactID = 5;
    // Contact 5 does not exist yet either, but the refusal is 1283: rights are checked before the
    // contact is looked up.
    EXPECT_EQ(Failure([&] { CContactNote(dana, 0).Save(about); }).substr(0, 5), "1283:");
    Grant(2, kContactsObject, 3);
    // Only a live contact takes a note.
    EXPECT_EQ(Failure([&] { CContactNote(dana, 0).Save(about); }),
              "771: Error - Invalid ContactID 5\n");
    Exec(
        "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
        "(5,'Ann',0,1)");
    EXPECT_EQ(Failure([&] { CContactNote(dana, 0).Save(about); }),
              "771: Contact 5 is in the trash: restore it first.");
    Exec("UPDATE Contacts SET IsDeleted=0 WHERE ContactID=5");
    CContactNote(dana, 0).Save(about);

    // With ContactID 0 this is Eli's note to himself, so the right on contacts that Dana now holds
    // does not open it.
    Exec("INSERT INTO ContactNotes (ContactID,AgentID,Note) VALUES (0,3,'eli')");
    const int elis = Count("SELECT ContactNoteID FROM ContactNotes WHERE AgentID=3");
    EXPECT_EQ(Failure([&] { CContactNote(dana, elis).Require(1); }).substr(0, 5), "1283:");
    Grant(2, kEliObject, 2);
    CContactNote(dana, elis).Require(1);
    // Level 2 on Eli satisfies Require(1) but not Save, so the stored text must still be 'eli'.
    EXPECT_EQ(Failure([&] { CContactNote(dana, elis).Save(mine); }).substr(0, 5), "1283:");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ContactNotes WHERE Note='eli'"), 1);
    EXPECT_EQ(Failure([&] { CContactNote(dana, 999).Require(1); }).substr(0, 4), "771:");
}

TEST_P(DomainNote, ARemovedContactNoteTakesTheAttachmentsNothingElseLinks) {
    // mkdtemp replaces the six X characters in place, so the path has to be a writable string, and
    // dir holds the real name afterwards.
    std::string dir = (std::filesystem::temp_directory_path() / "orv-notes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NoteAttachFolder", dir.c_str());
    for (int id : {1, 2}) {
        Exec(
            "INSERT INTO Attachments (AttachmentID,AttachmentLocation,FileName,FileSize,"
            "VirusScanStateID,IsInbound) VALUES (" +
            std::to_string(id) + ",'a" + std::to_string(id) + ".bin','f',1,1,0)");
        std::ofstream(dir + "/a" + std::to_string(id) + ".bin") << "x";
        Exec("INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (" +
             std::to_string(id) + ",7,2)");
    }
    // This link has the same NoteID 7 but another NoteTypeID. Removing the contact note must match
    // both columns, or attachment 2 would lose this link too.
    Exec("INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (2,7,1)");
    Exec("INSERT INTO ContactNotes (ContactNoteID,ContactID,AgentID,Note) VALUES (7,5,3,'n')");
    domain::CActor dana = Actor(2);
    Grant(2, kContactsObject, 3);
    // Changing contact notes takes level 3 on contacts, removing them level 4. The note is agent
    // 3's, yet no right on him is needed because it is about a contact.
    EXPECT_EQ(Failure([&] { CContactNote(dana, 7).Remove(); }).substr(0, 5), "1283:");
    Grant(2, kContactsObject, 4);
    EXPECT_TRUE(CContactNote(dana, 7).Remove());
    EXPECT_FALSE(CContactNote(dana, 7).Remove());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ContactNotes"), 0);
    // The ticket note's link keeps attachment 2 and its file.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NoteAttachments"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=2"), 1);
    // Together with the line above, a total of 1 shows that attachment 1 lost its row, and the
    // next check that its file went as well.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/a1.bin"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/a2.bin"));
    std::filesystem::remove_all(dir);
}

DOMAIN_TEST_DATABASES(DomainNote);

}  // namespace
