// Demo content generator. Rows get explicit ids after the largest existing ones and are sent in
// multi-row INSERTs with bound values, so that millions of rows load in minutes over ODBC.
#include "setup/DemoData.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/Schema.h"
#include "db/records/TicketBoxViews.h"
#include "db/records/TicketBoxes.h"

namespace {

constexpr int kRowsPerStatement = 50;
constexpr int kTicketsPerTransaction = 5000;

// One bound value of a buffered row; the storage stays put until the statement has run.
struct Value {
    enum Kind { Int, Text, LongText, Time } kind = Int;
    int32_t i = 0;
    std::string s;
    TIMESTAMP_STRUCT ts{};
    SQLLEN ind = 16;
};

// Rows of one table waiting to be inserted, flushed in statements of kRowsPerStatement rows.
class BatchInsert {
public:
    BatchInsert(CODBCQuery& q, std::string table, std::vector<std::string> columns)
        : m_q(q), m_table(std::move(table)), m_columns(std::move(columns)) {}

    void Add(std::vector<Value> row) {
        m_rows.push_back(std::move(row));
        if (m_rows.size() == kRowsPerStatement) Flush();
    }

    void Flush() {
        if (m_rows.empty()) return;
        std::string& sql = m_sql[m_rows.size()];
        if (sql.empty()) {
            std::string one = "(" + std::string(m_columns.size() * 2 - 1, '?') + ")";
            for (size_t i = 2; i < one.size() - 1; i += 2) one[i] = ',';
            sql = "INSERT INTO " + m_table + " (";
            for (size_t i = 0; i < m_columns.size(); ++i) sql += (i ? "," : "") + m_columns[i];
            sql += ") VALUES ";
            for (size_t r = 0; r < m_rows.size(); ++r) sql += (r ? "," : "") + one;
        }
        m_q.Initialize(1, 0);
        for (auto& row : m_rows)
            for (Value& v : row) switch (v.kind) {
                    case Value::Int:
                        m_q.BindParam(v.i);
                        break;
                    case Value::Text:
                        m_q.BindParam(v.s.c_str());
                        break;
                    case Value::LongText:
                        m_q.BindParamLongText(v.s.c_str());
                        break;
                    case Value::Time:
                        m_q.BindParam(v.ts, &v.ind);
                        break;
                }
        m_q.Execute(sql.c_str());
        m_rows.clear();
    }

private:
    CODBCQuery& m_q;
    std::string m_table;
    std::vector<std::string> m_columns;
    std::deque<std::vector<Value>> m_rows;
    std::string m_sql[kRowsPerStatement + 1];
};

Value I(int32_t v) {
    Value x;
    x.kind = Value::Int;
    x.i = v;
    return x;
}
Value S(std::string v) {
    Value x;
    x.kind = Value::Text;
    x.s = std::move(v);
    return x;
}
Value L(std::string v) {
    Value x;
    x.kind = Value::LongText;
    x.s = std::move(v);
    return x;
}
Value T(std::time_t t) {
    Value x;
    x.kind = Value::Time;
    std::tm tm{};
    localtime_r(&t, &tm);
    x.ts.year = static_cast<SQLSMALLINT>(tm.tm_year + 1900);
    x.ts.month = static_cast<SQLUSMALLINT>(tm.tm_mon + 1);
    x.ts.day = static_cast<SQLUSMALLINT>(tm.tm_mday);
    x.ts.hour = static_cast<SQLUSMALLINT>(tm.tm_hour);
    x.ts.minute = static_cast<SQLUSMALLINT>(tm.tm_min);
    x.ts.second = static_cast<SQLUSMALLINT>(tm.tm_sec);
    return x;
}

int NextId(CODBCQuery& q, const char* table, const char* key) {
    int32_t max = 0;
    SQLLEN ind = 0;
    std::string sql = std::string("SELECT MAX(") + key + ") FROM " + table;
    q.Initialize(1, 0);
    q.BindCol(max, &ind);
    q.Execute(sql.c_str());
    if (q.Fetch() != 0 || ind == SQL_NULL_DATA) return 1;
    return max + 1;
}

// A small deterministic generator, so that two runs make the same demo.
struct Rng {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 11);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

const char* const kFirst[] = {"Anna", "Ben",   "Carla", "David", "Eva",  "Farid", "Grace", "Hugo",
                              "Ines", "Jonas", "Kira",  "Leo",   "Maya", "Nils",  "Olga",  "Paul"};
const char* const kLast[] = {"Meyer",  "Novak",  "Garcia",   "Okafor", "Lindqvist", "Rossi",
                             "Tanaka", "Dubois", "Kowalski", "Silva",  "Brennan",   "Haddad"};
const char* const kCompanies[] = {"Northwind Traders", "Blue Harbor Ltd", "Kestrel Labs",
                                  "Maple & Stone",     "Orbit Freight",   "Quill Publishing"};
const char* const kCities[] = {"Lisbon", "Oslo", "Toronto", "Nairobi",
                               "Osaka",  "Lyon", "Denver",  "Krakow"};
const char* const kTopics[] = {"Cannot log in to my account",     "Invoice shows the wrong amount",
                               "Order has not arrived",           "Request for a refund",
                               "Question about the premium plan", "Password reset link expired",
                               "Damaged item in delivery",        "Change of billing address",
                               "Error message when uploading",    "Cancel my subscription"};

struct Box {
    int id;
    const char* name;
};

// The demo ticket boxes (once): each with its access-control object and a view for agent 1.
std::vector<Box> DemoBoxes(CODBCQuery& q) {
    static const char* const names[] = {"Sales", "Support", "Billing"};
    std::vector<Box> boxes{{1, "Inbox"}};
    for (const char* name : names) {
        int32_t id = 0;
        SQLLEN ind = 0;
        q.Initialize(1, 0);
        q.BindCol(id, &ind);
        q.BindParam(name);
        q.Execute("SELECT TicketBoxID FROM TicketBoxes WHERE Name=?");
        if (q.Fetch() == 0) {
            boxes.push_back({id, name});
            continue;
        }
        q.Initialize(1, 0);
        q.Execute(
            "INSERT INTO Objects (ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
            "(0,2,0,1)");
        int objectId = q.GetLastInsertID();
        TTicketBoxes box;
        std::snprintf(box.m_Name, sizeof box.m_Name, "%s", name);
        std::snprintf(box.m_Description, sizeof box.m_Description, "%s requests", name);
        std::snprintf(box.m_DefaultEmailAddress, sizeof box.m_DefaultEmailAddress, "%s@example.com",
                      name);
        for (char* c = box.m_DefaultEmailAddress; *c; ++c) *c = static_cast<char>(std::tolower(*c));
        std::snprintf(box.m_DefaultEmailAddressName, sizeof box.m_DefaultEmailAddressName,
                      "%s Team", name);
        box.m_ObjectID = objectId;
        int boxId = box.Insert(q);
        int32_t actual = boxId, object = objectId;
        q.Initialize(1, 0);
        q.BindParam(actual);
        q.BindParam(object);
        q.Execute("UPDATE Objects SET ActualID=? WHERE ObjectID=?");
        TTicketBoxViews view;
        view.m_AgentID = 1;
        view.m_TicketBoxID = boxId;
        view.m_SortField = 2;
        view.m_TicketBoxViewTypeID = 6;
        view.m_UseDefault = 1;
        view.Insert(q);
        boxes.push_back({boxId, name});
    }
    return boxes;
}

}  // namespace

DemoDataResult AddDemoData(CODBCQuery& q, int tickets) {
    auto start = std::chrono::steady_clock::now();
    DemoDataResult result;
    Rng rng;
    std::vector<Box> boxes = DemoBoxes(q);
    const std::time_t now = std::time(nullptr);
    const int contacts = tickets / 10 + 1;

    BatchInsert contactRows(q, "Contacts",
                            {"ContactID", "Name", "CompanyName", "City", "Country", "DateCreated",
                             "OwnerID", "DefaultEmailAddressID"});
    BatchInsert addressRows(
        q, "PersonalData",
        {"PersonalDataID", "ContactID", "AgentID", "PersonalDataTypeID", "DataValue"});
    BatchInsert ticketRows(
        q, "Tickets",
        {"TicketID", "TicketStateID", "TicketBoxID", "OwnerID", "Subject", "Contacts", "PriorityID",
         "DateCreated", "OpenTimestamp", "OpenMins", "TicketCategoryID"});
    BatchInsert inboundRows(
        q, "InboundMessages",
        {"InboundMessageID", "TicketID", "EmailFrom", "EmailFromName", "EmailPrimaryTo",
         "EmailDateTime", "DateReceived", "Subject", "MediaType", "MediaSubType",
         "VirusScanStateID", "Body", "EmailTo", "ContactID", "PriorityID", "OriginalTicketBoxID",
         "OriginalOwnerID", "OriginalTicketCategoryID"});
    BatchInsert outboundRows(
        q, "OutboundMessages",
        {"OutboundMessageID", "TicketID", "TicketCategoryID", "EmailFrom", "EmailPrimaryTo",
         "EmailDateTime", "Subject", "MediaType", "MediaSubType", "AgentID", "ReplyToMsgID",
         "ReplyToIDIsInbound", "OutboundMessageTypeID", "OutboundMessageStateID", "Body", "EmailTo",
         "PriorityID", "OriginalTicketBoxID"});
    BatchInsert linkRows(q, "TicketContacts", {"TicketID", "ContactID"});
    BatchInsert historyRows(
        q, "TicketHistory",
        {"TicketID", "DateTime", "AgentID", "TicketActionID", "ID1", "ID2", "TicketStateID",
         "TicketBoxID", "OwnerID", "PriorityID", "TicketCategoryID"});
    std::vector<BatchInsert*> all = {&contactRows,  &addressRows, &ticketRows, &inboundRows,
                                     &outboundRows, &linkRows,    &historyRows};
    auto flushAll = [&] {
        for (BatchInsert* b : all) b->Flush();
    };

    const int firstContact = NextId(q, "Contacts", "ContactID");
    const int firstAddress = NextId(q, "PersonalData", "PersonalDataID");
    const int firstTicket = NextId(q, "Tickets", "TicketID");
    const int firstInbound = NextId(q, "InboundMessages", "InboundMessageID");
    int nextOutbound = NextId(q, "OutboundMessages", "OutboundMessageID");

    auto contactName = [](int n) {
        return std::string(kFirst[n % 16]) + " " + kLast[(n / 16) % 12];
    };
    auto contactMail = [](int n) {
        std::string m = std::string(kFirst[n % 16]) + "." + kLast[(n / 16) % 12] +
                        std::to_string(n) + "@example.org";
        for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return m;
    };

    {
        CDbTransaction tx(q);
        for (int i = 0; i < contacts; ++i) {
            int id = firstContact + i;
            contactRows.Add({I(id), S(contactName(i)), S(kCompanies[i % 6]), S(kCities[i % 8]),
                             S("Demo Country"), T(now - 400 * 86400 + i % (365 * 86400)), I(0),
                             I(firstAddress + i)});
            addressRows.Add({I(firstAddress + i), I(id), I(0), I(1), S(contactMail(i))});
        }
        flushAll();
        tx.Commit();
    }
    result.contacts = contacts;

    for (int done = 0; done < tickets;) {
        CDbTransaction tx(q);
        int end = std::min(tickets, done + kTicketsPerTransaction);
        for (; done < end; ++done) {
            const int ticket = firstTicket + done;
            const int contact = rng.Below(contacts);
            const Box& box = boxes[static_cast<size_t>(rng.Below(static_cast<int>(boxes.size())))];
            const int roll = rng.Below(10);
            const int state = roll < 6 ? 1 : roll < 9 ? 2 : 3;
            const int owner = rng.Below(3) == 0 ? 0 : 1;
            const int priority = 1 + rng.Below(5);
            const std::time_t created = now - rng.Below(365 * 86400);
            const std::string subject = kTopics[rng.Below(10)];
            const std::string from = contactMail(contact);
            std::string to = box.name;
            for (char& c : to) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            to += "@example.com";
            const int inbound = firstInbound + done;

            ticketRows.Add({I(ticket), I(state), I(box.id), I(owner), S(subject),
                            S(contactName(contact)), I(priority), T(created), T(created),
                            I(state == 1 ? 30 + rng.Below(5000) : 0), I(1)});
            inboundRows.Add({I(inbound), I(ticket), S(from), S(contactName(contact)), S(to),
                             T(created), T(created), S(subject), S("text"), S("plain"), I(2),
                             L("Hello,\n\n" + subject +
                               ". Could you please help me with this?\n\nThank you,\n" +
                               contactName(contact) + "\n"),
                             S(to), I(firstContact + contact), I(priority), I(box.id), I(owner),
                             I(1)});
            linkRows.Add({I(ticket), I(firstContact + contact)});
            historyRows.Add({I(ticket), T(created), I(0), I(1), I(0), I(0), I(2), I(box.id),
                             I(owner), I(priority), I(1)});
            result.messages++;
            if (state != 2) {
                outboundRows.Add(
                    {I(nextOutbound++), I(ticket), I(1), S(to), S(from), T(created + 3600),
                     S("RE: " + subject), S("text"), S("plain"), I(1), I(inbound), I(1), I(3), I(2),
                     L("Dear " + contactName(contact) + ",\n\nthank you for your message. " +
                       "We have looked into it and it is sorted now.\n\nKind regards,\n" +
                       box.name + " Team\n"),
                     S(from), I(priority), I(box.id)});
                result.messages++;
            }
        }
        flushAll();
        tx.Commit();
    }
    result.tickets = tickets;

    SyncIdentity(q, "Contacts", "ContactID");
    SyncIdentity(q, "PersonalData", "PersonalDataID");
    SyncIdentity(q, "Tickets", "TicketID");
    SyncIdentity(q, "InboundMessages", "InboundMessageID");
    SyncIdentity(q, "OutboundMessages", "OutboundMessageID");
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}
