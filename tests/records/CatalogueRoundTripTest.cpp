// Walks every table of the catalogue and round-trips its record methods on a real database:
// insert, by-key read, update (columns outside the update list keep their values), lists, delete,
// long texts, char(N) texts of N characters in any script, and the missing-row answers.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/records/RecordCatalogue.h"
#include "tests/records/RecordDb.h"

namespace {

template <typename T>
T& At(void* rec, unsigned off) {
    return *reinterpret_cast<T*>(static_cast<char*>(rec) + off);
}

// A value per field and variant, distinct across fields, so that a column bound to the wrong
// field or a column written by the wrong statement shows up. A char(N) value is exactly N
// characters, most of them two, three and four bytes long: the width counts characters.
std::string TextValue(const RecColumn_t& c, int field, int variant) {
    std::string base =
        "v" + std::to_string(variant) + "-" + c.name + "-" + std::to_string(field) + "-";
    if (c.kind == RK_TEXT) {
        if (variant == 1) return "";  // empty texts are stored as '' (not NULL)
        std::string big;
        while (big.size() < 200000) big += base + "long text line «Ж€🎧»\n";
        return big;
    }
    static const char* const kWide[] = {"Ж", "€", "🎧", "“", "中", "é"};
    std::string v;
    for (size_t n = 0; n < c.width; ++n)
        v += n < base.size() && n < c.width / 2 ? std::string(1, base[n])
                                                : kWide[(n + size_t(field)) % 6];
    return v;
}

TIMESTAMP_STRUCT TimeValue(int field, int variant) {
    TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(2020 + variant);
    ts.month = static_cast<SQLUSMALLINT>(1 + field % 12);
    ts.day = static_cast<SQLUSMALLINT>(1 + field % 28);
    ts.hour = static_cast<SQLUSMALLINT>(field % 24);
    ts.minute = static_cast<SQLUSMALLINT>((field * 7) % 60);
    ts.second = static_cast<SQLUSMALLINT>((field * 13 + variant) % 60);
    return ts;
}

void Fill(void* rec, const RecTable_t& t, int variant) {
    for (int i = 1; i < t.columnCount; ++i) {
        const RecColumn_t& c = t.columns[i];
        switch (c.kind) {
            case RK_INT:
                At<int32_t>(rec, c.offset) = 1000 * variant + i;
                break;
            case RK_BIT:
                At<bool>(rec, c.offset) = (i + variant) % 2 != 0;
                break;
            case RK_TINYINT:
                At<unsigned char>(rec, c.offset) =
                    static_cast<unsigned char>(10 * variant + i % 10);
                break;
            case RK_CHAR:
            case RK_TEXT:
                At<std::string>(rec, c.offset) = TextValue(c, i, variant);
                break;
            case RK_TIMESTAMP:
                At<std::optional<TIMESTAMP_STRUCT>>(rec, c.offset) = TimeValue(i, variant);
                break;
        }
    }
}

// Compares one field of a read row with the value of a variant; variant 0 means "as a new row
// holds it": 0, empty or NULL.
::testing::AssertionResult Same(void* rec, const RecTable_t& t, int i, int variant) {
    const RecColumn_t& c = t.columns[i];
    auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure()
               << t.name << "." << c.name << " (variant " << variant << "): " << what;
    };
    switch (c.kind) {
        case RK_INT: {
            int32_t want = variant ? 1000 * variant + i : 0;
            if (At<int32_t>(rec, c.offset) != want)
                return fail(std::to_string(At<int32_t>(rec, c.offset)));
            break;
        }
        case RK_BIT: {
            const bool want = variant && (i + variant) % 2 != 0;
            if (At<bool>(rec, c.offset) != want) return fail(want ? "false" : "true");
            break;
        }
        case RK_TINYINT: {
            int want = variant ? 10 * variant + i % 10 : 0;
            if (At<unsigned char>(rec, c.offset) != want)
                return fail(std::to_string(At<unsigned char>(rec, c.offset)));
            break;
        }
        case RK_CHAR:
        case RK_TEXT: {
            const std::string& got = At<std::string>(rec, c.offset);
            const std::string want = variant ? TextValue(c, i, variant) : "";
            if (got != want)
                return fail("text of " + std::to_string(got.size()) + " bytes: '" +
                            got.substr(0, 80) + "'");
            break;
        }
        case RK_TIMESTAMP: {
            const auto& a = At<std::optional<TIMESTAMP_STRUCT>>(rec, c.offset);
            if (!variant) {
                if (a) return fail("not NULL");
                break;
            }
            TIMESTAMP_STRUCT b = TimeValue(i, variant);
            if (!a || a->year != b.year || a->month != b.month || a->day != b.day ||
                a->hour != b.hour || a->minute != b.minute || a->second != b.second)
                return fail("timestamp differs");
            break;
        }
    }
    return ::testing::AssertionSuccess();
}

struct Record {
    explicit Record(const RecTable_t& table) : t(table), p(t.create()) {}
    ~Record() { t.destroy(p); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    int32_t& Key() { return At<int32_t>(p, t.columns[0].offset); }
    const RecTable_t& t;
    void* p;
};

// A row for a table whose record has no Insert, made as other writers of the table make it.
int AddBareRow(RecordDb& db, const RecTable_t& t) {
    const RecColumn_t& any = t.columns[1];
    std::string value = any.kind == RK_CHAR || any.kind == RK_TEXT ? "''"
                        : any.kind == RK_TIMESTAMP                 ? "NULL"
                                                                   : "0";
    db.Exec(std::string("INSERT INTO ") + t.name + " (" + any.name + ") VALUES (" + value + ")");
    return db.Query().GetLastInsertID();
}

// Like Same, but a column that no statement of the record wrote and that the database filled
// itself (a creation time) only has to be filled.
::testing::AssertionResult Stored(void* rec, const RecTable_t& t, int i, int variant) {
    const RecColumn_t& c = t.columns[i];
    if (c.kind == RK_TIMESTAMP && variant == 0 &&
        At<std::optional<TIMESTAMP_STRUCT>>(rec, c.offset))
        return ::testing::AssertionSuccess();
    return Same(rec, t, i, variant);
}

int WrittenVariant(const RecColumn_t& c, unsigned flag, int variant, int previous) {
    return (c.flags & flag) ? variant : previous;
}

class CatalogueRoundTrip : public RecordDbTest {};

TEST_P(CatalogueRoundTrip, EveryRecordRoundTripsItsMethods) {
    CODBCQuery& q = m_db.Query();
    ASSERT_EQ(kRecordTableCount, 110u);
    for (const RecEntry_t& e : g_RecordCatalogue) {
        const RecTable_t& t = e.table();
        SCOPED_TRACE(t.name);
        std::vector<int> stored(t.columnCount, 0);  // variant each column holds in the row

        Record a(t);
        Fill(a.p, t, 1);
        int id;
        if (t.insert) {
            id = RecInsert(q, a.p, t);
            ASSERT_GT(id, 0);
            EXPECT_EQ(a.Key(), id);
            for (int i = 1; i < t.columnCount; ++i)
                stored[i] = WrittenVariant(t.columns[i], RCF_INSERT, 1, 0);
        } else {
            id = AddBareRow(m_db, t);
            ASSERT_GT(id, 0);
        }

        auto checkRow = [&](int expectFound) {
            Record b(t);
            b.Key() = id;
            ASSERT_EQ(RecQuery(q, b.p, t), expectFound);
            if (expectFound != 0) return;
            for (int i = 1; i < t.columnCount; ++i) EXPECT_TRUE(Stored(b.p, t, i, stored[i]));
            EXPECT_EQ(b.Key(), id);
        };
        checkRow(0);

        // Update writes variant 2 into its own columns only.
        Fill(a.p, t, 2);
        a.Key() = id;
        ASSERT_EQ(RecUpdate(q, a.p, t), 1);
        for (int i = 1; i < t.columnCount; ++i)
            stored[i] = WrittenVariant(t.columns[i], RCF_UPDATE, 2, stored[i]);
        checkRow(0);

        // A key without a row: nothing found, nothing changed, no error.
        {
            Record m(t);
            Fill(m.p, t, 3);
            m.Key() = id + 100000;
            EXPECT_EQ(RecUpdate(q, m.p, t), 0);
            if (t.remove) EXPECT_EQ(RecDelete(q, m.p, t), 0);
            EXPECT_EQ(RecQuery(q, m.p, t), 1);
            for (int i = 1; i < t.columnCount; ++i) EXPECT_TRUE(Same(m.p, t, i, 3));
        }

        // Lists: the row comes back with every selected column.
        for (int l = 0; l < t.listCount; ++l) {
            const RecList_t& list = t.lists[l];
            SCOPED_TRACE(list.method);
            Record r(t);
            if (list.filter >= 0)
                At<int32_t>(r.p, t.columns[list.filter].offset) = 1000 * 2 + list.filter;
            RecList(q, r.p, t, list);
            bool keySelected = false;
            for (int k = 0; k < list.statement.columnCount; ++k)
                keySelected |= list.statement.columns[k] == 0;
            int rows = 0, matched = 0;
            while (RecFetch(q, r.p, t, list.statement)) {
                ++rows;
                if (keySelected && r.Key() != id) continue;
                ++matched;
                for (int k = 0; k < list.statement.columnCount; ++k) {
                    int i = list.statement.columns[k];
                    if (i != 0) EXPECT_TRUE(Stored(r.p, t, i, stored[i]));
                }
            }
            EXPECT_GE(rows, 1);
            EXPECT_EQ(matched, keySelected ? 1 : rows);
            if (list.filter >= 0)
                EXPECT_EQ(At<int32_t>(r.p, t.columns[list.filter].offset), 1000 * 2 + list.filter);
        }

        // GetLongData after the caller's own SELECT that ends with the texts.
        if (t.getLongData) {
            std::string sql = "SELECT ";
            for (int i = 1; i < t.columnCount; ++i)
                if (t.columns[i].kind == RK_TEXT)
                    sql += std::string(sql.size() > 7 ? "," : "") + t.columns[i].name;
            sql += std::string(" FROM ") + t.name + " WHERE " + t.columns[0].name + "=" +
                   std::to_string(id);
            Record g(t);
            q.Initialize(1, 0);
            q.Execute(sql.c_str());
            ASSERT_EQ(q.Fetch(), 0);
            RecGetLongData(q, g.p, t);
            for (int i = 1; i < t.columnCount; ++i)
                if (t.columns[i].kind == RK_TEXT) EXPECT_TRUE(Same(g.p, t, i, stored[i]));
        }

        if (t.remove) {
            a.Key() = id;
            EXPECT_EQ(RecDelete(q, a.p, t), 1);
            checkRow(1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueRoundTrip,
                         ::testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
