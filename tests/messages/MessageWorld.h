// Fixture of the message tests: the ticket world with attachment folders in a fresh temporary
// directory, and writers of message, attachment and approval rows.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tickets/TicketWorld.h"

// Each message test gets the ticket world plus a temporary directory with four attachment folders.
// SetUp writes the folder paths to the registry before the test body runs, so code that looks them
// up there reaches the files that WriteFile makes. The row writers build INSERT statements with
// ids chosen by the test and send them through Sql. A derived fixture with its own SetUp must call
// this one first, then check for a skip or failure.
class MessageTest : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked again here.
        if (IsSkipped() || HasFatalFailure()) return;
        // mkdtemp replaces the six X's in place, which needs a writable array and not a literal.
        char root[] = "/tmp/orv-messages-XXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        // The member is set only once the directory exists, so an empty m_root means there is
        // nothing to remove.
        m_root = root;
        for (auto [key, value, folder] :
             {std::tuple{ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder", "in"},
              {ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder", "out"},
              {ORV_PRODUCT_KEY, "NoteAttachFolder", "notes"},
              {ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder", "quarantine"}}) {
            std::filesystem::create_directories(m_root + "/" + folder);
            RegWriteString(HKEY_LOCAL_MACHINE, key, value, (m_root + "/" + folder).c_str());
        }
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when m_root may still be empty.
        if (!m_root.empty()) std::filesystem::remove_all(m_root);
    }

    std::string Path(const std::string& folder, const std::string& name) const {
        return m_root + "/" + folder + "/" + name;
    }
    void WriteFile(const std::string& folder, const std::string& name) {
        // The temporary stream closes at the end of the statement, so the one-byte file is
        // complete before the next line runs.
        std::ofstream(Path(folder, name)) << "x";
    }
    bool Exists(const std::string& folder, const std::string& name) const {
        return std::filesystem::exists(Path(folder, name));
    }

    void Sql(const std::string& sql) { w->Exec({sql.c_str()}); }

    // Inbound message in ticket; extra columns and values as SQL literals.
    void AddInbound(int id, int ticket, const std::string& columns = "",
                    const std::string& values = "") {
        // Extra columns follow the fixed ones and must not repeat any of them; values must match
        // columns in number and order.
        Sql("INSERT INTO InboundMessages (InboundMessageID,TicketID,EmailFrom,"
            "Subject,MediaType,IsDeleted,VirusScanStateID,EmailDateTime,DateReceived" +
            (columns.empty() ? "" : "," + columns) + ") VALUES (" + std::to_string(id) + "," +
            std::to_string(ticket) +
            ",'ann@example.com','Help','text',0,2,'2024-03-05 09:00:00',"
            "'2024-03-05 09:01:00'" +
            (values.empty() ? "" : "," + values) + ")");
        SyncIdentity(w->db.Query(), "InboundMessages", "InboundMessageID");
    }
    void AddOutbound(int id, int ticket, int state, int author, const std::string& columns = "",
                     const std::string& values = "") {
        // The message type is fixed at 3 and the subtype at plain; a test that needs others
        // updates the row afterwards.
        Sql("INSERT INTO OutboundMessages (OutboundMessageID,TicketID,EmailFrom,Subject,MediaType,"
            "MediaSubType,IsDeleted,OutboundMessageStateID,OutboundMessageTypeID,AgentID,"
            "EmailDateTime" +
            (columns.empty() ? "" : "," + columns) + ") VALUES (" + std::to_string(id) + "," +
            std::to_string(ticket) + ",'desk@example.com','Answer','text','plain',0," +
            std::to_string(state) + ",3," + std::to_string(author) + ",'2024-03-05 10:00:00'" +
            (values.empty() ? "" : "," + values) + ")");
        SyncIdentity(w->db.Query(), "OutboundMessages", "OutboundMessageID");
    }
    void AddAttachment(int id, const std::string& location, int size, int state, int inbound) {
        // The location also serves as the FileName. It goes into the SQL literal as it is, so it
        // must not contain a single quote.
        Sql("INSERT INTO Attachments (AttachmentID,AttachmentLocation,MediaType,MediaSubType,"
            "FileName,FileSize,VirusScanStateID,VirusName,IsInbound) VALUES (" +
            std::to_string(id) + ",'" + location + "','text','plain','" + location + "'," +
            std::to_string(size) + "," + std::to_string(state) + ",''," + std::to_string(inbound) +
            ")");
        SyncIdentity(w->db.Query(), "Attachments", "AttachmentID");
    }

    std::string m_root;
};

// Message suites run on the same databases as the ticket suites.
#define MESSAGE_TEST_DATABASES(Suite) TICKET_TEST_DATABASES(Suite)
