// Contact notes: the telephone times and their elapsed text, adding, saving and listing notes,
// an agent's own notes, the rights a stored note asks for, and deleting notes with their
// attachments.
#include <sys/stat.h>

#include <fstream>

#include "foundation/Registry.h"
#include "pages/people/ContactNotes.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/Golden.h"

namespace {

// Runs the parser and the elapsed text together. Each pair of texts is parsed under its form field
// name, and the two results go to ElapsedText, so a wrong hour in either step shows up as a wrong
// duration. The single times further down check the parsed parts themselves.
TEST(ContactNoteTimes, ElapsedTextAndTwelveHourClock) {
    // Crossing midnight gives 10 + 15 = 25 seconds. Swapped times give the same 01:02:05, so the
    // result carries no sign. Hours don't roll over into days: five days and 13 hours are 5 * 24 +
    // 13 = 133. An empty start is accepted by the parser and makes the elapsed time zero.
    const struct {
        const char* start;
        const char* stop;
        const char* elapsed;
    } cases[] = {
        {"01/05/2024 11:59:50 PM", "01/06/2024 12:00:15 AM", "00:00:25"},
        {"01/05/2024 10:00:00 AM", "01/05/2024 11:02:05 AM", "01:02:05"},
        {"01/05/2024 11:02:05 AM", "01/05/2024 10:00:00 AM", "01:02:05"},
        {"01/05/2024 10:00:00 AM", "01/05/2024 10:00:00 AM", "00:00:00"},
        {"01/01/2024 12:00:00 AM", "01/06/2024 01:00:00 PM", "133:00:00"},
        {"", "01/05/2024 10:00:00 AM", "00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.stop);
        const auto a = CContactNotes::ParseNoteTime(c.start, "TIMESTART");
        const auto b = CContactNotes::ParseNoteTime(c.stop, "TIMESTOP");
        EXPECT_EQ(CContactNotes::ElapsedText(a, b), c.elapsed);
    }

    // Noon and midnight are the special cases of the twelve-hour clock: 12 AM becomes hour 0 and
    // 12 PM stays 12, while 01 PM becomes 1 + 12 = 13. The result is dereferenced unchecked, so
    // these texts must be ones that yield a value.
    TIMESTAMP_STRUCT t = *CContactNotes::ParseNoteTime("03/04/2024 12:30:00 AM", "TIMESTART");
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 30);
    t = *CContactNotes::ParseNoteTime("03/04/2024 12:30:00 PM", "TIMESTART");
    EXPECT_EQ(t.hour, 12);
    t = *CContactNotes::ParseNoteTime("03/04/2024 01:30:09 PM", "TIMESTART");
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 4);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.second, 9);

    // Refused are a month and day without leading zeros, a suffix other than AM or PM, month 13
    // and free text. Unlike the empty text above, these throw.
    for (const char* bad :
         {"3/4/2024 1:30:00 PM", "03/04/2024 01:30:00 XM", "13/04/2024 01:30:00 PM", "yesterday"}) {
        SCOPED_TRACE(bad);
        try {
            CContactNotes::ParseNoteTime(bad, "TIMESTOP");
            // Reached only if the parser did not throw. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 1541);
            // The extra text is the field name passed in, which tells the two times of a note
            // apart.
            EXPECT_EQ(e.m_extra.str(), "TIMESTOP");
        }
    }
}

class ContactNotes : public ContactPages {
protected:
    // The highest id is the newest note only right after an insert, so call this before anything
    // else adds a note.
    int LastNote() { return w.Count("SELECT MAX(ContactNoteID) FROM ContactNotes"); }
    // Contact and note ids travel in the query, the action and fields in the posted XML. The
    // fields are pasted in as they are, so a caller must pass well-formed elements. Note 0 stands
    // for no existing row, and the save then creates one.
    std::string Save(int contact, int note, const std::string& fields) {
        return Run<CContactNotes>(
            "/contactnotes.orv",
            "CONTACTID=" + std::to_string(contact) + "&selectId=" + std::to_string(note),
            "<action>insert</action>" + fields);
    }
};

// The add action already stores a row, and the later insert action fills that same row, found by
// its id. The note number taken after the first step is therefore used by every save and lookup
// that follows, except the one for a missing id.
TEST_P(ContactNotes, AddCreatesARowAndInsertSavesIt) {
    ASSERT_EQ(Run<CContactNotes>("/contactnotes.orv", "CONTACTID=10&action=addphone"), "");
    const int note = LastNote();
    EXPECT_TRUE(Has("IsPhone=\"1\"")) << w.Xml();
    EXPECT_TRUE(Has("Display=\"New\"")) << w.Xml();
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM ContactNotes WHERE ContactID=10 AND AgentID=1"), 1);

    ASSERT_EQ(Save(10, note,
                   "<IsPhone>1</IsPhone><TIMESTART>01/05/2024 11:59:50 PM</TIMESTART>"
                   "<TIMESTOP>01/06/2024 12:00:15 AM</TIMESTOP><subject>Called back</subject>"
                   "<NOTE>Wants a refund</NOTE>"),
              "");
    // No elapsed time is posted. The page works it out from the two times, here 10 seconds before
    // midnight and 15 after.
    EXPECT_EQ(
        Text("SELECT ElapsedTime FROM ContactNotes WHERE ContactNoteID=" + std::to_string(note)),
        "00:00:25");
    EXPECT_EQ(Text("SELECT Note FROM ContactNotes WHERE ContactNoteID=" + std::to_string(note)),
              "Wants a refund");
    ExpectGolden(w.Xml(), "contacts/contactnotes-list", {"DateCreated"});

    ASSERT_EQ(Run<CContactNotes>("/contactnotes.orv",
                                 "CONTACTID=10&action=view&selectId=" + std::to_string(note)),
              "");
    ExpectGolden(w.Xml(), "contacts/contactnotes-view", {"DateCreated", "ContactNoteID"});

    // A save that fails keeps the posted text in the answer.
    EXPECT_EQ(Save(10, note,
                   "<IsPhone>1</IsPhone><TIMESTART>soon</TIMESTART><subject>s</subject>"
                   "<NOTE>kept text</NOTE>"),
              "ORV 1541: The time specified [soon] is invalid");
    EXPECT_TRUE(Has("Display=\"New\"")) << w.Xml();
    // A note without text is refused, by insert and by update alike, and the stored text stays.
    for (const char* blank : {"", "  \r\n\t"}) {
        SCOPED_TRACE(std::string("[") + blank + "]");
        EXPECT_EQ(
            Save(10, note,
                 std::string("<IsPhone>0</IsPhone><subject>s</subject><NOTE>") + blank + "</NOTE>"),
            "ORV 1541: Type the text of the note");
        // The same blank is sent url-encoded in the query this time: %20%0D%0A%09 is a space,
        // carriage return, line feed and tab. The empty case sends NOTE= with nothing after it, so
        // the field is present but blank.
        EXPECT_EQ(
            Run<CContactNotes>("/contactnotes.orv",
                               "CONTACTID=10&action=update&selectId=" + std::to_string(note) +
                                   "&IsPhone=0&subject=s&NOTE=" + (*blank ? "%20%0D%0A%09" : "")),
            "ORV 1541: Type the text of the note");
    }
    // Five saves have been refused by now, one for its time and four for blank text, and none may
    // have touched the row.
    EXPECT_EQ(Text("SELECT Note FROM ContactNotes WHERE ContactNoteID=" + std::to_string(note)),
              "Wants a refund");
    EXPECT_EQ(Run<CContactNotes>("/contactnotes.orv", "CONTACTID=10&action=view&selectId=9999"),
              "ORV 771: Error - Invalid ContactNoteID 9999\n");
}

TEST_P(ContactNotes, AnAgentsOwnNotesStayHis) {
    // Each view belongs to one agent and names that same agent as its box: 60 is Dana's, 61 is
    // Eli's.
    w.Exec(
        {"INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,AgentBoxID,TicketBoxViewTypeID) "
         "VALUES (60,2,2,11)",
         "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,AgentBoxID,TicketBoxViewTypeID) "
         "VALUES (61,3,3,11)"});
    w.As(2, false, "Dana");
    // Contact 0 makes this a note of the signed-in agent rather than of a contact.
    ASSERT_EQ(Save(0, 0, "<IsPhone>0</IsPhone><subject>Mine</subject><NOTE>x</NOTE>"), "");
    const int note = LastNote();
    ASSERT_EQ(Run<CContactNotes>("/contactnotes.orv", "TICKETBOXVIEW=60"), "");
    // With no contact to name, the list is headed by the agent whose box the view shows.
    EXPECT_TRUE(Has("AgentBoxID=\"2\" ContactName=\"Dana\"")) << w.Xml();
    EXPECT_TRUE(Has("Subject=\"Mine\"")) << w.Xml();

    // Eli may not read or delete Dana's note, nor list her notes through her view.
    w.Exec({"DELETE FROM AccessControl WHERE ObjectID=1"});
    w.As(3, false, "Eli");
    const std::string id = std::to_string(note);
    // Only the first eight characters, the code, are compared, so the wording of the refusal may
    // change without breaking the test.
    EXPECT_EQ(Run<CContactNotes>("/contactnotes.orv", "CONTACTID=0&action=view&selectId=" + id)
                  .substr(0, 8),
              "ORV 1283");
    EXPECT_EQ(Run<CContactNotes>("/contactnotes.orv", "TICKETBOXVIEW=60").substr(0, 8), "ORV 1283");
    EXPECT_EQ(Run<CContactNotes>("/contactnotes.orv", "CONTACTID=0",
                                 "<action>delete</action><selectId>" + id + "</selectId>")
                  .substr(0, 8),
              "ORV 1283");
    // His own list does not show it.
    ASSERT_EQ(Run<CContactNotes>("/contactnotes.orv", "CONTACTID=0"), "");
    EXPECT_FALSE(Has("Mine")) << w.Xml();
    // The refused delete must have left the row in place.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM ContactNotes WHERE ContactNoteID=" + id), 1);
}

TEST_P(ContactNotes, DeleteRemovesLinksAndUnsharedAttachments) {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/orv-notes-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // Must be set before the page runs, because the attachment locations stored below are bare
    // file names relative to this folder.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NoteAttachFolder", folder);
    for (const char* name : {"a.txt", "b.txt"})
        std::ofstream(std::string(folder) + "/" + name) << "x";
    // Attachment 81 is linked to note id 70 twice, as type 2 (contact note) and type 1 (ticket
    // note). The two kinds have separate ids that may coincide, so a delete that matched on the id
    // alone would also drop the ticket note's link.
    w.Exec(
        {"INSERT INTO ContactNotes (ContactNoteID,ContactID,AgentID,Note,IsVoipNote) VALUES "
         "(70,10,1,'n',0)",
         "INSERT INTO Attachments (AttachmentID,AttachmentLocation,FileName,VirusScanStateID) "
         "VALUES (80,'a.txt','a.txt',2)",
         "INSERT INTO Attachments (AttachmentID,AttachmentLocation,FileName,VirusScanStateID) "
         "VALUES (81,'b.txt','b.txt',2)",
         "INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (80,70,2)",
         "INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (81,70,2)",
         // b.txt also belongs to a ticket note.
         "INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (81,70,1)"});
    ASSERT_EQ(Run<CContactNotes>("/contactnotes.orv", "CONTACTID=10&action=view&selectId=70"), "");
    // FileExists depends on the file created above, so this also shows that the page looks in the
    // temporary folder.
    EXPECT_TRUE(Has("<Attachment ID=\"80\" FileExists=\"1\" IsInfected=\"0\"")) << w.Xml();

    ASSERT_EQ(Run<CContactNotes>("/contactnotes.orv", "CONTACTID=10",
                                 "<action>delete</action><selectId>70</selectId>"),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM ContactNotes WHERE ContactNoteID=70"), 0);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM NoteAttachments WHERE NoteTypeID=2"), 0);
    // Attachment 80 lost its last link and goes with the note, while 81 is still linked to the
    // ticket note and stays.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Attachments"), 1);
    struct stat st {};
    // stat answers 0 only for a file it can find, so a.txt must be gone from the disk and b.txt
    // still there.
    EXPECT_NE(stat((std::string(folder) + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(stat((std::string(folder) + "/b.txt").c_str(), &st), 0);
    // rmdir removes only an empty directory, so the surviving file has to go first.
    std::remove((std::string(folder) + "/b.txt").c_str());
    rmdir(folder);
}

// TEST_P only defines the tests; without this line none of them would run on a database.
CONTACT_TEST_SUITE(ContactNotes);

}  // namespace
