// An archived message whose archive cannot be read, opened by an agent over loopback: the answer
// names the archive by its number and file name, never where it lies on the server, and the
// engine's log holds the whole path for the administrator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "OnEachDatabase.h"

namespace {

namespace fs = std::filesystem;

class ArchiveErrors : public OnEachDatabase {};

TEST_P(ArchiveErrors, AnUnreadableArchiveIsNamedNotLocated) {
    LiveSystem live(m_options);
    const std::string file = live.RunFolder() + "/archive/ARC20250102-030405.ARC";
    std::ofstream(file) << "no archive at all";
    live.Exec("INSERT INTO Archives (ArcFilePath,InMsgRecords) VALUES ('" + file + "',1)");
    const int archive = live.QueryInt("SELECT MAX(ArchiveID) FROM Archives");
    live.Exec("INSERT INTO Tickets (TicketBoxID,Subject) VALUES (1,'Archived long ago')");
    const int ticket = live.QueryInt("SELECT MAX(TicketID) FROM Tickets");
    live.Exec("INSERT INTO InboundMessages (TicketID,Subject,ArchiveID) VALUES (" +
              std::to_string(ticket) + ",'Old question'," + std::to_string(archive) + ")");
    const int message = live.QueryInt("SELECT MAX(InboundMessageID) FROM InboundMessages");
    live.AddAgent(2, "agent2", "Agent-Pass-3");
    const std::string agent = live.Login("agent2", "Agent-Pass-3");
    ASSERT_FALSE(agent.empty());

    const HttpAnswer answer =
        live.Request("GET",
                     "/viewmsg.orv?OutputXML=1&TYPE=inbound&MSG=" + std::to_string(message) +
                         "&ARCHIVEID=" + std::to_string(archive),
                     agent);
    EXPECT_NE(answer.body.find("reading archive " + std::to_string(archive) +
                               " (ARC20250102-030405.ARC)"),
              std::string::npos)
        << answer.body;
    EXPECT_EQ(answer.body.find(live.RunFolder()), std::string::npos) << answer.body;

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
