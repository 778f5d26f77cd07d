// The inbound message: the shown document (sanitised body, addresses, attachments), the read
// cut-off, deletion with the ticket's rules, and the read-flag page.
#include "domain/InboundMessage.h"
#include "foundation/XMLDocument.h"
#include "pages/messages/MessageXML.h"
#include "pages/messages/UpdateInbound.h"
#include "tests/messages/MessageWorld.h"

namespace {

// The tests write ticket, message and attachment rows, act on them as a chosen agent, and check
// the XML, the rows and the ticket history. Show loads one message and renders it, while Flag runs
// the read-flag page and picks out its answer. Each run begins a new request and builds its page
// after w->As, so the rights that count are those of the agent set last.
class InboundMessages : public MessageTest {
protected:
    std::string Show(int id) {
        w->Begin("/viewmsg.orv", "");
        CTicketTestPage page(&w->request);
        domain::CInboundMessage m(page.Actor(), id);
        // The object is built from an id alone, so the row is loaded before the element is written
        // from it.
        m.Query();
        AddInboundMessageElement(page.PageDoc(), w->request, m, 0, false);
        return w->Xml();
    }
    // Runs "updateinbound" and answers the text of complete.
    std::string Flag(int id, int beenRead) {
        w->Begin("/updateinbound.orv",
                 "msgID=" + std::to_string(id) + "&beenRead=" + std::to_string(beenRead));
        CUpdateInbound page(&w->request);
        PageEntry_t entry;
        EXPECT_EQ(page.Run(entry), 0);
        const std::string xml = w->Xml();
        // The tag is ten characters long, so the text starts at + 10 and ends before the next
        // angle bracket. Without the tag the whole XML is returned, which makes a failed
        // comparison readable.
        const size_t at = xml.find("<complete>");
        return at == std::string::npos ? xml
                                       : xml.substr(at + 10, xml.find('<', at + 10) - at - 10);
    }
    // History rows of action 9 keep the new flag in ID1: 1 for read, 0 for unread.
    int ReadHistory(int ticket, int flag) {
        return History(ticket, "TicketActionID=9 AND ID1=" + std::to_string(flag));
    }
};

TEST_P(InboundMessages, HtmlMailIsShownSanitised) {
    AddTicket(40);
    AddInbound(12, 40, "EmailFromName,MediaSubType,Body,PopHeaders,EmailTo,EmailReplyTo",
               "'Ann','HTML','<p onclick=\"steal()\">Hi<script>alert(1)</script>"
               "<img src=\"cid:logo\"><a href=\"javascript:x()\">link</a></p>',"
               "'Received: <relay>\r\nX: y','bob@example.com, Carl <carl@example.com>',''");
    AddAttachment(80, "f.txt", 10, 2, 1);
    WriteFile("in", "f.txt");
    Sql("INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (80,12)");
    // Outbound message 30 is stored as an answer to inbound message 12.
    AddOutbound(30, 40, 2, 2, "ReplyToMsgID,ReplyToIDIsInbound", "12,1");
    w->As(1, true, "Administrator");
    const std::string xml = Show(12);
    // The golden file covers these too, but separate checks keep the rule in force when that file
    // is regenerated.
    EXPECT_EQ(xml.find("script"), std::string::npos);
    EXPECT_EQ(xml.find("onclick"), std::string::npos);
    EXPECT_EQ(xml.find("javascript:"), std::string::npos);
    ExpectGolden(xml, "messages/inbound-html");
}

TEST_P(InboundMessages, TextMailAddressRules) {
    AddTicket(40);
    // The address has 120 + 12 = 132 characters. With a name of 128 and five for quotes, space and
    // brackets, the quoted form would take 265.
    const std::string longName(128, 'n'), longAddress = std::string(120, 'a') + "@example.com";
    AddInbound(12, 40, "EmailFromName,MediaSubType,Body",
               "'" + longName + "','plain','line one\r\nline <two>'");
    // AddInbound writes a fixed EmailFrom, so the long address has to be set afterwards.
    Sql("UPDATE InboundMessages SET EmailFrom='" + longAddress + "' WHERE InboundMessageID=12");
    AddInbound(13, 40, "EmailFromName,MediaSubType", "'Ann','plain'");
    w->As(1, true, "Administrator");
    std::string xml = Show(12);
    // The quoted form would not fit: the bare address stays, and answers go to the sender.
    EXPECT_NE(xml.find("<From>" + longAddress + "</From>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ReplyTo>" + longAddress + "</ReplyTo>"), std::string::npos) << xml;
    // Line breaks become br elements, while markup typed into a plain text stays escaped.
    EXPECT_NE(xml.find("line one<br/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("line &lt;two&gt;"), std::string::npos) << xml;
    xml = Show(13);
    EXPECT_NE(xml.find("<From>\"Ann\" &lt;ann@example.com&gt;</From>"), std::string::npos) << xml;
}

TEST_P(InboundMessages, DeleteKeepsTheTicketUnlessItWasTheLastMessage) {
    AddTicket(40);
    AddInbound(12, 40);
    AddInbound(13, 40);
    AddTicket(41);
    AddInbound(14, 41);
    w->As(1, true, "Administrator");
    // Message 12 leaves 13 behind in ticket 40, whereas 14 is the only message of ticket 41.
    for (int id : {12, 14}) {
        w->Begin("/page.orv", "");
        CTicketTestPage page(&w->request);
        domain::CInboundMessage m(page.Actor(), id);
        m.Delete();
        // Delete marks the loaded row as well as the database row.
        EXPECT_EQ(m.Row().IsDeleted, 1);
    }
    EXPECT_EQ(Count("SELECT IsDeleted FROM InboundMessages WHERE InboundMessageID=12"), 1);
    EXPECT_EQ(Count("SELECT DeletedBy FROM InboundMessages WHERE InboundMessageID=12"), 1);
    EXPECT_EQ(History(40, "TicketActionID=6 AND ID2=12"), 1);
    EXPECT_EQ(Column(40, "TicketStateID"), 2);
    EXPECT_EQ(Column(41, "TicketStateID"), kTicketDeleted);
    // Both tickets end up unlocked, the kept one and the deleted one.
    EXPECT_EQ(Column(40, "LockedBy"), 0);
    EXPECT_EQ(Column(41, "LockedBy"), 0);

    // Without delete rights on the box nothing changes.
    w->As(2, false, "Dana");
    w->Begin("/page.orv", "");
    CTicketTestPage page(&w->request);
    domain::CInboundMessage m(page.Actor(), 13);
    EXPECT_EQ(Failure([&] { m.Delete(); }).substr(0, 4), "1283");
    EXPECT_EQ(Count("SELECT IsDeleted FROM InboundMessages WHERE InboundMessageID=13"), 0);
    // Delete goes by the id in the row. Dana gets 771 here and not 1283, so existence is checked
    // before rights.
    m.Row().InboundMessageID = 99;
    EXPECT_EQ(Failure([&] { m.Delete(); }),
              "771: Unable to delete message: Inbound Message (99) does not exist");
}

TEST_P(InboundMessages, ReadFlagPage) {
    AddTicket(40);
    AddInbound(12, 40);
    // The first calls run as agent 2, who can read the ticket through this grant. Agent 3 has none
    // and gets false below.
    Grant(2, 107, 2);
    EXPECT_EQ(Flag(12, 1), "true");
    // Flagging a read message again succeeds but adds neither a second row nor a second history
    // entry.
    EXPECT_EQ(Flag(12, 1), "true");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessageRead WHERE AgentID=2"), 1);
    EXPECT_EQ(ReadHistory(40, 1), 1);
    EXPECT_EQ(Flag(12, 0), "true");
    // Unread is stored as the absence of a row, not as a row with a zero.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessageRead WHERE AgentID=2"), 0);
    EXPECT_EQ(ReadHistory(40, 0), 1);

    // Missing parameters, unknown messages and messages the agent may not read answer false.
    EXPECT_EQ(Flag(99, 1), "false");
    w->As(3, false, "Eli");
    EXPECT_EQ(Flag(12, 1), "false");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessageRead"), 0);

    // A message received before the cut-off counts as read already: nothing is written.
    w->As(2, false, "Dana");
    SetParameter(41, "1");
    // AddInbound dates the receipt 2024-03-05, well before this cut-off, so the page answers true
    // without writing a row.
    SetParameter(42, "1/1/2030");
    EXPECT_EQ(Flag(12, 1), "true");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessageRead"), 0);
}

MESSAGE_TEST_DATABASES(InboundMessages);

}  // namespace
