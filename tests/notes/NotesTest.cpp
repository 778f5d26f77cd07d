// Ticket notes and the thread view: note saving, read marks and the read cut-off, telephone
// times, rights on other agents' notes and on the ticket, previews, thread building and limits.
#include <fstream>
#include <sstream>
#include <tuple>

#include "db/rows/Rows.h"
#include "domain/InboundMessage.h"
#include "domain/ReadMarks.h"
#include "pages/tickets/TicketHistory.h"
#include "pages/tickets/TicketNotes.h"
#include "runtime/PageMap.h"
#include "runtime/XSLTranslator.h"
#include "tests/tickets/TicketWorld.h"

// The limit counts the three dots too: a text of exactly 64 characters stays whole, while one of
// 65 keeps its first 61 and gains "...", which makes 64 again. With a limit of 128 the same rule
// keeps 125.
TEST(NotePreview, CutsLongTextsByCharacters) {
    EXPECT_EQ(CTicketNotes::Preview(std::string(64, 'a'), 64), std::string(64, 'a'));
    EXPECT_EQ(CTicketNotes::Preview(std::string(65, 'a'), 64), std::string(61, 'a') + "...");
    EXPECT_EQ(CTicketNotes::Preview(std::string(129, 'b'), 128), std::string(125, 'b') + "...");
    // Multi-byte characters count once and are never split.
    std::string wide;
    // Each turn adds one character of two bytes, so the text is 65 characters but 130 bytes. The
    // expected result is 61 characters, 122 bytes, plus the dots; a cut that counted bytes would
    // keep fewer characters.
    for (int i = 0; i < 65; ++i) wide += "\xC3\xA9";
    std::string cut;
    for (int i = 0; i < 61; ++i) cut += "\xC3\xA9";
    EXPECT_EQ(CTicketNotes::Preview(wide, 64), cut + "...");
}

// The cut-off is the last second of a calendar day; anything else is no cut-off at all.
TEST(ReadCutoff, CalendarDaysOnly) {
    // The first argument is the switch and the second the date. 2016 is a leap year, so February
    // 29 is accepted here, and the same day of 2015 is refused below.
    const std::optional<TIMESTAMP_STRUCT> leap = domain::ReadCutoff("1", "2/29/2016");
    ASSERT_TRUE(leap);
    EXPECT_EQ(
        std::tuple(leap->year, leap->month, leap->day, leap->hour, leap->minute, leap->second),
        std::tuple(2016, 2, 29, 23, 59, 59));
    EXPECT_TRUE(domain::ReadCutoff("1", "12/31/9999"));
    // Each entry breaks one rule: February 29 outside a leap year, month 0, day 0, month 13, year
    // 0, and a slash left over after a complete date.
    for (const char* date :
         {"2/29/2015", "0/1/2013", "1/0/2013", "13/1/2013", "1/1/0", "1/1/2013/"})
        EXPECT_FALSE(domain::ReadCutoff("1", date)) << date;
}

namespace {

// Fixture for the notes page. Each test starts with ticket 40 and agent 2 holding level 3 on
// object 107. Run serves one request and leaves its document in w->Xml(), where Has looks; Count,
// Marks and History then check what was stored.
class Notes : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so this one
        // has to ask before it goes on. Otherwise it would add tickets to a world that was never
        // set up.
        if (IsSkipped() || HasFatalFailure()) return;
        AddTicket(40);
        Grant(2, 107, 3);  // Dana edits in box 7
    }
    // Serves one request through the page class and returns an empty string on success, or "code:
    // text" of the failure. Tests that care only about the kind of failure compare the first five
    // characters, such as "1283:".
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        // A form turns the request into a post by adding POSTXML=1 to the query: "TICKETID=40"
        // becomes "TICKETID=40&POSTXML=1", and an empty query becomes just "POSTXML=1" with no
        // leading ampersand.
        w->Begin(path, xmlForm.empty() ? query : (query.empty() ? "" : query + "&") + "POSTXML=1",
                 xmlForm);
        PageEntry_t entry;
        const std::string failure = ServePage<Page>(w->request, entry, DescribeCodeAndText);
        // Kept only on success, so after a failed run it still holds the title of the last page
        // that worked.
        if (failure.empty()) title = entry.title;
        return failure;
    }
    // Adds a note to ticket 40 directly, past the page, so it writes no history and no read mark.
    // The created argument is an SQL expression placed without quotes: pass SecondsAgo(60) or a
    // literal that brings its own quotes. The text is put between quotes as it is, so a quote
    // inside it must be doubled.
    int AddNote(int id, int agent, const std::string& created, const std::string& text = "text",
                int voip = 0) {
        w->Exec({("INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note,DateCreated,"
                  "IsVoipNote,ElapsedTime,ContactID) VALUES (" +
                  std::to_string(id) + ",40," + std::to_string(agent) + ",'" + text + "'," +
                  created + "," + std::to_string(voip) + ",'',0)")
                     .c_str()});
        SyncIdentity(w->db.Query(), "TicketNotes", "TicketNoteID");
        return id;
    }
    // Returns the number of marks rather than whether one exists, so that a mark stored twice
    // shows up as 2.
    int Marks(int note, int agent) {
        return Count("SELECT COUNT(*) FROM TicketNotesRead WHERE TicketNoteID=" +
                     std::to_string(note) + " AND AgentID=" + std::to_string(agent));
    }
    // Matches a plain piece of the last document. A piece that spans several attributes therefore
    // also fixes their order and spacing.
    bool Has(const std::string& part) { return w->Xml().find(part) != std::string::npos; }
    std::string title;
};

// A first insert without a beenread field must leave the note row, a read mark for its author and
// two history rows: action 10 for the note and action 12, with ID1=1 for read and ID2 for the
// note.
TEST_P(Notes, InsertMarksTheAuthorsNoteReadAndWritesHistory) {
    // The call crosses midnight: from 11:50:00 PM to 12:05:30 AM is 10 minutes plus 5 minutes 30
    // seconds, stored as '00:15:30'. A difference taken from the times of day alone would come out
    // negative.
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40",
                                "<action>insert</action><NOTE>Called about it</NOTE>"
                                "<IsVoipNote>1</IsVoipNote>"
                                "<timestart>01/05/2024 11:50:00 PM</timestart>"
                                "<timestop>01/06/2024 12:05:30 AM</timestop>"),
              "");
    const int note = Count("SELECT MAX(TicketNoteID) FROM TicketNotes");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=40 AND AgentID=2 AND "
                    "IsVoipNote=1 AND ElapsedTime='00:15:30'"),
              1);
    EXPECT_EQ(Marks(note, 2), 1);
    EXPECT_EQ(History(40, "TicketActionID=10 AND AgentID=2"), 1);
    EXPECT_EQ(History(40, "TicketActionID=12 AND ID1=1 AND ID2=" + std::to_string(note)), 1);

    // An ordinary note keeps no times; the posted read state is honoured.
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40",
                                "<action>insert</action><NOTE>x</NOTE><IsVoipNote>0</IsVoipNote>"
                                "<beenread>0</beenread>"),
              "");
    const int plain = Count("SELECT MAX(TicketNoteID) FROM TicketNotes");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketNoteID=" + std::to_string(plain) +
                    " AND StartTime IS NULL AND ElapsedTime=''"),
              1);
    // The form posted beenread as 0, so the author gets no mark; the insert above, which left the
    // field out, did make one.
    EXPECT_EQ(Marks(plain, 2), 0);

    // Failures: no ticket, missing fields, no edit right on the ticket.
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "",
                                "<action>insert</action><NOTE>x</NOTE><IsVoipNote>0</IsVoipNote>"),
              "771: A TicketID must be specified");
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40",
                                "<action>insert</action><IsVoipNote>0</IsVoipNote>")
                  .substr(0, 5),
              "1537:");
    // This ticket lies in box 8, while SetUp gives Dana her level on box 7, so the insert fails on
    // her rights to the ticket although the form is complete.
    AddTicket(41, "TicketBoxID", "8");
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=41",
                                "<action>insert</action><NOTE>x</NOTE><IsVoipNote>0</IsVoipNote>")
                  .substr(0, 5),
              "1283:");

    // A note without text is refused, written new or saved over an existing one.
    const int before = Count("SELECT COUNT(*) FROM TicketNotes");
    // Spaces, line breaks and tabs alone count as no text, just like the empty note of the update
    // below.
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40",
                                "<action>insert</action><NOTE> \n\t</NOTE>"
                                "<IsVoipNote>0</IsVoipNote>"),
              "1541: Type the text of the note");
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40",
                                "<action>update</action><SELECTID>" + std::to_string(plain) +
                                    "</SELECTID><NOTE></NOTE><IsVoipNote>0</IsVoipNote>"),
              "1541: Type the text of the note");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes"), before);
    // The count above cannot notice an update that blanked the text, so the old text is looked for
    // as well.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketNoteID=" + std::to_string(plain) +
                    " AND Note='x'"),
              1);
}

TEST_P(Notes, ReadMarksAndTheCutoff) {
    // Note 1 is a minute old and note 2 dates from 2020, so the cut-off of 6/30/2021 set further
    // down falls between them.
    AddNote(1, 3, SecondsAgo(60));
    AddNote(2, 3, "'2020-01-01 10:00:00'");
    // Repeating a read mark adds nothing.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Run<CTicketNotes>("/updateticketnote.orv", "", "<SELECTID>1</SELECTID>"), "");
    // Two identical requests leave one mark and one history row: a repeat that changes nothing is
    // not recorded either.
    EXPECT_EQ(Marks(1, 2), 1);
    EXPECT_EQ(History(40, "TicketActionID=12"), 1);
    ASSERT_EQ(Run<CTicketNotes>("/updateticketnote.orv", "",
                                "<SELECTID>1</SELECTID><beenread>0</beenread>"),
              "");
    // Posting beenread as 0 takes the mark away again and records it as action 12 with ID1=0.
    EXPECT_EQ(Marks(1, 2), 0);
    EXPECT_EQ(History(40, "TicketActionID=12 AND ID1=0"), 1);
    EXPECT_EQ(Run<CTicketNotes>("/updateticketnote.orv", "", "<beenread>1</beenread>"),
              "771: A TicketNoteID must be specified");

    // Read cut-off on: the old note is read for everybody and its marks stay as they are.
    SetParameter(41, "1");
    // Parameter 41 switches the cut-off on and parameter 42 holds its date.
    SetParameter(42, "6/30/2021");
    // The request for the old note succeeds yet stores no mark, because the cut-off already makes
    // that note read.
    ASSERT_EQ(Run<CTicketNotes>("/updateticketnote.orv", "", "<SELECTID>2</SELECTID>"), "");
    EXPECT_EQ(Marks(2, 2), 0);
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40"), "");
    EXPECT_EQ(title, "Ticket Notes");
    // Newest first: the recent unread note, then the old one read through the cut-off.
    const std::string xml = w->Xml();
    const size_t recent = xml.find(
        "TicketNoteID=\"1\" NumAttach=\"0\" usecuttoffdate=\"0\" "
        "beenread=\"0\"");
    const size_t old = xml.find(
        "TicketNoteID=\"2\" NumAttach=\"0\" usecuttoffdate=\"1\" "
        "beenread=\"1\"");
    EXPECT_NE(recent, std::string::npos) << xml;
    // This check has to stand beside the order check: npos is the largest size_t, so a missing old
    // note would still satisfy recent < old.
    EXPECT_NE(old, std::string::npos) << xml;
    EXPECT_LT(recent, old);
}

// One cut-off for messages and notes: a message and a note of the same moment are read through
// it, or not, alike in the message, the notes page and the conversation's counts, also when the
// date is no calendar date written month/day/year.
TEST_P(Notes, MessagesAndNotesTakeOneReadCutoff) {
    // The note and the message share the moment 2013-06-30 18:00:00, so one date setting must give
    // the same answer for both.
    AddNote(7, 3, "'2013-06-30 18:00:00'");
    w->Exec(
        {"INSERT INTO InboundMessages (InboundMessageID,TicketID,EmailFrom,Subject,MediaType,"
         "IsDeleted,VirusScanStateID,EmailDateTime,DateReceived) VALUES (12,40,"
         "'ann@example.com','Help','text',0,2,'2013-06-30 17:00:00','2013-06-30 18:00:00')"});
    // The cut-off runs to 23:59:59 of its day: 6/30/2013 covers 18:00 that day and 6/29/2013 does
    // not. Only "1" switches it on, so "2" and "true" leave everything unread, as does a date that
    // is empty, in another order, impossible, incomplete or followed by a space.
    const struct {
        const char* on;
        const char* date;
        bool read;
    } cases[] = {
        {"1", "6/30/2013", true},   {"1", "7/1/2013", true},      {"1", "6/29/2013", false},
        {"2", "6/30/2013", false},  {"true", "6/30/2013", false}, {"1", "", false},
        {"1", "30/6/2013", false},  {"1", "6/31/2013", false},    {"1", "6/30/2013 ", false},
        {"1", "2013-06-30", false}, {"1", "6/30", false},
    };
    // The cases run one after another on the same rows, so showing the pages must not store a read
    // mark: the third case expects the note unread after two rounds in which it was shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.on) + " '" + c.date + "'");
        SetParameter(41, c.on);
        SetParameter(42, c.date);
        const std::string read = c.read ? "1" : "0";

        w->Begin("/viewmsg.orv", "");
        // The message is asked directly, not through a served page, so a page object is made only
        // to supply the acting agent.
        CTicketTestPage page(&w->request);
        domain::CInboundMessage message(page.Actor(), 12);
        message.Query();
        EXPECT_EQ(message.UseCutoff(), c.read) << "the message";

        ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40"), "");
        EXPECT_TRUE(Has("TicketNoteID=\"7\" NumAttach=\"0\" usecuttoffdate=\"" + read + "\""))
            << "the note: " << w->Xml();

        ASSERT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=40"), "");
        EXPECT_TRUE(Has("ID=\"12\" Inbound=\"1\" beenread=\"" + read + "\""))
            << "the conversation's message: " << w->Xml();
        // The ticket holds a single note, so the unread count is the opposite of the read flag: 0
        // when the cut-off covers the note, 1 when it does not.
        EXPECT_TRUE(Has(std::string("unreadnotecount=\"") + (c.read ? "0" : "1") + "\""))
            << "the conversation's note count: " << w->Xml();
    }
}

TEST_P(Notes, OtherAgentsNotesNeedRightsOnTheAuthor) {
    // The note belongs to agent 3. Dana may edit the ticket, but that does not let her change or
    // delete what Eli wrote.
    AddNote(5, 3, SecondsAgo(60), "by Eli");
    const std::string update =
        "<action>update</action><SELECTID>5</SELECTID><NOTE>changed</NOTE>"
        "<IsVoipNote>0</IsVoipNote>";
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "", update).substr(0, 5), "1283:");
    EXPECT_EQ(
        Run<CTicketNotes>("/ticketnotes.orv", "", "<action>delete</action><selectId>5</selectId>")
            .substr(0, 5),
        "1283:");
    Grant(2, 103, 3);  // level 3 on Eli: update, but not delete
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "", update), "");
    // Saving makes the saving agent the note's author. That is why Dana can delete it below,
    // although her level on Eli allows only the update.
    EXPECT_EQ(Count("SELECT AgentID FROM TicketNotes WHERE TicketNoteID=5"), 2);
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "",
                                "<action>update</action><SELECTID>77</SELECTID><NOTE>x</NOTE>"
                                "<IsVoipNote>0</IsVoipNote>"),
              "771: Error - Invalid TicketNoteID 77\n");

    // Now Dana's own note: delete removes its marks and leaves history.
    ASSERT_EQ(Run<CTicketNotes>("/updateticketnote.orv", "", "<SELECTID>5</SELECTID>"), "");
    // The read mark set just before gives the delete something to remove. The list also names note
    // 77, which does not exist: in a delete an unknown number is passed over, while the update
    // above fails on it.
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "",
                                "<action>delete</action><selectId>5,77</selectId>"),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes"), 0);
    EXPECT_EQ(Marks(5, 2), 0);
    EXPECT_EQ(History(40, "TicketActionID=11 AND ID2=5"), 1);
}

TEST_P(Notes, OwnNotesStillNeedRightsOnTheTicket) {
    // Dana wrote the note herself, but its ticket lies in box 8. AddNote writes to ticket 40 only,
    // so the row is inserted by hand.
    AddTicket(41, "TicketBoxID", "8");
    w->Exec(
        {"INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note,IsVoipNote,ContactID) "
         "VALUES (9,41,2,'mine',0,0)"});
    SyncIdentity(w->db.Query(), "TicketNotes", "TicketNoteID");
    // Marking read, updating and deleting must each be refused, since being the author does not
    // replace the right on the ticket.
    for (const char* form : {"<SELECTID>9</SELECTID>",
                             "<action>update</action><SELECTID>9</SELECTID><NOTE>x</NOTE>"
                             "<IsVoipNote>0</IsVoipNote>",
                             "<action>delete</action><selectId>9</selectId>"})
        EXPECT_EQ(Run<CTicketNotes>("/updateticketnote.orv", "", form).substr(0, 5), "1283:")
            << form;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketNoteID=9 AND Note='mine'"), 1);
}

// A note goes only on a ticket that exists and is live, for the administrator as for anyone,
// and notes on a ticket in the trash stay as they are until it is restored.
TEST_P(Notes, ATicketThatIsGoneOrTrashedTakesNoNote) {
    // Kept in a named string because the cases below store its c_str() pointer, which must stay
    // valid until the loops end.
    const std::string insert = "<action>insert</action><NOTE>x</NOTE><IsVoipNote>0</IsVoipNote>";
    AddNote(9, 2, "'2024-03-05 10:00:00'", "mine");
    // The ticket is put in the trash directly in the table, which writes no history, so the
    // history table must still be empty after the refused requests.
    w->Exec({"UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=40"});
    const struct {
        const char *query, *form, *failure;
    } cases[] = {
        {"TICKETID=99999", insert.c_str(), "771: Invalid TicketID (99999)"},
        {"TICKETID=40", insert.c_str(), "771: Ticket 40 is in the trash: restore it first."},
        {"",
         "<action>update</action><SELECTID>9</SELECTID><NOTE>x</NOTE><IsVoipNote>0</IsVoipNote>",
         "771: Ticket 40 is in the trash: restore it first."},
        {"", "<action>delete</action><selectId>9</selectId>",
         "771: Ticket 40 is in the trash: restore it first."},
    };
    // The administrator goes first and must get the same failures, which shows that these checks
    // do not depend on rights.
    for (bool admin : {true, false}) {
        if (admin)
            As(1, true, "Administrator");
        else
            As(2, false, "Dana");
        for (const auto& c : cases)
            EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", c.query, c.form), c.failure)
                << c.query << c.form;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketNoteID=9 AND Note='mine'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketHistory"), 0);
    // Reading it is still allowed.
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "SELECTID=9"), "");
}

TEST_P(Notes, NewFormStoresNothingAndViewShowsANote) {
    // SELECTID=0 asks for a blank form, and type=phone presets it as a telephone note. Nothing is
    // stored until the form is posted, which the counts of notes and history rows confirm.
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40&SELECTID=0&type=phone"), "");
    EXPECT_EQ(title, "New Ticket Note");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=40"), 0)
        << "a form opened and left leaves no empty note";
    EXPECT_EQ(History(40, "TicketActionID=10"), 0);
    EXPECT_TRUE(Has("Display=\"New\"")) << w->Xml();
    EXPECT_TRUE(Has("IsVoip=\"1\"")) << w->Xml();

    AddNote(7, 3, "'2024-03-05 10:00:00'", "Eli wrote this");
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "SELECTID=7&EDIT=1"), "");
    // NoteStylesheets below renders this same golden document with two stylesheets and looks for
    // the note's text in it, so a change to the note here must keep that test in step.
    ExpectGolden(w->Xml(), "notes/ticketnotes-edit", {"DateCreated"});
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "SELECTID=99"),
              "771: Error - Invalid TicketNoteID 99\n");
}

TEST_P(Notes, ListFindsTheTicketOfAnOutboundMessage) {
    w->Exec(
        {"INSERT INTO OutboundMessages (OutboundMessageID,TicketID,AgentID,Subject,"
         "OutboundMessageStateID,OutboundMessageTypeID,IsDeleted,PriorityID) VALUES "
         "(70,40,2,'Re',2,1,0,3)"});
    AddNote(3, 2, "'2024-03-05 10:00:00'", std::string(70, 'n'));
    // The request names an outbound message instead of a ticket, and the ticket is taken from that
    // message's row: 70 leads to ticket 40. Message 71 does not exist, so no ticket is found and
    // the failure is the one for a missing TicketID.
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "OMSG=70"), "");
    ExpectGolden(w->Xml(), "notes/ticketnotes-list", {"DateCreated"});
    EXPECT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "OMSG=71"),
              "771: A TicketID must be specified");

    // The calling contacts of a telephone note: a nameless contact goes by its address.
    w->Exec(
        {"INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(5,'',50,0)",
         "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(6,'Gone',52,1)",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue) VALUES (50,5,0,1,'ann@example.com')",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue) VALUES (51,5,0,2,'555-0101')",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue) VALUES (52,6,0,1,'gone@example.com')",
         "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (1,40,5)",
         "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (2,40,6)"});
    // Contact 5 has an empty name and address row 50 as its default; row 51 is another kind of
    // personal data. Contact 6 is deleted but still linked to the ticket, so the golden document
    // also fixes how such a contact is treated.
    ASSERT_EQ(Run<CTicketNotes>("/ticketnotes.orv", "TICKETID=40"), "");
    ExpectGolden(w->Xml(), "notes/ticketnotes-contacts", {"DateCreated"});
}

TICKET_TEST_DATABASES(Notes);

// Adds messages and a reader of their nesting to the Notes fixture. Deriving shares ticket 40, Run
// and AddNote, but the tests of Notes are not run again for this suite.
class Thread : public Notes {
protected:
    // Inserts a message on ticket 40. Inbound and outbound messages are numbered in separate
    // tables, so a reply needs both the number and the side it answers; replyTo 0 means it answers
    // nothing. As in AddNote, the date brings its own quotes.
    void Message(bool inbound, int id, int replyTo, bool replyToInbound, const char* date,
                 int deleted = 0) {
        std::string sql =
            inbound ? "INSERT INTO InboundMessages (InboundMessageID,TicketID,Subject,EmailFrom,"
                      "PriorityID,ReplyToMsgID,ReplyToIDIsInbound,ContactID,DateReceived,"
                      "EmailDateTime,IsDeleted) VALUES ("
                    : "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,Subject,"
                      "EmailFrom,PriorityID,ReplyToMsgID,ReplyToIDIsInbound,AgentID,"
                      "OutboundMessageTypeID,OutboundMessageStateID,EmailDateTime,IsDeleted) "
                      "VALUES (";
        sql += std::to_string(id) + ",40,'<m" + std::to_string(id) + ">','a@b.c',3," +
               std::to_string(replyTo) + "," + (replyToInbound ? "1" : "0") + ",";
        // The two tables differ here, and the values must follow the column lists above: an
        // inbound row takes contact 5 and the date twice, for DateReceived and EmailDateTime,
        // while an outbound row takes agent 2, type 1, state 2 and the date once.
        sql += inbound ? "5," + std::string(date) + "," + date : std::string("2,1,2,") + date;
        sql += "," + std::to_string(deleted) + ")";
        w->Exec({sql.c_str()});
    }
    // Messages as "I1(O2)" nesting, read off the page.
    std::string Shape() {
        std::string out, xml = w->Xml();
        for (size_t i = 0; i < xml.size(); ++i) {
            // The space after the name keeps out longer element names that begin the same way. The
            // scan then takes the first ID=" that follows, so ID has to come before any other
            // attribute whose name ends in ID.
            if (xml.compare(i, 9, "<Message ") == 0) {
                const size_t id = xml.find("ID=\"", i) + 4;
                const size_t inb = xml.find("Inbound=\"", i) + 9;
                out += (xml[inb] == '1' ? "I" : "O") + xml.substr(id, xml.find('"', id) - id);
                const size_t end = xml.find('>', i);
                // A self-closing element has no children and no closing tag, so it opens no
                // bracket; otherwise the bracket would never be closed.
                if (xml[end - 1] != '/') out += "(";
            } else if (xml.compare(i, 10, "</Message>") == 0) {
                out += ")";
            } else if (xml.compare(i, 6, "<More ") == 0) {
                // A plus sign stands for the page's notice that the list was cut short.
                out += "+";
            }
        }
        return out;
    }
};

TEST_P(Thread, NestsRepliesAndLimitsThreads) {
    Message(true, 1, 0, false, "'2024-03-05 10:00:00'");
    Message(false, 2, 1, true, "'2024-03-05 11:00:00'");   // agent answers 1
    Message(true, 3, 2, false, "'2024-03-05 12:00:00'");   // customer answers 2
    Message(true, 4, 99, true, "'2024-03-05 13:00:00'");   // answers a message not listed
    Message(false, 5, 5, false, "'2024-03-05 14:00:00'");  // answers itself
    Message(true, 6, 0, false, "'2024-03-05 15:00:00'", 1);
    // Without Threaded, answer 2 nests under message 1 but the customer's reply 3 starts a thread
    // of its own; with it, 3 goes under 2. Message 4 stands at the top because message 99 is not
    // listed, and 5, which answers itself, appears in no shape. The limit counts threads, not
    // messages: 2 keeps I1(O2) and I3, then "+". Message 6 is deleted and shows only when deleted
    // messages are asked for.
    struct Case {
        const char* query;
        const char* shape;
    } cases[] = {
        {"ID=40", "I1(O2)I3I4"},
        {"ID=40&Threaded=1", "I1(O2(I3))I4"},
        {"ID=40&MaxMsgThreads=2", "I1(O2)I3+"},
        {"ID=40&MaxMsgThreads=-1", "+"},
        {"ID=40&IsDeleted=1", "I6"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CTicketHistory>("/tickethistory.orv", c.query), "") << c.query;
        EXPECT_EQ(Shape(), c.shape) << c.query;
    }
    // Only message 1 becomes read, so the golden document also holds unread inbound messages.
    // NoteStylesheets searches its rendering for one of those.
    w->Exec({"INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (1,2)"});
    ASSERT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=40&Threaded=1"), "");
    ExpectGolden(w->Xml(), "notes/tickethistory-threaded", {"Date"});

    EXPECT_EQ(Run<CTicketHistory>("/tickethistory.orv", "").substr(0, 5), "1536:");
    AddTicket(41, "TicketBoxID", "8");
    EXPECT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=41").substr(0, 5), "1283:");
}

TEST_P(Thread, NotesFollowWithCountsAndLimit) {
    // Note 1 is Dana's telephone note, marked read below; note 2 is Eli's, unread and 129
    // characters long. The counts are therefore 1 unread of 2, and the preview is cut to 125
    // characters plus the dots, the limit of 128.
    AddNote(1, 2, "'2024-03-05 10:00:00'", "call", 1);
    AddNote(2, 3, "'2024-03-05 11:00:00'", std::string(129, 'x'));
    w->Exec({"INSERT INTO TicketNotesRead (TicketNoteID,AgentID) VALUES (1,2)"});
    ASSERT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=40"), "");
    EXPECT_TRUE(Has("unreadnotecount=\"1\" notecount=\"2\"")) << w->Xml();
    EXPECT_TRUE(Has("TicketNoteID=\"2\" NumAttach=\"0\" IsVoipNote=\"0\" beenread=\"0\""))
        << w->Xml();
    EXPECT_TRUE(Has("TicketNoteID=\"1\" NumAttach=\"0\" IsVoipNote=\"1\" beenread=\"1\""))
        << w->Xml();
    EXPECT_TRUE(Has(std::string(125, 'x') + "...]]>")) << w->Xml();
    // With room for one note the newer one stays, and an entry says that there are more.
    ASSERT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=40&MaxNoteThreads=1"), "");
    EXPECT_TRUE(Has("TicketNoteID=\"2\"")) << w->Xml();
    EXPECT_FALSE(Has("TicketNoteID=\"1\"")) << w->Xml();
    EXPECT_TRUE(Has("Description=\"More notes are avaliable\"")) << w->Xml();
}

TEST_P(Thread, ShowBodiesCarriesEachMessageAndWholeNotes) {
    Message(true, 1, 0, false, "'2024-03-05 10:00:00'");
    Message(false, 2, 1, true, "'2024-03-05 11:00:00'");
    w->Exec(
        {"UPDATE InboundMessages SET MediaType='text',MediaSubType='plain',"
         "Body='Hello,\nline two' WHERE InboundMessageID=1",
         "UPDATE OutboundMessages SET MediaType='text',MediaSubType='html',"
         "Body='<p onclick=\"x()\">Answer</p><script>alert(1)</script>' WHERE "
         "OutboundMessageID=2"});
    // The note has 154 characters and a line break, more than a preview holds, so finding it
    // unchanged shows that Text carries the whole note.
    const std::string longNote = std::string(150, 'n') + "\nend";
    AddNote(1, 2, "'2024-03-05 12:00:00'", longNote);
    ASSERT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=40&ShowBodies=1"), "");
    const std::string xml = w->Xml();
    // Each message keeps its place in the thread and carries its content as the message view
    // prepares it: text lines as HTML lines, HTML without script.
    const size_t content = xml.find("<Content>");
    ASSERT_NE(content, std::string::npos) << xml;
    // The first message element after the first Content tag must be message 1, so the content sits
    // with the message it belongs to.
    EXPECT_EQ(xml.find("<Message ID=\"1\" IsDeleted", content), xml.find("<Message", content));
    EXPECT_NE(xml.find("Hello,<br/>\nline two"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<p>Answer</p>"), std::string::npos) << xml;
    // The script and the event attribute are searched for in the whole document, so they may not
    // turn up outside the message's content either.
    EXPECT_EQ(xml.find("alert(1)"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("onclick"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Text><![CDATA[" + longNote + "]]></Text>"), std::string::npos) << xml;
    // Without the switch the page stays as before.
    ASSERT_EQ(Run<CTicketHistory>("/tickethistory.orv", "ID=40"), "");
    EXPECT_EQ(w->Xml().find("<Content>"), std::string::npos);
    EXPECT_EQ(w->Xml().find("<Text>"), std::string::npos);
}

TICKET_TEST_DATABASES(Thread);

// Needs no database: it feeds the golden documents of the tests above to the web stylesheets, so
// page output and stylesheet are checked against the same files. The edit document is used twice,
// because one page class serves both the notes page and the read mark request.
TEST(NoteStylesheets, RenderThePagesDocuments) {
    const struct {
        const char* stylesheet;
        const char* golden;
        const char* shown;
    } cases[] = {
        {"ticketnotes.orv", "ticketnotes-contacts", "ticketnotes.orv?SELECTID=3"},
        {"ticketnotes.orv", "ticketnotes-edit", "Eli wrote this"},
        {"tickethistory.orv", "tickethistory-threaded", "class=\"message inbound unread\""},
        {"updateticketnote.orv", "ticketnotes-edit", "read state was saved"},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/notes/" + c.golden + ".xml");
        std::stringstream xml;
        xml << in.rdbuf();
        std::string doc = xml.str(), out;
        // A golden file that cannot be opened leaves the text empty, and this stops the test there
        // instead of at a translation failure that would be harder to explain.
        ASSERT_FALSE(doc.empty());
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(doc, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
}

}  // namespace
