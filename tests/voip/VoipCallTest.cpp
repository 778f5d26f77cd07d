// Click-to-call against a fake telephony server on loopback: the exact request bytes, the one
// followed redirect, digits-only dialling, stored numbers, refused extensions and failures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "db/rows/Rows.h"
#include "pages/people/VoipCall.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"

namespace {

// Accepts connections one after another; each gets the next scripted answer and is closed
// after it. Everything received is kept per connection.
class FakeCallServer {
public:
    // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname reads it
    // back, so tests running side by side do not collide. The socket is already listening when the
    // constructor returns, so a connection made before Serve reaches accept waits in the backlog
    // instead of being refused.
    explicit FakeCallServer(std::vector<std::string> answers) : m_answers(std::move(answers)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(m_listen, 4);
        // The thread starts last because Serve reads m_listen and m_answers as soon as it runs.
        m_thread = std::thread([this] { Serve(); });
    }
    // Shutting the listener down wakes a blocked accept, which then fails and lets the thread end.
    // The join comes before close so that the descriptor number cannot be reused while Serve may
    // still call accept on it.
    ~FakeCallServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listen);
    }
    int port = 0;
    // Waits until every scripted answer was given (or the listener closed) and returns the
    // requests received.
    std::vector<std::string> Received() {
        // Joining first means the thread has finished with m_received before it is copied, so the
        // vector needs no lock.
        Stop();
        return m_received;
    }

private:
    void Stop() {
        // A second call, or the destructor after Received, finds the thread already joined and
        // must not join it again.
        if (!m_thread.joinable()) return;
        ::shutdown(m_listen, SHUT_RDWR);  // the page has finished every exchange
        m_thread.join();
    }
    // Takes one connection per scripted answer, so the number of answers limits how many requests
    // are recorded. With an empty script the thread ends at once.
    void Serve() {
        for (const std::string& answer : m_answers) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            // This is the way out when the listener is shut down while scripted answers are still
            // left.
            if (c < 0) return;
            std::string got;
            char ch;
            // The request ends with an empty line.
            while (got.size() < 4096 && ::recv(c, &ch, 1, 0) == 1) {
                got += ch;
                // The page ends its lines with a bare line feed, so two in a row mark the empty
                // line. Reading byte by byte stops exactly there; waiting for more would hang,
                // because the client sends nothing further until it has its answer.
                if (got.size() >= 2 && got.compare(got.size() - 2, 2, "\n\n") == 0) break;
            }
            // Stored before the answer goes out, so a request is kept even if the client has
            // already closed its end.
            m_received.push_back(got);
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int m_listen = -1;
    std::vector<std::string> m_answers;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

// Runs each test once per database kind. The tests share the page world w, where SetUp puts
// contact 10 with an e-mail address (100), a phone number (101) and the outside dialling code 9.
class VoipCall : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    VoipCall() : w(GetParam()) {}
    void SetUp() override {
        // A database error here is reported with its own text as a fatal failure, and the test
        // body is then not run.
        try {
            SeedPeople(w);
            w.Exec(
                {"INSERT INTO Contacts (ContactID,Name,CompanyName,StreetAddress2,IsDeleted,"
                 "OwnerID,DefaultEmailAddressID,DateCreated) VALUES (10,'','','',0,0,100,"
                 "'2024-01-02 10:00:00')",
                 "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,"
                 "PersonalDataTypeID,DataValue,Note) VALUES (100,10,0,1,'ann@example.com','')",
                 "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,"
                 "PersonalDataTypeID,DataValue,Note) VALUES (101,10,0,2,'555 1000','')",
                 "INSERT INTO VoipDialingCodes (VoipServerID,Description,DialingCode,"
                 "IsEnabled,IsDefault) VALUES (1,'Outside','9',1,1)"});
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        // Later pages run as agent 2, who owns the extension made by AddServerAndExtension; the
        // refusal test relies on agent 3 being someone else.
        w.As(2, false, "Agent");
    }

    // A server on port and an extension 201 of agent 2 with PIN 1234 (stored enciphered).
    int AddServerAndExtension(int port) {
        // The concatenated string is a temporary that lives until the end of this statement, so
        // the pointer from c_str() stays valid throughout Exec.
        w.Exec({("INSERT INTO VoipServers (VoipServerTypeID,Description,Url,Port,IsEnabled,"
                 "IsDefault) VALUES (1,'Pbx','127.0.0.1'," +
                 std::to_string(port) + ",1,1)")
                    .c_str()});
        const int server = w.Count("SELECT MAX(VoipServerID) FROM VoipServers");
        VoipExtensionsRow ext;
        ext.VoipServerID = server;
        ext.AgentID = 2;
        ext.Description = "Desk";
        ext.Extension = 201;
        // The dialling test expects pin=1234 in the request, so the page has to turn the stored
        // form back into plain text before sending it.
        ext.Pin = PasswordToStore("1234", 128, "", "Pin");
        ext.IsEnabled = true;
        VoipExtensionsRow::Insert(w.db.Conn(), ext);
        return w.Count("SELECT MAX(VoipExtensionID) FROM VoipExtensions");
    }

    // Posts the dial form and returns an empty string on success or the text of the exception. A
    // positive number is the PersonalDataID of the row to dial; a negative one names the type of a
    // new number, so -3 adds a row of type 3. The typed text goes into the XML unescaped, so
    // callers must not pass markup characters in it.
    std::string Dial(int extension, int number, const std::string& typed) {
        w.Begin("/voipcall.orv", "contact=10&POSTXML=1",
                "<Action>dial</Action><Extension>" + std::to_string(extension) +
                    "</Extension><Number>" + std::to_string(number) +
                    "</Number><DialingCode>1</DialingCode><Contact>10</Contact><numToDial>" +
                    typed + "</numToDial>");
        CVoipCall page(&w.request);
        // Has to be set before Run, which does the dialling; it keeps a stalled exchange from
        // holding up the test.
        page.m_timeoutMs = 2000;
        PageEntry_t entry;
        try {
            page.Run(entry);
        } catch (...) {
            return DescribeCurrentException();
        }
        return "";
    }

    PageWorld w;
};

// The typed text reduces to 15551234567, and the outside code 9 goes in front, giving
// 915551234567. Row 101 is updated with the text as typed, punctuation included.
TEST_P(VoipCall, SendsDigitsOnlyAndStoresTypedNumber) {
    FakeCallServer server({"HTTP/1.0 200 OK\r\n\r\ncalling\r\n"});
    const int ext = AddServerAndExtension(server.port);
    ASSERT_EQ(Dial(ext, 101, "+1 (555) 123-4567"), "");
    const std::vector<std::string> got = server.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0],
              "GET /PbxAPI.aspx?func=make_call&from=201&pin=1234&to=915551234567 HTTP/1.0\n"
              "Host: 127.0.0.1\n\n");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE PersonalDataID=101 AND "
                      "DataValue='+1 (555) 123-4567'"),
              1);
}

// The second answer is a redirect as well, yet the call still counts as done. The first Location
// is a bare path, so it is requested from the same host with its query unchanged.
TEST_P(VoipCall, FollowsExactlyOneRedirectAndStoresNewNumber) {
    FakeCallServer server({"HTTP/1.0 302 Found\r\nLocation: /next?x=1\r\n\r\n",
                           "HTTP/1.0 302 Found\r\nLocation: /never\r\n\r\n"});
    const int ext = AddServerAndExtension(server.port);
    // The dash is dropped for dialling only; the new type 3 row keeps 12-34.
    ASSERT_EQ(Dial(ext, -3, "12-34"), "");
    const std::vector<std::string> got = server.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], "GET /next?x=1 HTTP/1.0\nHost: 127.0.0.1\n\n");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE ContactID=10 AND "
                      "PersonalDataTypeID=3 AND DataValue='12-34'"),
              1);
}

TEST_P(VoipCall, RefusalsComeBeforeAnyConnection) {
    FakeCallServer server({});
    const int ext = AddServerAndExtension(server.port);
    w.Exec(
        {"INSERT INTO VoipExtensions (VoipServerID,AgentID,Description,Extension,Pin,"
         "IsEnabled,IsDefault) VALUES (1,3,'Other',301,'',1,1)"});
    const int other = w.Count("SELECT MAX(VoipExtensionID) FROM VoipExtensions");
    // The cases are an extension ID of 0, an extension that belongs to agent 3, and a number
    // without a single digit. The first two give the same text, so the caller cannot tell a
    // foreign extension from a missing one.
    struct Case {
        int extension;
        const char* typed;
        const char* text;
    } cases[] = {{0, "123", "An invalid Extension was specified"},
                 {other, "123", "An invalid Extension was specified"},
                 {ext, "(--)", "An invalid Number was specified"}};
    for (const Case& c : cases) {
        const std::string error = Dial(c.extension, 101, c.typed);
        EXPECT_NE(error.find("1541"), std::string::npos) << error;
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
    EXPECT_TRUE(server.Received().empty());
    // A refused call leaves the stored number as it was.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE DataValue='555 1000'"), 1);
}

TEST_P(VoipCall, UnreachableServerReportsHostAndPort) {
    int port = 0;
    {
        // Lives only long enough to obtain a port number. Once the destructor has closed the
        // listener, a connection to that loopback port is refused at once instead of running into
        // the timeout.
        FakeCallServer closed({});
        port = closed.port;
    }  // a port nobody listens on now
    const int ext = AddServerAndExtension(port);
    const std::string error = Dial(ext, 101, "5551000");
    EXPECT_NE(error.find("Unable to complete VOIP call. Could not connect\n\nto VOIP Server: "
                         "127.0.0.1 on Port: " +
                         std::to_string(port)),
              std::string::npos)
        << error;
    // The typed 5551000 has no space, so finding 555 1000 shows that the failed call did not
    // overwrite the row.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE DataValue='555 1000'"), 1);
}

TEST_P(VoipCall, FormListsNumbersAndNeverThePin) {
    // Nothing listens on port 1 here. That does not matter, because without POSTXML the page only
    // builds the form and places no call.
    AddServerAndExtension(1);
    w.Begin("/voipcall.orv", "contact=10");
    CVoipCall page(&w.request);
    PageEntry_t entry;
    ASSERT_NO_THROW(page.Run(entry));
    EXPECT_EQ(entry.title, "VOIP Call for Contact");
    const std::string xml = w.Xml();
    EXPECT_NE(xml.find("Name=\"ann@example.com\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Number=\"555 1000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Extension=\"201\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("DialingCode=\"9\""), std::string::npos) << xml;
    // Looks for the word itself, so an attribute of that name on any element would fail the test.
    EXPECT_EQ(xml.find("Pin"), std::string::npos) << xml;
    ExpectGolden(xml, "voip/voipcall-contact", {"ID", "ServerID", "VSID"});
}

// The database kind becomes the suffix of the test name, so a failure shows which database it came
// from.
INSTANTIATE_TEST_SUITE_P(Db, VoipCall, ::testing::ValuesIn(CTestDb::AvailableKinds()),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
