// Server parameters: reads through the cache with the catalogue's defaults, the rules of single
// parameters, and the two ways of saving.
#include <functional>
#include <vector>

#include "pages/framework/ServerParameters.h"
#include "tests/cache/CacheFixture.h"
#include "tests/support/WideText.h"

namespace {

class ServerParametersTest : public CacheDbTest {
protected:
    void SetUp() override {
        CacheDbTest::SetUp();
        if (IsSkipped()) return;
        m_cache.ReloadStale(Conn());
    }
    // Sets (or, with null, deletes) a row and reloads the cached parameters.
    void Put(int id, const char* value) {
        Exec("DELETE FROM ServerParameters WHERE ServerParameterID = " + std::to_string(id));
        if (value)
            Exec(
                "INSERT INTO ServerParameters (ServerParameterID, Description, DataValue) "
                "VALUES (" +
                std::to_string(id) + ", 'p', '" + value + "')");
        m_cache.m_ServerParameters.Reload(Conn());
    }
    std::string Stored(ServerParameterID id) {
        std::string value = "<none>";
        QueryServerParameter(Conn(), id, value);
        return value;
    }
    CListCache m_cache;
};

TEST_P(ServerParametersTest, MissingRowGivesTheDefaultAndAnEmptyValueStaysEmpty) {
    Put(SP_DB_TIMEOUT, nullptr);
    std::string out;
    GetServerParameter(m_cache, SP_DB_TIMEOUT, out, "caller's");
    EXPECT_EQ(out, "caller's");
    EXPECT_EQ(GetServerParameter(m_cache, SP_DB_TIMEOUT), "60");
    EXPECT_EQ(GetServerParameter(m_cache, SP_CLOSE_TICKET_AFTER_SEND), "2");
    Put(SP_CLOSE_TICKET_AFTER_SEND, nullptr);
    EXPECT_EQ(GetServerParameter(m_cache, SP_CLOSE_TICKET_AFTER_SEND), "2");

    Put(SP_DB_TIMEOUT, "");
    GetServerParameter(m_cache, SP_DB_TIMEOUT, out, "caller's");
    EXPECT_EQ(out, "");
    EXPECT_EQ(GetServerParameter(m_cache, SP_SERVER_ID), "7");
}

TEST_P(ServerParametersTest, RulesOfSingleParameters) {
    struct Case {
        const char* value;  // null: no row
        bool scanning;
        int workers;  // from a current count of 3
    };
    const Case cases[] = {{nullptr, true, 3}, {"0", false, 1}, {"1", true, 1},
                          {"", true, 1},      {"5", true, 5},  {"100", true, 32}};
    for (const Case& c : cases) {
        Put(SP_VIRUS_SCAN_ENABLED, c.value);
        Put(SP_WORKER_THREADS, c.value);
        EXPECT_EQ(IsVirusScanEnabled(m_cache), c.scanning) << (c.value ? c.value : "missing");
        EXPECT_EQ(WorkerThreadCount(m_cache, 3), c.workers) << (c.value ? c.value : "missing");
    }
    EXPECT_EQ(ThreeWaySetting("0"), 0);
    EXPECT_EQ(ThreeWaySetting("1"), 1);
    EXPECT_EQ(ThreeWaySetting("7"), 2);
    EXPECT_EQ(ThreeWaySetting(""), 2);
    EXPECT_EQ(SavedQueryTimeout(10), 60);
    EXPECT_EQ(SavedQueryTimeout(90), 90);
    EXPECT_EQ(SavedTicketLockTime(5), 60);
    EXPECT_EQ(SavedTicketLockTime(0), 0);
    EXPECT_EQ(SavedTicketLockTime(20), 20);
}

TEST_P(ServerParametersTest, SavingKeepsTheWholeTextOrRefusesItAndMarksTheCachedList) {
    // The column's full width in characters of any script goes in whole.
    const std::string wide = WideText(255);
    SetServerParameter(Conn(), m_cache, SP_SYSTEM_EMAIL, wide);
    EXPECT_EQ(Stored(SP_SYSTEM_EMAIL), wide);
    // Seen from the next job on, not in this request.
    EXPECT_EQ(GetServerParameter(m_cache, SP_SYSTEM_EMAIL), "");
    EXPECT_TRUE(m_cache.IsDirty());
    m_cache.ReloadStale(Conn());
    EXPECT_EQ(GetServerParameter(m_cache, SP_SYSTEM_EMAIL), wide);

    // A longer text is refused by both saves, never cut, and the stored value stays.
    const std::string tooLong(256, 'v');
    for (const auto& save : std::vector<std::function<void()>>{
             [&] { SetServerParameter(Conn(), m_cache, SP_SYSTEM_EMAIL, tooLong); },
             [&] { UpdateServerParameter(Conn(), SP_SYSTEM_EMAIL, tooLong); }}) {
        try {
            save();
            ADD_FAILURE() << "a text of 256 characters was taken";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.Code(), 1539) << e.GetMessageText();
        }
        EXPECT_EQ(Stored(SP_SYSTEM_EMAIL), wide);
    }

    // The settings pages' direct save marks nothing.
    m_cache.ReloadStale(Conn());
    UpdateServerParameter(Conn(), SP_DELETE_LOGS, "30");
    EXPECT_EQ(Stored(SP_DELETE_LOGS), "30");
    EXPECT_FALSE(m_cache.IsDirty());

    // An id without a row: nothing is written and nothing reported.
    const auto unseeded = static_cast<ServerParameterID>(14);
    EXPECT_NO_THROW(SetServerParameter(Conn(), m_cache, unseeded, "x"));
    EXPECT_EQ(Stored(unseeded), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerParametersTest, CACHE_DB_BACKENDS);

}  // namespace
