// The name of an uploaded file over loopback on each database, through the note and composer
// attachment frames as a browser posts them: a name in any script keeps every character up to the
// full width of an attachment's name (255 characters of 2, 3 and 4 bytes, far more than 255
// bytes), is stored so and offered so by the download; one character more is refused in words and
// leaves neither a row nor a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OnEachDatabase.h"
#include "tests/support/WideText.h"

namespace {

namespace fs = std::filesystem;

class UploadNamesOverLoopback : public OnEachDatabase {
protected:
    // A multipart post of one file named fileName to an attachment frame, as its upload form
    // sends it.
    static HttpAnswer Upload(LiveSystem& live, const std::string& session, const std::string& frame,
                             const std::string& fileName) {
        const std::string body =
            "--B\r\nContent-Disposition: form-data; name=\"ACTION\"\r\n\r\nadd\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"UPLOADFILE\"; filename=\"" +
            fileName + "\"\r\nContent-Type: application/pdf\r\n\r\n%PDF-1.4 test\r\n--B--\r\n";
        return live.Send("POST", frame, session, body,
                         "Content-Type: multipart/form-data; boundary=B\r\nX-ORV-Token: " +
                             live.TokenOf(session) + "\r\n");
    }

    // The name the download offers, from the UTF-8 form of its Content-Disposition.
    static std::string OfferedName(const HttpAnswer& download) {
        const std::string header = download.Header("Content-disposition");
        const std::string marker = "filename*=UTF-8''";
        const size_t at = header.find(marker);
        if (at == std::string::npos) return "<none in: " + header + ">";
        std::string name;
        for (size_t i = at + marker.size(); i < header.size() && header[i] != ';'; ++i) {
            if (header[i] == '%' && i + 2 < header.size()) {
                name += static_cast<char>(std::stoi(header.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                name += header[i];
            }
        }
        return name;
    }

    static int Files(const std::string& folder) {
        int files = 0;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                files += entry.is_regular_file();
        return files;
    }
};

TEST_P(UploadNamesOverLoopback, ANameInAnyScriptIsKeptWholeUpToItsWidthAndRefusedBeyond) {
    LiveSystem live(m_options);
    live.Exec(
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
        "TicketCategoryID,IsDeleted,LockedBy,DateCreated) VALUES (10,2,1,0,'Uploads',3,1,0,0,"
        "'2026-03-02 09:00:00')");
    live.Exec("INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note) VALUES (30,10,1,'n')");
    live.Exec(
        "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,AgentID) VALUES "
        "(6,10,0,1)");
    const std::string admin = live.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());

    struct Frame {
        const char* address;
        const char* downloadType;
    };
    const Frame frames[] = {{"/noteattachments.orv?noteid=30&notetype=1", "&TYPE=note"},
                            {"/newmessage_attachments.orv?message=6", ""}};
    std::string euros;
    for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
    // Cyrillic, "€", CJK, emoji and typographic quotes in turn, each name ending in ".pdf".
    const std::string names[] = {"ab" + euros + ".pdf", WideText(251) + ".pdf",
                                 std::string(251, 'x') + ".pdf"};
    const std::string attachments = live.RunFolder() + "/attachments";
    for (const Frame& frame : frames) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(frame.address) + " " + name);
            const HttpAnswer stored = Upload(live, admin, frame.address, name);
            EXPECT_EQ(stored.status, 200);
            EXPECT_EQ(stored.body.find("class=\"error\""), std::string::npos) << stored.body;
            const int id = live.QueryInt("SELECT MAX(AttachmentID) FROM Attachments");
            const HttpAnswer download = live.Request(
                "GET", "/download.orv?ID=" + std::to_string(id) + frame.downloadType, admin);
            EXPECT_EQ(OfferedName(download), name) << download.headers;
            EXPECT_EQ(download.body, "%PDF-1.4 test");
        }

        // One character beyond the width, in each script: refused in words, nothing kept.
        const int rows = live.QueryInt("SELECT COUNT(*) FROM Attachments");
        const int files = Files(attachments);
        for (const std::string& name : {WideText(252) + ".pdf", "a" + names[1]}) {
            SCOPED_TRACE(std::string(frame.address) + " " + name);
            const HttpAnswer refused = Upload(live, admin, frame.address, name);
            EXPECT_NE(refused.body.find("\"File name\" may hold at most 255 characters; 256 were "
                                        "entered."),
                      std::string::npos)
                << refused.body;
        }
        EXPECT_EQ(live.QueryInt("SELECT COUNT(*) FROM Attachments"), rows);
        EXPECT_EQ(Files(attachments), files);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, UploadNamesOverLoopback, ::testing::Bool(), DatabaseName);

}  // namespace
