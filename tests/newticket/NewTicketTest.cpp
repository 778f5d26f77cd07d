// Hand-made tickets: the unsaved row of an opened form, saving with contact look-up or creation,
// the choice among contacts sharing a name, notes, custom fields, reopen dates and refreshes.
#include <fstream>
#include <sstream>

#include "domain/AccessLevels.h"
#include "pages/tickets/NewTicket.h"
#include "runtime/PageMap.h"
#include "runtime/XSLTranslator.h"
#include "tests/tickets/TicketWorld.h"

namespace {

// Fixture for the pages of CNewTicket. A test usually calls Open to store an unsaved ticket, then
// posts Form for that id through Run, and reads the result from the database or from the page's
// XML.
class NewTicket : public TicketTest {
protected:
    // A skip or fatal failure in the base SetUp leaves only that function, so it is checked again
    // here before the world is used.
    void SetUp() override {
        TicketTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Grant(2, 107, 3);  // Dana creates in box 7, in category 1
        Grant(2, 6, 3);    // by the default rights of categories
        Grant(2, 3, 3);    // contacts: find and create
        // Ann can be found by her address, while the two contacts named Bo share a name and have
        // no default address. Both ticket fields belong to box 7 and are not required, so a form
        // may leave them out.
        w->Exec(
            {"INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
             "(5,'Ann',50,0)",
             "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
             "(6,'Bo',0,0)",
             "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
             "(7,'Bo',0,0)",
             "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
             "DataValue) VALUES (50,5,0,1,'ann@example.com')",
             "INSERT INTO TicketFields (TicketFieldID,Description) VALUES (1,'Serial')",
             "INSERT INTO TicketFields (TicketFieldID,Description) VALUES (2,'Model')",
             "INSERT INTO TicketFieldsTicketBox (TicketFieldsTicketBoxID,TicketBoxID,"
             "TicketFieldID,IsRequired,IsViewed,SetDefault,DefaultValue) VALUES "
             "(1,7,1,0,1,0,'')",
             "INSERT INTO TicketFieldsTicketBox (TicketFieldsTicketBoxID,TicketBoxID,"
             "TicketFieldID,IsRequired,IsViewed,SetDefault,DefaultValue) VALUES "
             "(2,7,2,0,1,0,'')"});
        // The rows above carry explicit ids. The identity of each table is brought in line with
        // them before the page inserts rows of its own.
        for (auto [table, key] : {std::pair{"Contacts", "ContactID"},
                                  {"PersonalData", "PersonalDataID"},
                                  {"TicketFields", "TicketFieldID"},
                                  {"TicketFieldsTicketBox", "TicketFieldsTicketBoxID"}})
            SyncIdentity(w->db.Query(), table, key);
    }

    // Runs the page as a request and returns "" on success, otherwise the failure as text. A
    // non-empty xmlForm makes it a post: POSTXML=1 is added to the query, with "&" only when the
    // query already holds something.
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        w->Begin(path, xmlForm.empty() ? query : (query.empty() ? "" : query + "&") + "POSTXML=1",
                 xmlForm);
        // The page name is the path without its slash and extension: for "/newticket.orv" the dot
        // is at 10, so 9 characters from position 1 give "newticket". It must be set before
        // ApplyPageTableRow, which gets the request to fill in the entry. This is how one page
        // class serves both newticket and selectcontact.
        w->request.m_pageName = path.substr(1, path.find('.') - 1);
        PageEntry_t entry;
        ApplyPageTableRow(w->request, entry);
        CNewTicket page(&w->request);
        try {
            page.Run(entry);
        } catch (const CORVException& e) {
            // The part in brackets is the exception's extra text, which for a refused input names
            // the form field, as in "[subject]". It is printed even when empty, so such failures
            // end in " []".
            return std::to_string(e.m_code) + ": " + e.GetMessageText() + " [" + e.m_extra.c_str() +
                   "]";
        } catch (...) {
            return DescribeCurrentException();
        }
        return "";
    }
    // Opens the form; the id of the unsaved ticket.
    int Open(const std::string& query = "") {
        // EXPECT is used because ASSERT cannot leave a function that returns a value. The new
        // ticket is taken to be the one with the highest id, so no ticket with a higher id may be
        // stored before the form is opened.
        EXPECT_EQ(Run("/newticket.orv", query), "");
        return Count("SELECT MAX(TicketID) FROM Tickets");
    }
    // The save form for ticket id with the given fields replacing the defaults.
    static std::string Form(int id, const std::string& extra) {
        // A default is added only if its opening tag does not occur in extra. Passing
        // "<SUBJECT></SUBJECT>" therefore posts an empty subject instead of "Broken". Contact
        // fields have no default, so a test that needs a name or an address has to pass it.
        std::string form = "<TicketID>" + std::to_string(id) + "</TicketID>" + extra;
        for (const char* field : {"SUBJECT>Broken", "TICKETBOX>7", "TICKETCATEGORY>1", "OWNER>0",
                                  "PRIORITY>3", "CLOSETICKET>0", "IsPhoneNote>0", "IsCopy>0"}) {
            // Each entry is a tag name and a value joined by ">": "SUBJECT>Broken" gives the name
            // SUBJECT and becomes "<SUBJECT>Broken</SUBJECT>".
            const std::string name = std::string(field).substr(0, std::string(field).find('>'));
            if (extra.find("<" + name + ">") == std::string::npos)
                form += "<" + std::string(field) + "</" + name + ">";
        }
        return form;
    }
    // Looks at the XML of the latest request only, so it has to be called before the next Run or
    // Open.
    bool Has(const std::string& part) { return w->Xml().find(part) != std::string::npos; }
};

// An unsaved ticket is a real row with IsDeleted=3, owned by the agent who opened the form. The
// other tests rely on both values to tell whether a save took place.
TEST_P(NewTicket, OpeningTheFormStoresAnUnsavedTicketOfTheAgent) {
    const int id = Open("TicketBoxView=0&type=phone");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + std::to_string(id) +
                    " AND IsDeleted=3 AND OwnerID=2 AND TicketBoxID=1 AND "
                    "TicketCategoryID=1"),
              1);
    EXPECT_TRUE(Has("IsPhone=\"1\""));
    // "-- NONE --" heads the owner choice.
    const std::string xml = w->Xml();
    const size_t none = xml.find("<Agent ID=\"0\" Name=\"-- NONE --\"");
    // This has to stop the test, because npos is larger than any position and would let the next
    // comparison pass.
    ASSERT_NE(none, std::string::npos);
    EXPECT_LT(xml.find("<AgentNames>"), none);
    EXPECT_LT(none, xml.find("<Agent ID=\"2\""));
    // The descriptions of the custom fields go to the script document, not to the page's XML.
    EXPECT_NE(w->request.m_scriptDoc.Text().find("TFNAME=\"Serial\""), std::string::npos);
    ExpectGolden(xml, "newticket/newticket-open", {"ID"});
}

TEST_P(NewTicket, SavingWithAKnownAddressLinksThatContact) {
    const int id = Open();
    // Counted before the save, so that an unchanged number afterwards proves that no second Ann
    // was created.
    const int contacts = Count("SELECT COUNT(*) FROM Contacts");
    ASSERT_EQ(Run("/newticket.orv", "TicketBoxView=-7",
                  Form(id, "<NAME></NAME><EMAIL>ANN@example.com</EMAIL><input1>SN-1</input1>")),
              "");
    const std::string t = std::to_string(id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Contacts"), contacts);
    EXPECT_EQ(Count("SELECT ContactID FROM TicketContacts WHERE TicketID=" + t), 5);
    // Saving clears the unsaved mark and the lock. It also replaces Dana, the owner while the form
    // was open, with the form's owner 0.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + t +
                    " AND IsDeleted=0 AND LockedBy=0 AND TicketStateID=2 AND TicketBoxID=7 AND "
                    "OwnerID=0 AND Subject='Broken'"),
              1);
    EXPECT_EQ(History(id, "TicketActionID=1"), 1);
    // No note text and no telephone call: no note.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=" + t), 0);
    // A field of the box the form left out is stored empty.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldsTicket WHERE TicketID=" + t +
                    " AND ((TicketFieldID=1 AND DataValue='SN-1') OR (TicketFieldID=2 AND "
                    "DataValue=''))"),
              2);
    EXPECT_TRUE(Has("<Refresh"));
}

// A subject and a field value as long as their columns, in characters of every width, are
// stored whole (not cut at a count of bytes) and shown again.
TEST_P(NewTicket, TextsOfEveryScriptAreKeptWhole) {
    const int id = Open();
    // Each text is exactly 255 characters long, the serial counting its leading "#": 1 + 254. One
    // character more is refused, as FormFailures shows.
    const std::string subject = MixedText(255), serial = "#" + MixedText(254);
    ASSERT_EQ(Run("/newticket.orv", "",
                  Form(id, "<NAME>" + MixedText(255) + "</NAME><SUBJECT>" + subject +
                               "</SUBJECT><input1>" + serial + "</input1>")),
              "");
    const std::string t = std::to_string(id);
    EXPECT_EQ(w->db.Text("SELECT Subject FROM Tickets WHERE TicketID=" + t), subject);
    EXPECT_EQ(w->db.Text("SELECT DataValue FROM TicketFieldsTicket WHERE TicketFieldID=1 AND "
                         "TicketID=" +
                         t),
              serial);
    // Nobody has this name yet, so the save creates the contact, and its name must come back whole
    // as well.
    EXPECT_EQ(w->db.Text("SELECT c.Name FROM Contacts c INNER JOIN TicketContacts tc ON "
                         "tc.ContactID=c.ContactID WHERE tc.TicketID=" +
                         t),
              MixedText(255));
}

TEST_P(NewTicket, ASharedNameAsksForAChoiceFirst) {
    const int id = Open();
    const std::string t = std::to_string(id);
    // The name fits contacts 6 and 7. The page does not fail but answers with a request to choose,
    // so Run returns "" and only the XML and the still unsaved row show that nothing was stored.
    ASSERT_EQ(Run("/newticket.orv", "", Form(id, "<NAME>Bo</NAME>")), "");
    EXPECT_TRUE(Has("<complete>SelectContact</complete>"));
    EXPECT_EQ(Column(id, "IsDeleted"), 3);

    // The choice is made on a second page, which looks the contacts up by the same name.
    ASSERT_EQ(Run("/selectcontact.orv", "Name=Bo"), "");
    ExpectGolden(w->Xml(), "newticket/selectcontact-shared-name");

    // The same unsaved ticket is posted again. The contact id settles which Bo is meant, so the
    // shared name no longer holds up the save.
    ASSERT_EQ(Run("/newticket.orv", "", Form(id, "<NAME>Bo</NAME><CONTACTID>7</CONTACTID>")), "");
    EXPECT_EQ(Column(id, "IsDeleted"), 0);
    EXPECT_EQ(Count("SELECT ContactID FROM TicketContacts WHERE TicketID=" + t), 7);

    // A name nobody has becomes a new contact.
    const int other = Open();
    // This needs a freshly opened form, since the first ticket is now saved and can no longer be
    // completed.
    ASSERT_EQ(Run("/newticket.orv", "", Form(other, "<NAME>Cy</NAME>")), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Contacts c INNER JOIN TicketContacts tc ON "
                    "tc.ContactID=c.ContactID WHERE c.Name='Cy' AND tc.TicketID=" +
                    std::to_string(other)),
              1);
}

TEST_P(NewTicket, FormFailures) {
    const int id = Open();
    // The cases share one ticket. That works because a refused save leaves the row unsaved, which
    // the loop checks after each case, so the next case starts from the same state. The last two
    // texts have 256 characters, one too many, and the message must give that number of characters
    // and not of bytes.
    const struct {
        std::string fields, failure;
    } cases[] = {
        {"<SUBJECT></SUBJECT><NAME>A</NAME>", "1541: Please enter a subject. [subject]"},
        {"<NAME></NAME><EMAIL></EMAIL>",
         "1541: Please enter a contact name or an e-mail address. [name]"},
        {"<NAME>" + std::string(256, 'n') + "</NAME>",
         "1541: The contact name may hold at most 255 characters. [name]"},
        {"<EMAIL>not-an-address</EMAIL>", "1541: The e-mail address is not valid. [email]"},
        {"<NAME>A</NAME><SUBJECT>" + MixedText(256) + "</SUBJECT>",
         "1539: \"Subject\" may hold at most 255 characters; 256 were entered. [SUBJECT]"},
        {"<NAME>A</NAME><input1>" + MixedText(256) + "</input1>",
         "1539: \"Ticket field\" may hold at most 255 characters; 256 were entered. [input1]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run("/newticket.orv", "", Form(id, c.fields)), c.failure) << c.fields;
        EXPECT_EQ(Column(id, "IsDeleted"), 3);
    }
    // A missing required field.
    EXPECT_EQ(
        Run("/newticket.orv", "", "<TicketID>" + std::to_string(id) + "</TicketID>").substr(0, 5),
        "1537:");
    // No rights in box 8.
    EXPECT_EQ(
        Run("/newticket.orv", "", Form(id, "<NAME>A</NAME><TICKETBOX>8</TICKETBOX>")).substr(0, 5),
        "1283:");
}

TEST_P(NewTicket, OnlyTheAgentsOwnUnsavedTicketIsCompleted) {
    AddTicket(40, "Subject,LockedBy", "'Keep',3");  // live, locked by Eli
    const int eliForm = Open();
    // Dana opened this form, but the row is handed to Eli, so it is an unsaved ticket that is no
    // longer hers.
    w->Exec({("UPDATE Tickets SET OwnerID=3 WHERE TicketID=" + std::to_string(eliForm)).c_str()});
    // A live ticket and another agent's unsaved one get the same answer, that the ticket does not
    // exist.
    for (int target : {40, eliForm})
        EXPECT_EQ(Run("/newticket.orv", "", Form(target, "<NAME>Cy</NAME>")),
                  "771: Unable to update ticket, the ticket does not exist []");
    // The live ticket must keep its subject as well as Eli's lock.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=40 AND Subject='Keep' AND "
                    "LockedBy=3 AND IsDeleted=0"),
              1);
    // The posted name would have become a new contact, so this shows that a refused save leaves
    // none behind.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Contacts WHERE Name='Cy'"), 0);
}

TEST_P(NewTicket, NotesReopenDatesAndRefresh) {
    // A telephone call is noted even without text, with its times and the caller.
    const int phone = Open();
    // The call runs past midnight and lasts 15 minutes 30 seconds from start to stop, while the
    // form says 00:05:00. The elapsed time is stored as posted, not worked out from the two times.
    ASSERT_EQ(Run("/newticket.orv", "TicketBoxView=-8",
                  Form(phone,
                       "<EMAIL>ann@example.com</EMAIL><IsPhoneNote>1</IsPhoneNote>"
                       "<timetextarea>00:05:00</timetextarea>"
                       "<timestart>01/05/2024 11:50:00 PM</timestart>"
                       "<timestop>01/06/2024 12:05:30 AM</timestop>")),
              "");
    const std::string p = std::to_string(phone);
    // The form gives no contact id, so the caller, contact 5, has to come from the look-up by
    // address.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=" + p +
                    " AND IsVoipNote=1 AND ContactID=5 AND ElapsedTime='00:05:00' AND StartTime "
                    "IS NOT NULL AND StopTime IS NOT NULL"),
              1);
    const int note = Count("SELECT TicketNoteID FROM TicketNotes WHERE TicketID=" + p);
    // The agent who writes the note counts as having read it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotesRead WHERE AgentID=2 AND TicketNoteID=" +
                    std::to_string(note)),
              1);
    EXPECT_EQ(History(phone, "TicketActionID IN (10,12)"), 2);
    EXPECT_FALSE(Has("<Refresh"));  // another box's list

    // A reopen date saves the ticket closed; a plain note needs text.
    const int later = Open();
    // This view shows box 7 but has ShowClosedItems=0. The ticket saved next goes into that box
    // but is closed, so the view would not list it.
    w->Exec(
        {"INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
         "ShowOwnedItems,ShowClosedItems,TicketBoxViewTypeID) VALUES (30,2,7,0,1,0,2)"});
    SyncIdentity(w->db.Query(), "TicketBoxViews", "TicketBoxViewID");
    ASSERT_EQ(Run("/newticket.orv", "TicketBoxView=30",
                  Form(later,
                       "<NAME>Ann</NAME><CONTACTID>5</CONTACTID><NOTE>Call back</NOTE>"
                       "<chkUseTickler>1</chkUseTickler><REOPEN_DATE>6,1,2031"
                       "</REOPEN_DATE>")),
              "");
    const std::string l = std::to_string(later);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + l +
                    " AND TicketStateID=1 AND UseTickler=1 AND TicklerDateToReopen IS NOT NULL"),
              1);
    // Unlike the telephone note, a plain note does not record the ticket's contact: ContactID
    // stays 0 although the form names contact 5.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=" + l +
                    " AND IsVoipNote=0 AND ContactID=0"),
              1);
    EXPECT_FALSE(Has("<Refresh"));  // the view hides closed tickets
    // The inner Open finishes before the post begins, as arguments are evaluated before the call.
    // The form itself is complete, so the unknown view alone causes the refusal.
    EXPECT_EQ(Run("/newticket.orv", "TicketBoxView=99",
                  Form(Open(),
                       "<NAME>Ann</NAME>"
                       "<CONTACTID>5</CONTACTID>")),
              "771: Invalid TicketboxViewID (99) []");
}

// Ticket 60 holds inbound 1 from Ann with the outbound reply 2, and inbound 3 with an
// attachment; a new ticket is split off from one of them.
TEST_P(NewTicket, ATicketFromAMessageTakesItsThreadOrACopy) {
    AddTicket(60, "Subject", "'Two questions'");
    // Outbound 2 points to inbound 1 through ReplyToMsgID, with ReplyToIDIsInbound=1 saying which
    // table is meant. That makes the two a thread, while inbound 3 stands on its own.
    w->Exec(
        {"INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,ContactID,Subject,"
         "Body) VALUES (1,60,0,5,'First','Body one')",
         "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,ReplyToMsgID,"
         "ReplyToIDIsInbound,Subject) VALUES (2,60,0,1,1,'Re: First')",
         "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,ContactID,Subject,"
         "Body) VALUES (3,60,0,5,'Second','Body two')",
         "INSERT INTO Attachments (AttachmentID,FileName,AttachmentLocation) VALUES "
         "(70,'a.txt','a.txt')",
         "INSERT INTO InboundMessageAttachments (InboundMessageID,AttachmentID) VALUES (3,70)"});
    for (auto [table, key] : {std::pair{"InboundMessages", "InboundMessageID"},
                              {"OutboundMessages", "OutboundMessageID"},
                              {"Attachments", "AttachmentID"}})
        SyncIdentity(w->db.Query(), table, key);
    // The query names the message both when the form is opened and when it is saved; the posted
    // form does not carry it.
    const std::string split = "MessageID=1&MessageType=inbound&TicketBoxView=0&ShowDest=true";

    const int id = Open(split);
    // The form proposes the subject of ticket 60. The subject saved later is still "Broken",
    // because the posted value decides.
    EXPECT_TRUE(Has("<Subject>Two questions</Subject>"));
    // Taking the message out of ticket 60 takes the right to delete in its box.
    EXPECT_EQ(Run("/newticket.orv", split, Form(id, "")).substr(0, 5), "1283:");
    // The refused save must not have moved the message already.
    EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=1"), 60);

    // Raises Dana's level from the 3 given in SetUp to 4. The form refused above is then posted
    // again with the same id, since it is still unsaved.
    Grant(2, 107, 4);
    ASSERT_EQ(Run("/newticket.orv", split, Form(id, "<NOTE>Split off</NOTE>")), "");
    const std::string t = std::to_string(id);
    // Inbound 1 takes its reply along to the new ticket, while inbound 3, which is outside the
    // thread, stays in ticket 60.
    EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=1"), id);
    EXPECT_EQ(Count("SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=2"), id);
    EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=3"), 60);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + t +
                    " AND IsDeleted=0 AND LockedBy=0 AND Subject='Broken' AND DATEDIFF(second, "
                    "DateCreated, (SELECT DateCreated FROM Tickets WHERE TicketID=60))=0"),
              1)
        << "saved, released, and as old as the conversation it came from";
    EXPECT_EQ(History(id, "TicketActionID=1"), 1);
    // There is one history row for each moved message, inbound 1 and outbound 2: action 5 on the
    // ticket that received them and action 6 on the one they left.
    EXPECT_EQ(History(id, "TicketActionID=5"), 2);
    EXPECT_EQ(History(60, "TicketActionID=6"), 2);
    // The form named no contact, so the ticket gets contact 5 from the message.
    EXPECT_EQ(Count("SELECT ContactID FROM TicketContacts WHERE TicketID=" + t), 5);
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=" + t + " AND Note='Split off'"), 1);
    // The note of a split ticket is not marked as read, not even for the agent who wrote it,
    // unlike the note of a telephone call.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotesRead"), 0);
    // The request came with view 0 and ShowDest=true, and the answer names the list of box 7,
    // where the new ticket went.
    EXPECT_TRUE(Has("<TicketBoxView ID=\"-7\" TYPE=\"6\"/>")) << w->Xml();

    // A copy leaves the message where it is and shares its attachment.
    const std::string copy = "MessageID=3&MessageType=inbound&TicketBoxView=0&ShowDest=true";
    const int copied = Open(copy + "&copy=1");
    // The query of the save leaves out "copy=1", so it is the form's IsCopy field that makes this
    // a copy and not a split.
    ASSERT_EQ(Run("/newticket.orv", copy, Form(copied, "<IsCopy>1</IsCopy>")), "");
    const std::string c = std::to_string(copied);
    EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=3"), 60);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE TicketID=" + c +
                    " AND Subject='Second' AND Body='Body two'"),
              1);
    // Attachment 70 is now linked twice, once to inbound 3 and once to its copy.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessageAttachments WHERE AttachmentID=70"), 2);
    EXPECT_EQ(History(copied, "TicketActionID=5"), 1);
    EXPECT_EQ(Column(60, "IsDeleted"), 0);

    // With no form this is a request to open, so a message that does not exist is already refused
    // there.
    EXPECT_EQ(Run("/newticket.orv", "MessageID=99&MessageType=outbound", ""),
              "771: The message no longer exists []");
}

// A message is split or copied only out of a live ticket: one trashed after the form opened
// gives nothing, for the administrator too, and the new ticket stays unsaved.
TEST_P(NewTicket, NothingIsTakenFromATicketInTheTrash) {
    AddTicket(60);
    w->Exec(
        {"INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,Subject) VALUES "
         "(1,60,0,'First')"});
    SyncIdentity(w->db.Query(), "InboundMessages", "InboundMessageID");
    Grant(2, 107, 4);
    const std::string split = "MessageID=1&MessageType=inbound&TicketBoxView=0&ShowDest=true";
    // The administrator's round has to come second, because As changes the agent for the rest of
    // the test.
    for (bool admin : {false, true}) {
        if (admin) As(1, true, "Administrator");
        for (const char* copy : {"0", "1"}) {
            SCOPED_TRACE(std::string(admin ? "administrator, " : "") + "copy " + copy);
            // Puts back what the previous round trashed, since the form has to be opened while
            // ticket 60 is still live.
            w->Exec({"UPDATE Tickets SET IsDeleted=0,TicketStateID=2 WHERE TicketID=60",
                     "UPDATE InboundMessages SET IsDeleted=0 WHERE TicketID=60"});
            const int id = Open(split + "&copy=" + copy);
            // Trashing happens between opening and saving, so the save has to look at the state of
            // ticket 60 again.
            w->Exec({"UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=60",
                     "UPDATE InboundMessages SET IsDeleted=1 WHERE TicketID=60"});
            EXPECT_EQ(Run("/newticket.orv", split,
                          Form(id, std::string("<IsCopy>") + copy + "</IsCopy>")),
                      "771: Ticket 60 is in the trash: restore it first. []");
            // A count of 1 rules out a copy, and the next check rules out a move. Together they
            // cover both values of IsCopy.
            EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages"), 1);
            EXPECT_EQ(Count("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=1"), 60);
            EXPECT_EQ(Column(id, "IsDeleted"), kTicketUnsaved);
        }
    }
}

TEST_P(NewTicket, ContactListNeedsTheRightToSeeContacts) {
    // Lowers the level for contacts, object 3, from the 3 granted in SetUp to 1.
    w->Exec({"UPDATE AccessControl SET AccessLevel=1 WHERE ObjectID=3"});
    // The rights were changed directly in the table, so what the shared instance holds is dropped
    // before the page asks for them.
    domain::CAccessLevels::Instance().Clear();
    EXPECT_EQ(Run("/selectcontact.orv", "Name=Bo").substr(0, 5), "1283:");
}

TICKET_TEST_DATABASES(NewTicket);

// Renders the golden documents that the tests above compare the pages with, so it needs no
// database. The owner choice with id 0 must become an option with the value "*", and a contact
// without a default address, like both Bos, must say so.
TEST(NewTicketStylesheets, RenderThePagesDocuments) {
    const struct {
        const char *stylesheet, *golden, *shown;
    } cases[] = {
        {"newticket.orv", "newticket-open", "<option value=\"*\">-- NONE --</option>"},
        {"selectcontact.orv", "selectcontact-shared-name", "[No default email address defined]"},
    };
    // The translator is shared by all cases, so a failed Create ends the test.
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/newticket/" + c.golden +
                         ".xml");
        std::stringstream xml;
        xml << in.rdbuf();
        std::string doc = xml.str(), out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        ASSERT_EQ(translator.Translate(doc, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
}

}  // namespace
