// The composer: opening new messages, replies, forwards and drafts on an unsaved message under
// the ticket lock, then sending, saving drafts, approvals and closing the window unsaved.
#include "domain/AccessLevels.h"
#include "domain/ReplyText.h"
#include "pages/messages/MsgComp.h"
#include "runtime/PageMap.h"
#include "tests/messages/MessageWorld.h"

namespace {

TEST(MsgCompText, QuotedBodyIsHtml) {
    const std::string body =
        domain::QuoteBody("ann@example.com", "3/5/2024 9:00 AM", "desk@example.com", "", "Help",
                          "a<b\rline", false, true);
    // One blank line parts the quote from the reply typed above it.
    EXPECT_EQ(body.rfind("<br/>\n-----Original Message-----<br/>", 0), 0u) << body;
    EXPECT_NE(body.find("Subject: Help<br/>"), std::string::npos) << body;
    EXPECT_EQ(body.find("Cc:"), std::string::npos);
    EXPECT_NE(body.find("a&lt;b<br/>line"), std::string::npos) << body;
    // An HTML source keeps its body; the quote starts on a blank line of its own, and the
    // header's texts read as typed, a reference-like one too.
    const std::string html = domain::QuoteBody("\"Ann\" <ann@example.com>", "x", "d@e.com",
                                               "c@e.com", "R&D &lt;1&gt;", "<p>hi</p>", true, true);
    EXPECT_EQ(html.rfind("<br/>-----Original Message-----<br/>", 0), 0u) << html;
    EXPECT_NE(html.find("From: &quot;Ann&quot; &lt;ann@example.com&gt;<br/>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("Subject: R&amp;D &amp;lt;1&amp;gt;<br/>"), std::string::npos) << html;
    EXPECT_NE(html.find("Cc: c@e.com<br/>"), std::string::npos);
    EXPECT_NE(html.find("<br/><br/><p>hi</p>"), std::string::npos);
    EXPECT_EQ(domain::QuoteBody("", "", "", "", "", "<p>x</p>", true, false), "<p>x</p>");
}

TEST(MsgCompText, SubjectPrefix) {
    const std::string longSubject(255, 'x');
    struct Case {
        std::string subject;
        bool forward;
        std::string expected;
    } cases[] = {
        {"hello", false, "RE: hello"},
        {"re: hello", false, "re: hello"},
        {"re: hello", true, "FW: re: hello"},
        {"RE:hello", false, "RE: RE:hello"},
        {"Fw: x", true, "Fw: x"},
        {longSubject, false, "RE: " + std::string(248, 'x') + "..."},
        // Characters count, not bytes.
        {MixedText(251), false, "RE: " + MixedText(251)},
        {MixedText(252), true, "FW: " + MixedText(248) + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(domain::PrefixSubject(c.subject, c.forward), c.expected);
}

class Composer : public MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Grant(2, 107, 3);
        Sql("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)");
        domain::CAccessLevels::Instance().Clear();
        Sql("UPDATE TicketBoxes SET DefaultEmailAddress='sales@desk.example' WHERE TicketBoxID=7");
        Sql("INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) "
            "VALUES (0,2,1,'dana@desk.example','')");
        AddTicket(40);
        AddInbound(12, 40, "EmailTo,EmailPrimaryTo,EmailCc,Body,MediaSubType",
                   "'sales@desk.example; dana@desk.example; bob@example.com',"
                   "'sales@desk.example','carl@example.com','Hi <there>','plain'");
    }

    // Runs a composer page key; "" or the failure's code and text.
    std::string Run(const std::string& key, const std::string& query,
                    const std::string& form = "") {
        w->Begin("/" + key + ".orv", form.empty() ? query : query + "&POSTXML=1", form);
        w->request.m_pageName = key;
        return RunPage<CMsgComp>();
    }

    int NewestMessage() { return Count("SELECT MAX(OutboundMessageID) FROM OutboundMessages"); }
    std::string Text(const std::string& sql) {
        auto& q = w->db.Query();
        char buf[512] = {};
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindCol(buf, sizeof buf, &len);
        q.Execute(sql.c_str());
        return q.Fetch() == 0 && len > 0 ? buf : "";
    }

    // The form the window posts; extra fields are appended.
    static std::string Form(int ticket, int message, const std::string& to,
                            const std::string& extra = "", const char* from = "dana@desk.example") {
        return "<TICKETID>" + std::to_string(ticket) +
               "</TICKETID><FOLDERID>0</FOLDERID><MESSAGEID>" + std::to_string(message) +
               "</MESSAGEID><TICKETBOX>7</TICKETBOX><TICKETPRIORITY>3</TICKETPRIORITY>"
               "<MESSAGEPRIORITY>3</MESSAGEPRIORITY><SIGNATURE>0</SIGNATURE><USEHTML>1</USEHTML>"
               "<TO>" +
               to + "</TO><CC></CC><BCC></BCC><FROM>" + from +
               "</FROM><SUBJECT>RE: Help</SUBJECT><BODY>&lt;p&gt;ok&lt;/p&gt;</BODY>"
               "<ACTION>send</ACTION>" +
               extra;
    }
};

TEST_P(Composer, ReplyOpensAnUnsavedMessageUnderTheLock) {
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int id = NewestMessage();
    EXPECT_EQ(Count("SELECT IsDeleted FROM OutboundMessages WHERE OutboundMessageID=" +
                    std::to_string(id)),
              3);
    EXPECT_EQ(Column(40, "LockedBy"), 2);
    const std::string xml = w->Xml();
    EXPECT_NE(xml.find("MessageAction=\"Reply\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ReplyToAll=\"0\""), std::string::npos);
    EXPECT_NE(xml.find("RE: Help"), std::string::npos);
    // Another agent cannot open a composer on the locked ticket.
    Grant(3, 107, 3);
    w->As(3, false, "Eli");
    EXPECT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound").substr(0, 4), "1795");
}

TEST_P(Composer, ReplyDocument) {
    Sql("INSERT INTO Signatures (AgentID,GroupID,ObjectTypeID,ActualID,Name,Signature) VALUES "
        "(2,0,2,7,'Sales sig','-- Dana')");
    Sql("INSERT INTO TicketFields (TicketFieldID,Description) VALUES (5,'Serial')");
    Sql("INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,IsViewed) "
        "VALUES (7,5,1,1)");
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    // The script's data is one document: every list arrives under its root.
    const std::string data = w->request.m_scriptDoc.Text();
    EXPECT_EQ(data.rfind("<DATA>", 0), 0u) << data;
    for (const char* part : {"<Signature ", "dana@desk.example", "Address=\"sales@desk.example\"",
                             "<TicketBoxesFromFormat>", "TFNAME=\"Serial\"", "<TicketFields"})
        EXPECT_NE(data.find(part), std::string::npos) << part << "\n" << data;
    ExpectGolden(w->Xml() + "\n" + data, "composer/reply-inbound",
                 {"DateCreated", "OpenTimestamp", "EmailDateTime", "LockedTime", "ID"});
}

TEST_P(Composer, StandardResponsesArriveInTheirContainers) {
    Sql("INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (4,'Sales')");
    Sql("INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
        "StandardResponse,IsApproved,AgentID,IsDeleted,Note) VALUES (9,'Price list',4,'See "
        "attached.',1,2,0,'')");
    Sql("INSERT INTO StdResponseFavorites (StandardResponseID,AgentID) VALUES (9,2)");
    Grant(2, 5, 2);
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const std::string xml = w->Xml();
    for (const char* list : {"FavoriteStdResponses", "ByTicketBox"}) {
        const size_t at = xml.find(std::string("<") + list + ">");
        ASSERT_NE(at, std::string::npos) << list << "\n" << xml;
        const size_t end = xml.find(std::string("</") + list + ">", at);
        EXPECT_NE(xml.substr(at, end - at).find("Subject=\"Price list\""), std::string::npos)
            << list;
    }
    // Lists without rows are there, empty.
    EXPECT_NE(xml.find("<MostUsedStdResponses/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ByTicketCategory/>"), std::string::npos) << xml;
}

// Every response the agent may use, whatever its category is called: his own drafts, not
// another agent's, nor deleted ones.
TEST_P(Composer, AllResponsesTheAgentMayUse) {
    Sql("INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (4,'Billing')");
    for (const char* row : {"9,'Price list',4,2,0", "10,'Hello',0,3,0", "11,'Mine',1,2,0",
                            "12,'Eli draft',1,3,0", "13,'Gone',4,2,1"})
        Sql(std::string("INSERT INTO StandardResponses (StandardResponseID,Subject,"
                        "StdResponseCatID,AgentID,IsDeleted,StandardResponse,IsApproved,Note) "
                        "VALUES (") +
            row + ",'x',1,'')");
    Grant(2, 5, 2);
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const std::string xml = w->Xml();
    const size_t at = xml.find("<AllStdResponses>");
    ASSERT_NE(at, std::string::npos) << xml;
    const std::string all = xml.substr(at, xml.find("</AllStdResponses>", at) - at);
    std::string listed;
    for (size_t s = all.find("Subject=\""); s != std::string::npos;
         s = all.find("Subject=\"", s + 1))
        listed += all.substr(s + 9, all.find('"', s + 9) - s - 9) + ";";
    EXPECT_EQ(listed, "Price list;Mine;Hello;") << all;
    EXPECT_NE(all.find("CategoryName=\"Billing\""), std::string::npos) << all;
}

TEST_P(Composer, ReplyToAllDropsTheDeskAndTheAgent) {
    ASSERT_EQ(Run("replytoall", "MSG=12&TYPE=inbound"), "");
    const std::string xml = w->Xml();
    const size_t at = xml.find("<ReplyTo");
    ASSERT_NE(at, std::string::npos) << xml;
    const std::string replyTo = xml.substr(at, xml.find("</ReplyTo>", at) - at);
    EXPECT_EQ(replyTo.find("dana@desk.example"), std::string::npos) << replyTo;
    EXPECT_EQ(replyTo.find("sales@desk.example"), std::string::npos) << replyTo;
    EXPECT_NE(replyTo.find("bob@example.com"), std::string::npos) << replyTo;
    EXPECT_NE(replyTo.find("ann@example.com"), std::string::npos) << replyTo;
    EXPECT_NE(xml.find("ReplyToAll=\"1\""), std::string::npos);
}

TEST_P(Composer, ForwardLinksAttachmentsWithoutCopying) {
    AddAttachment(50, "a.txt", 1, 2, 1);
    AddAttachment(51, "b.txt", 1, 2, 1);
    Sql("INSERT INTO InboundMessageAttachments (InboundMessageID,AttachmentID) VALUES (12,50)");
    Sql("INSERT INTO InboundMessageAttachments (InboundMessageID,AttachmentID) VALUES (12,51)");
    ASSERT_EQ(Run("forwardmessage", "MSG=12&TYPE=inbound"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageAttachments WHERE OutboundMessageID=" +
                    std::to_string(NewestMessage())),
              2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments"), 2);
    EXPECT_NE(w->Xml().find("FW: Help"), std::string::npos);
}

// A reply or forward quotes the mail with its remote images: hiding them is for viewing only.
TEST_P(Composer, QuotedMailKeepsItsRemoteImages) {
    AddInbound(13, 40, "Body,MediaSubType",
               "'<p>Logo <img src=\"https://images.example/logo.png\" alt=\"logo\"></p>','html'");
    for (const char* key : {"replytomessage", "forwardmessage"}) {
        ASSERT_EQ(Run(key, "MSG=13&TYPE=inbound"), "") << key;
        const std::string xml = w->Xml();
        EXPECT_NE(xml.find("https://images.example/logo.png"), std::string::npos) << key << xml;
        EXPECT_EQ(xml.find("Remote image hidden"), std::string::npos) << key;
        EXPECT_EQ(xml.find("RemoteImagesHidden"), std::string::npos) << key;
        Sql("UPDATE Tickets SET LockedBy=0 WHERE TicketID=40");
    }
}

TEST_P(Composer, SendDraftEditsTheDraftAndReturnsAWaitingMessage) {
    AddOutbound(30, 40, 7, 3);
    Sql("INSERT INTO OutboundMessageQueue (OutboundMessageID,DateSpooled,IsApproved) VALUES "
        "(30,'2024-03-05 10:00:00',0)");
    Sql("INSERT INTO Approvals (RequestAgentID,ApproverAgentID,ApproverGroupID,"
        "ApprovalObjectTypeID,ActualID) VALUES (3,2,0,1,30)");
    Sql("UPDATE Agents SET OutboundApprovalFromID=0 WHERE AgentID=3");
    const int before = Count("SELECT COUNT(*) FROM OutboundMessages");
    ASSERT_EQ(Run("senddraft", "MSG=30&TYPE=outbound"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages"), before);
    EXPECT_EQ(
        Count("SELECT OutboundMessageStateID FROM OutboundMessages WHERE OutboundMessageID=30"), 1);
}

TEST_P(Composer, SendQueuesTheReplyAndLinksContacts) {
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int id = NewestMessage();
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound",
                  Form(40, id, "\"Ann\" &lt;ann@example.com&gt;", "<CLOSETICKET>1</CLOSETICKET>")),
              "");
    const std::string where = " WHERE OutboundMessageID=" + std::to_string(id);
    EXPECT_EQ(Count("SELECT IsDeleted FROM OutboundMessages" + where), 0);
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages" + where), 3);
    EXPECT_EQ(Count("SELECT ReplyToMsgID FROM OutboundMessages" + where), 12);
    EXPECT_EQ(Count("SELECT IsApproved FROM OutboundMessageQueue" + where), 1);
    // The answer tells the composer where the message went.
    EXPECT_NE(w->Xml().find("<Queued Approval=\"0\"/>"), std::string::npos) << w->Xml();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageContacts" + where), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketContacts WHERE TicketID=40"), 1);
    EXPECT_EQ(Column(40, "TicketStateID"), 1);  // closed by CLOSETICKET
    EXPECT_EQ(Column(40, "LockedBy"), 0);
    EXPECT_EQ(History(40, "TicketActionID=5"), 1);
    EXPECT_NE(w->engine->LogWith(0x13010000).find("added OutboundMessage"), std::string::npos);
    // Activity rows only under both switches.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=11"), 0);
    SetParameter(48, "1");
    SetParameter(58, "1");
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    ASSERT_EQ(
        Run("replytomessage", "MSG=12&TYPE=inbound", Form(40, NewestMessage(), "ann@example.com")),
        "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentActivityLog WHERE ActivityID=11"), 1);
}

// A subject of any script goes out as typed with its ticket tag: 167 Cyrillic letters are no
// longer cut at a count of bytes; the subject's column refuses one character more.
TEST_P(Composer, SubjectOfEveryScriptGoesOutWhole) {
    std::string cyrillic;
    for (int i = 0; i < 167; ++i) cyrillic += "\xD0\xAF";
    auto formWith = [](int id, const std::string& subject) {
        std::string form = Form(40, id, "ann@example.com");
        const size_t at = form.find("RE: Help");
        return form.replace(at, 8, subject);
    };
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    int id = NewestMessage();
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound", formWith(id, cyrillic)), "");
    EXPECT_EQ(w->db.Text("SELECT Subject FROM OutboundMessages WHERE OutboundMessageID=" +
                         std::to_string(id)),
              cyrillic + " [40:" + std::to_string(id) + "]");

    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    id = NewestMessage();
    EXPECT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound", formWith(id, MixedText(256))),
              "1539: \"Subject\" may hold at most 255 characters; 256 were entered.");
}

TEST_P(Composer, RefreshOfTheListAndBrowserLineEnds) {
    // Views: 60 the agent's inbox (type 2), 61 box 8 (type 6), 62 box 7 without closed items.
    for (const char* row : {"60,2,0,2,1,1,2", "61,2,8,0,1,1,6", "62,2,7,0,1,0,6"})
        Sql(std::string("INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,"
                        "AgentBoxID,ShowOwnedItems,ShowClosedItems,TicketBoxViewTypeID) VALUES (") +
            row + ")");
    struct Case {
        const char* views;
        const char* extra;
        bool refresh;
    } cases[] = {
        {"", "", true},  // no parent: every box, owned and closed
        {"<ParentTicketBoxView>60</ParentTicketBoxView>", "", true},
        {"<ParentTicketBoxView>61</ParentTicketBoxView>", "", false},
        {"<ParentTicketBoxView>62</ParentTicketBoxView>", "", true},
        // Closed by the send and the view hides closed items, but the ticket was stored open.
        {"<ParentTicketBoxView>62</ParentTicketBoxView>", "<CLOSETICKET>1</CLOSETICKET>", true},
        {"<ParentTicketBoxView>99</ParentTicketBoxView>", "", false},
    };
    for (const Case& c : cases) {
        Sql("UPDATE Tickets SET TicketStateID=2, LockedBy=0 WHERE TicketID=40");
        ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
        const int id = NewestMessage();
        ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound",
                      Form(40, id, "ann@example.com", std::string(c.views) + c.extra)),
                  "");
        EXPECT_EQ(w->Xml().find("<RefreshView") != std::string::npos, c.refresh) << c.views;
    }

    // A text body from a browser of class "Chrome" gets CR LF line ends; "Firefox" keeps LF.
    for (const char* browser : {"Chrome", "Firefox"}) {
        ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
        const int id = NewestMessage();
        std::string form = Form(40, id, "ann@example.com");
        form.replace(form.find("<USEHTML>1"), 10, "<USEHTML>0");
        form.replace(form.find("&lt;p&gt;ok&lt;/p&gt;"), 21, "one\ntwo");
        CBrowserSession session;
        session.UserAgent = browser;
        w->Begin("/replytomessage.orv", "MSG=12&TYPE=inbound&POSTXML=1", form);
        w->request.m_pageName = "replytomessage";
        w->request.m_browserSession = &session;
        ASSERT_EQ(RunPage<CMsgComp>(), "");
        w->request.m_browserSession = nullptr;
        const std::string body =
            Text("SELECT Body FROM OutboundMessages WHERE OutboundMessageID=" + std::to_string(id));
        EXPECT_EQ(body, std::string(browser) == "Chrome" ? "one\r\ntwo" : "one\ntwo") << browser;
    }
}

TEST_P(Composer, AddressRules) {
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int id = NewestMessage();
    const char* key = "replytomessage";
    const std::string q = "MSG=12&TYPE=inbound";
    EXPECT_EQ(Run(key, q, Form(40, id, "")).substr(0, 4), "1541");
    EXPECT_EQ(Run(key, q, Form(40, id, "not an address")).substr(0, 4), "1541");
    EXPECT_EQ(Run(key, q, Form(40, id, "a@example.com", "", "nobody")).substr(0, 4), "1541");
    // Only addresses the system offers the agent may be sent as.
    EXPECT_EQ(Run(key, q, Form(40, id, "a@example.com", "", "boss@example.com")).substr(0, 4),
              "1541");
    // Nothing of the refused sends stayed; the message is still unsaved and the lock held.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 0);
    EXPECT_EQ(Column(40, "LockedBy"), 2);
    // A draft may have no recipient; a send with only a blind copy goes.
    const std::string draft = Form(40, id, "");
    ASSERT_EQ(Run(key, q, draft.substr(0, draft.find("<ACTION>")) + "<ACTION>save</ACTION>"), "");
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages WHERE "
                    "OutboundMessageID=" +
                    std::to_string(id)),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 0);
    std::string bccOnly = Form(40, id, "");
    bccOnly.replace(bccOnly.find("<BCC></BCC>"), 11, "<BCC>x@example.com</BCC>");
    ASSERT_EQ(Run(key, q, bccOnly), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 1);
    // A box's addresses may be sent as by an agent who may change that box.
    Sql("INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) VALUES "
        "(0,-7,1,'help@desk.example','')");
    Sql("INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) VALUES "
        "(0,-8,1,'billing@desk.example','')");
    Sql("UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=108");  // Dana: no rights on box 8
    domain::CAccessLevels::Instance().Clear();
    for (auto [from, expected] : {std::pair{"Sales &lt;sales@desk.example&gt;", ""},
                                  {"help@desk.example", ""},
                                  {"billing@desk.example", "1541"}}) {
        ASSERT_EQ(Run(key, q), "");  // a sent message is done with: each send has its window
        EXPECT_EQ(Run(key, q, Form(40, NewestMessage(), "a@example.com", "", from)).substr(0, 4),
                  expected)
            << from;
    }
}

TEST_P(Composer, GroupApprovalQueuesUnapprovedAndAlertsMembers) {
    Sql("INSERT INTO Groups (GroupID,GroupName,ObjectID,IsDeleted) VALUES (5,'Leads',0,0)");
    Sql("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (3,5)");
    Sql("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (1,5)");
    Sql("INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,EmailAddress,"
        "FromEmailAddress) VALUES (15,1,3,0,0,'','')");
    Sql("INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,EmailAddress,"
        "FromEmailAddress) VALUES (15,1,1,0,0,'','')");
    Sql("UPDATE Agents SET OutboundApprovalFromID=-5 WHERE AgentID=2");
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int id = NewestMessage();
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound", Form(40, id, "ann@example.com")), "");
    const std::string where = " WHERE OutboundMessageID=" + std::to_string(id);
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages" + where), 7);
    EXPECT_EQ(Count("SELECT IsApproved FROM OutboundMessageQueue" + where), 0);
    EXPECT_NE(w->Xml().find("<Queued Approval=\"1\"/>"), std::string::npos) << w->Xml();
    EXPECT_EQ(Count("SELECT ApproverGroupID FROM Approvals WHERE ActualID=" + std::to_string(id)),
              5);
    EXPECT_EQ(w->engine->alerts.size(), 2u);
}

// The posted message id is trusted only for the window's own unsaved message or a draft of the
// ticket: every other id is refused, the row stays as it was, nothing is queued, and an id
// beyond the sequence is never inserted (the next message still gets the next id).
TEST_P(Composer, SaveWritesOnlyTheWindowsOwnMessage) {
    AddTicket(41);
    AddOutbound(30, 40, 3, 2);  // sent
    AddOutbound(31, 40, 7, 2);  // waiting for approval
    AddOutbound(32, 41, 1, 2);  // a draft of another ticket
    AddOutbound(33, 40, 1, 3);  // a draft of this ticket: allowed
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int own = NewestMessage();
    Sql("UPDATE OutboundMessages SET AgentID=3 WHERE OutboundMessageID=" + std::to_string(own));
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int forOtherTicket = NewestMessage();
    Sql("UPDATE OutboundMessages SET TicketID=41 WHERE OutboundMessageID=" +
        std::to_string(forOtherTicket));
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int purged = NewestMessage();
    Sql("DELETE FROM OutboundMessages WHERE OutboundMessageID=" + std::to_string(purged));

    const std::string q = "MSG=12&TYPE=inbound";
    for (int id : {30, 31, 32, own, forOtherTicket, purged, 2147483647}) {
        const std::string before = Text(
            "SELECT Subject FROM OutboundMessages WHERE OutboundMessageID=" + std::to_string(id));
        const std::string failure = Run("replytomessage", q, Form(40, id, "ann@example.com"));
        EXPECT_EQ(failure.substr(0, 4), "771:") << id << " " << failure;
        EXPECT_EQ(Text("SELECT Subject FROM OutboundMessages WHERE OutboundMessageID=" +
                       std::to_string(id)),
                  before)
            << id;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 0) << id;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=" +
                    std::to_string(purged)),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=2147483647"), 0);
    // A draft of the ticket may be saved from the window it was reopened in.
    const std::string draft = Form(40, 33, "");
    ASSERT_EQ(Run("senddraft", "MSG=33&TYPE=outbound",
                  draft.substr(0, draft.find("<ACTION>")) + "<ACTION>save</ACTION>"),
              "");
    EXPECT_EQ(Text("SELECT Subject FROM OutboundMessages WHERE OutboundMessageID=33"), "RE: Help");
    ASSERT_EQ(Run("replytomessage", q), "");
    EXPECT_GT(NewestMessage(), forOtherTicket);
    EXPECT_LE(NewestMessage(), purged + 1);
}

// A message is saved or sent only into a live ticket: one trashed while the window was open
// takes nothing, for the administrator too, and the window's message stays unsaved.
TEST_P(Composer, NothingIsSavedIntoATicketInTheTrash) {
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "agent");
        if (admin) As(1, true, "Administrator");
        Sql("UPDATE Tickets SET IsDeleted=0,TicketStateID=2,LockedBy=0 WHERE TicketID=40");
        ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
        const int id = NewestMessage();
        Sql("UPDATE Tickets SET IsDeleted=1,TicketStateID=5 WHERE TicketID=40");
        const int history = History(40);
        for (const char* action : {"send", "save"}) {
            std::string form = Form(40, id, "ann@example.com", "",
                                    admin ? "sales@desk.example" : "dana@desk.example");
            form = form.substr(0, form.find("<ACTION>")) + "<ACTION>" + action + "</ACTION>";
            EXPECT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound", form),
                      "771: Ticket 40 is in the trash: restore it first.")
                << action;
        }
        EXPECT_EQ(Count("SELECT IsDeleted FROM OutboundMessages WHERE OutboundMessageID=" +
                        std::to_string(id)),
                  kTicketUnsaved);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 0);
        EXPECT_EQ(History(40), history);
    }
}

// A window left by the browser's ways keeps what it holds as a draft of its own message, as often
// as it is left; a keep that comes after the window's Send, or for a message that is not the
// window's, changes nothing and answers no failure (nobody reads its answer).
TEST_P(Composer, AKeepSavesOnlyTheWindowsMessageAsADraft) {
    AddOutbound(30, 40, 3, 2);  // sent
    ASSERT_EQ(Run("replytomessage", "MSG=12&TYPE=inbound"), "");
    const int id = NewestMessage();
    const std::string q = "MSG=12&TYPE=inbound";
    const auto keep = [&](int message, const char* body, const char* to = "ann@example.com") {
        const std::string form = Form(40, message, to);
        return Run(
            "replytomessage", q,
            form.substr(0, form.find("<BODY>")) + "<BODY>" + body + "</BODY><ACTION>keep</ACTION>");
    };
    const std::string where = " WHERE OutboundMessageID=" + std::to_string(id);
    ASSERT_EQ(keep(id, "first"), "");
    EXPECT_EQ(Count("SELECT IsDeleted FROM OutboundMessages" + where), 0);
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages" + where), 1);
    EXPECT_EQ(Column(40, "LockedBy"), 0);
    // Left again after more was written (a page the browser brought back), with an address
    // half typed, which a save by the window's button is refused for: the same draft, holding
    // the address as typed.
    const std::string save = Form(40, id, "ann@example.com; not an address");
    EXPECT_EQ(
        Run("replytomessage", q, save.substr(0, save.find("<ACTION>")) + "<ACTION>save</ACTION>")
            .substr(0, 4),
        "1541");
    ASSERT_EQ(keep(id, "first and more", "ann@example.com; not an address"), "");
    EXPECT_EQ(Text("SELECT Body FROM OutboundMessages" + where), "first and more");
    EXPECT_EQ(Text("SELECT EmailTo FROM OutboundMessages" + where),
              "ann@example.com; not an address");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=40 AND "
                    "OutboundMessageStateID=1"),
              1);

    ASSERT_EQ(Run("replytomessage", q, Form(40, id, "ann@example.com")), "");
    for (int message : {id, 30, 2147483647}) {
        EXPECT_EQ(keep(message, "late"), "") << message;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE Body='late'"), 0) << message;
    }
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages" + where), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 1);
}

TEST_P(Composer, NewTicketIsSavedOrRemovedWhenTheWindowCloses) {
    ASSERT_EQ(Run("newmessage", ""), "");
    const int ticket = Count("SELECT MAX(TicketID) FROM Tickets");
    const int id = NewestMessage();
    EXPECT_EQ(Column(ticket, "IsDeleted"), 3);
    Sql("INSERT INTO TicketNotes (TicketID,Note,AgentID,DateCreated,IsVoipNote) VALUES (" +
        std::to_string(ticket) + ",'n',2,'2024-03-05 10:00:00',0)");
    ASSERT_EQ(Run("unlockmsg",
                  "ReleaseTicketLock=" + std::to_string(ticket) + "&Message=" + std::to_string(id)),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + std::to_string(ticket)), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=" +
                    std::to_string(id)),
              0);

    // Sending from a new-message window makes the ticket live with the chosen state.
    ASSERT_EQ(Run("newmessage", ""), "");
    const int live = Count("SELECT MAX(TicketID) FROM Tickets");
    ASSERT_EQ(Run("newmessage", "", Form(live, NewestMessage(), "ann@example.com")), "");
    EXPECT_EQ(Column(live, "IsDeleted"), 0);
    EXPECT_EQ(Column(live, "TicketBoxID"), 7);
    EXPECT_EQ(Column(live, "LockedBy"), 0);
    EXPECT_EQ(History(live, "TicketActionID=1"), 1);
}

// Closing a composer removes only what that agent left unsaved: another agent's unsaved message
// or ticket stays (an administrator may remove them), and a note goes only with edit access to
// its ticket. A refused request changes nothing, not even the parts it was allowed.
TEST_P(Composer, ClosingRemovesOnlyWhatTheAgentMayRemove) {
    ASSERT_EQ(Run("newmessage", ""), "");
    const std::string ticket = std::to_string(Count("SELECT MAX(TicketID) FROM Tickets"));
    const std::string message = std::to_string(NewestMessage());
    Sql("INSERT INTO TicketNotes (TicketID,Note,AgentID,DateCreated,IsVoipNote) VALUES "
        "(40,'keep',2,'2024-03-05 10:00:00',0)");
    const std::string note = std::to_string(Count("SELECT MAX(TicketNoteID) FROM TicketNotes"));
    Sql("UPDATE Tickets SET LockedBy=2 WHERE TicketID=40");
    auto unchanged = [&](const std::string& query) {
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE IsDeleted=3 AND TicketID=" + ticket), 1)
            << query;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=" + message),
                  1)
            << query;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketNoteID=" + note), 1) << query;
        EXPECT_EQ(Column(40, "LockedBy"), 2) << query;
    };

    Grant(3, 107, 2);  // Eli may read the box's tickets, not change them
    w->As(3, false, "Eli");
    for (const std::string& query :
         {"ReleaseTicketLock=" + ticket + "&Message=" + message, "ReleaseTicketLock=" + ticket,
          "ReleaseTicketLock=0&Message=" + message, "ReleaseTicketLock=0&Note=" + note,
          "ReleaseTicketLock=40&Message=" + message + "&Note=" + note}) {
        EXPECT_EQ(Run("unlockmsg", query).substr(0, 4), "1283") << query;
        unchanged(query);
    }
    // Someone else's ticket lock is not released either, and that is no error.
    EXPECT_EQ(Run("unlockmsg", "ReleaseTicketLock=40"), "");
    unchanged("ReleaseTicketLock=40");

    w->As(1, true, "Administrator");
    ASSERT_EQ(
        Run("unlockmsg", "ReleaseTicketLock=" + ticket + "&Message=" + message + "&Note=" + note),
        "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + ticket), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=" + message), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketNoteID=" + note), 0);
}

MESSAGE_TEST_DATABASES(Composer);

}  // namespace
