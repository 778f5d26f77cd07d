// An archived message whose archive cannot be read, opened over loopback: the read rule is asked
// before the archive is. An agent who may not read the message's ticket (and one asking for an
// archive that nothing live names) is refused and learns nothing of the archive, whether the
// message view or the composer asks. An agent who may read it is told the archive's number and
// file name, never where it lies on the server, and the engine's log holds the whole path for the
// administrator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "OnEachDatabase.h"

namespace {

namespace fs = std::filesystem;

class ArchiveErrors : public OnEachDatabase {};

TEST_P(ArchiveErrors, TheReadRuleComesFirstAndAnUnreadableArchiveIsNamedNotLocated) {
    LiveSystem live(m_options);
    const std::string file = live.RunFolder() + "/archive/ARC20250102-030405.ARC";
    std::ofstream(file) << "no archive at all";
    live.Exec("INSERT INTO Archives (ArcFilePath,InMsgRecords) VALUES ('" + file + "',1)");
    const std::string archive =
        std::to_string(live.QueryInt("SELECT MAX(ArchiveID) FROM Archives"));
    live.Exec("INSERT INTO Tickets (TicketBoxID,Subject) VALUES (1,'Archived long ago')");
    const int ticket = live.QueryInt("SELECT MAX(TicketID) FROM Tickets");
    live.Exec("INSERT INTO InboundMessages (TicketID,Subject,ArchiveID) VALUES (" +
              std::to_string(ticket) + ",'Old question'," + archive + ")");
    const std::string message =
        std::to_string(live.QueryInt("SELECT MAX(InboundMessageID) FROM InboundMessages"));
    // Both agents may view the box; only the reader has the ticket's category.
    live.AddAgent(2, "reader", "Agent-Pass-3");
    live.Exec("INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,1)");
    live.AddAgent(3, "outsider", "Agent-Pass-4");
    const std::string reader = live.Login("reader", "Agent-Pass-3");
    const std::string outsider = live.Login("outsider", "Agent-Pass-4");
    ASSERT_FALSE(reader.empty());
    ASSERT_FALSE(outsider.empty());
    const std::string view = "/viewmsg.orv?OutputXML=1&TYPE=inbound&MSG=" + message;
    const std::string compose = "/replytomessage.orv?OutputXML=1&TYPE=inbound&MSG=" + message;

    const std::string told = "reading archive " + archive + " (ARC20250102-030405.ARC)";
    const HttpAnswer read = live.Request("GET", view + "&ARCHIVEID=" + archive, reader);
    EXPECT_NE(read.body.find(told), std::string::npos) << read.body;
    EXPECT_EQ(read.body.find(live.RunFolder()), std::string::npos) << read.body;

    // Refused before the archive is looked at: the same answer whether the archive exists,
    // opens or holds the message.
    const struct {
        std::string target;
        std::string session;
    } refusals[] = {
        {view + "&ARCHIVEID=" + archive, outsider},
        {compose + "&ArchiveID=" + archive, outsider},
        {view + "&ARCHIVEID=99", outsider},
        {view + "&ARCHIVEID=99", reader},  // no live message of archive 99 names a ticket
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.target);
        const HttpAnswer refused = live.Request("GET", r.target, r.session);
        EXPECT_NE(refused.body.find(">1283</"), std::string::npos)
            << refused.body;  // access denied
        EXPECT_EQ(refused.body.find("archive"), std::string::npos) << refused.body;
        EXPECT_EQ(refused.body.find("ARC2025"), std::string::npos) << refused.body;
    }

    std::string log;
    for (const auto& e : fs::directory_iterator(live.RunFolder() + "/logs")) {
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        log += text.str();
    }
    EXPECT_NE(log.find("archive file " + file), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Databases, ArchiveErrors, ::testing::Bool(), DatabaseName);

}  // namespace
