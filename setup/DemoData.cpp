// Demo content generator. Rows get explicit ids after the largest existing ones and are sent in
// multi-row INSERTs with bound values, so that millions of rows load in minutes over ODBC.
#include "setup/DemoData.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/records/Schema.h"
#include "db/rows/Rows.h"
#include "foundation/Utf8.h"
#include "setup/DemoData.sql.h"

namespace {

// Fills the database with made-up contacts, tickets and messages. AddDemoData makes sure the
// ticket boxes exist, reads the next free id of each numbered table, writes all contacts in one
// transaction, then the tickets in further ones. Rows collect in one BatchInsert per table, and
// these buffers must be flushed before each commit. Ids are worked out from a row's position, so
// rows can refer to each other before they reach the database. Rng draws from a fixed seed, while
// dates count back from the time of the run.
constexpr int kRowsPerStatement = 50;
constexpr int kTicketsPerTransaction = 5000;

// Rows of one table waiting to be inserted, flushed in statements of kRowsPerStatement rows. The
// values stay put in the buffer until the statement has run.
class BatchInsert {
public:
    // The statement's sample fill is one row: its placeholders are the columns.
    BatchInsert(CODBCConn& db, const CStatement<void(SqlValues)>& insert)
        : m_db(db),
          m_insert(insert),
          m_columns(std::count(insert.Info().sample.begin(), insert.Info().sample.end(), '?')) {}

    // Sends the batch by itself once it is full: a contact row has 8 values, so its batch goes out
    // at 400. The test for equality is enough because the buffer grows by whole rows, which the
    // width check ensures.
    void Add(std::initializer_list<SqlValue> row) {
        if (row.size() != m_columns) throw std::logic_error("a demo row of the wrong width");
        m_values.insert(m_values.end(), row);
        if (m_values.size() == m_columns * kRowsPerStatement) Flush();
    }

    // Also sends a batch that is not full, with slots for just the rows waiting: 96 values of 8
    // columns make 12 rows. There is no destructor that does this, so rows not flushed before the
    // object goes away are never inserted.
    void Flush() {
        if (m_values.empty()) return;
        CSqlBuilder slots;
        slots.Rows("rows", m_values.size() / m_columns, m_columns);
        m_insert.Execute(m_db, slots, m_values);
        m_values.clear();
    }

private:
    CODBCConn& m_db;
    // Kept by reference like the connection, so both must outlive the batch.
    const CStatement<void(SqlValues)>& m_insert;
    size_t m_columns;
    // Row after row in one flat list, in the order of the statement's placeholders.
    std::vector<SqlValue> m_values;
};

// Fixes the type before the value becomes a SqlValue, so that a literal such as 0 goes in as an
// int32_t.
SqlValue I(int32_t v) {
    return v;
}
SqlValue S(std::string v) {
    return v;
}
// Gives local time. A tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1;
// the fraction stays zero.
SqlValue T(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(tm.tm_year + 1900);
    ts.month = static_cast<SQLUSMALLINT>(tm.tm_mon + 1);
    ts.day = static_cast<SQLUSMALLINT>(tm.tm_mday);
    ts.hour = static_cast<SQLUSMALLINT>(tm.tm_hour);
    ts.minute = static_cast<SQLUSMALLINT>(tm.tm_min);
    ts.second = static_cast<SQLUSMALLINT>(tm.tm_sec);
    return ts;
}

// When the query yields no value, numbering starts at 1; after a last id of 41 it goes on with 42.
int NextId(CODBCConn& db, const CStatement<int32_t()>& last) {
    return last.One(db).value_or(0) + 1;
}

// A small deterministic generator, so that two runs make the same demo.
struct Rng {
    // Must never be zero: the shifts and XORs below would then give zero for ever.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 11);
    }
    // Gives 0 to n - 1; n must be above zero, as the remainder of a division by zero is undefined.
    // Each call advances the state, so adding, dropping or moving one changes every later draw.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// The lengths of these tables appear as plain numbers where they are indexed (16 first and 12 last
// names here), so a change in a table's length needs the same change there.
const char* const kFirst[] = {"Anna", "Ben",   "Carla", "David", "Eva",  "Farid", "Grace", "Hugo",
                              "Ines", "Jonas", "Kira",  "Leo",   "Maya", "Nils",  "Olga",  "Paul"};
const char* const kLast[] = {"Meyer",  "Novak",  "Garcia",   "Okafor", "Lindqvist", "Rossi",
                             "Tanaka", "Dubois", "Kowalski", "Silva",  "Brennan",   "Haddad"};
// One customer in twenty-five writes in Russian: name, subjects and messages in Cyrillic, so that
// searches and lists meet text beyond ASCII at every size. Women's names come first in each pair
// and take the feminine surname; the address spells the name in Latin letters.
const char* const kFirstRu[][2] = {{"Ольга", "olga"},  {"Иван", "ivan"},     {"Мария", "maria"},
                                   {"Пётр", "pyotr"},  {"Анна", "anna"},     {"Сергей", "sergey"},
                                   {"Елена", "elena"}, {"Дмитрий", "dmitry"}};
const char* const kLastRu[][2] = {{"Соколов", "sokolov"}, {"Кузнецов", "kuznetsov"}};
const char* const kTopicsRu[] = {"Не могу войти в личный кабинет", "Заказ не доставлен",
                                 "Прошу вернуть деньги за заказ",  "Счёт на неверную сумму",
                                 "Повреждённый товар в заказе",    "Отмена подписки"};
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
    // Not owned: it points at string literals, which live as long as the program.
    const char* name;
};

// The demo ticket boxes (once): each with its access-control object and a view for agent 1.
std::vector<Box> DemoBoxes(CODBCQuery& q) {
    static const char* const names[] = {"Sales", "Support", "Billing"};
    // Box 1 is neither looked up nor created here; demo tickets rely on it being there.
    std::vector<Box> boxes{{1, "Inbox"}};
    CODBCConn& db = *q.GetConnection();
    for (const char* name : names) {
        // A box found by name is reused with its id, so a second run adds no duplicate.
        if (const std::optional<int32_t> id = kBoxNamed.One(db, name)) {
            boxes.push_back({*id, name});
            continue;
        }
        kAddBoxObject.Execute(db);
        // Has to be read before the next insert on this connection. The box row needs the object's
        // id, and the object can be linked back only once the box has an id too.
        const int objectId = LastInsertId(db);
        TicketBoxesRow box;
        box.Name = name;
        box.Description = std::string(name) + " requests";
        box.DefaultEmailAddress = AsciiLower(std::string(name) + "@example.com");
        box.DefaultEmailAddressName = std::string(name) + " Team";
        box.ObjectID = objectId;
        const int boxId = TicketBoxesRow::Insert(db, box);
        kLinkObject.Execute(db, boxId, objectId);
        TicketBoxViewsRow view;
        view.AgentID = 1;
        view.TicketBoxID = boxId;
        view.SortField = 2;
        view.TicketBoxViewTypeID = 6;
        view.UseDefault = true;
        TicketBoxViewsRow::Insert(db, view);
        boxes.push_back({boxId, name});
    }
    return boxes;
}

}  // namespace

DemoDataResult AddDemoData(CODBCQuery& q, int tickets) {
    auto start = std::chrono::steady_clock::now();
    DemoDataResult result;
    Rng rng;
    CODBCConn& db = *q.GetConnection();
    std::vector<Box> boxes = DemoBoxes(q);
    const std::time_t now = std::time(nullptr);
    // One contact for ten tickets, plus one: 25 tickets give 3 contacts, and fewer than ten still
    // give 1, which rng.Below needs.
    const int contacts = tickets / 10 + 1;

    BatchInsert contactRows(db, kContactRows);
    BatchInsert addressRows(db, kAddressRows);
    BatchInsert ticketRows(db, kTicketRows);
    BatchInsert inboundRows(db, kInboundRows);
    BatchInsert outboundRows(db, kOutboundRows);
    BatchInsert linkRows(db, kContactLinkRows);
    BatchInsert historyRows(db, kHistoryRows);
    std::vector<BatchInsert*> all = {&contactRows,  &addressRows, &ticketRows, &inboundRows,
                                     &outboundRows, &linkRows,    &historyRows};
    // The buffers fill at different rates, as not every ticket has a reply, so within a
    // transaction one table can be ahead of another. Flushing them all before a commit brings them
    // level and keeps a ticket's rows in the same transaction.
    auto flushAll = [&] {
        for (BatchInsert* b : all) b->Flush();
    };

    const int firstContact = NextId(db, kLastContact);
    const int firstAddress = NextId(db, kLastAddress);
    const int firstTicket = NextId(db, kLastTicket);
    const int firstInbound = NextId(db, kLastInbound);
    // A running counter, unlike the other ids, because only some tickets get an outbound message.
    int nextOutbound = NextId(db, kLastOutbound);

    // Picks contacts 3, 28, 53 and so on, so a run with fewer than 30 tickets has none.
    auto russian = [](int n) { return n % 25 == 3; };
    // The name in its own script (0) or in Latin letters (1).
    auto names = [&](int n, int script) {
        // Contact 17 is Ben Novak: 17 % 16 and 17 / 16 are both 1.
        if (!russian(n)) return std::string(kFirst[n % 16]) + " " + kLast[(n / 16) % 12];
        // Contact 3 takes the first name at 0, an even index, and so the feminine ending: "olga
        // sokolova" in Latin letters. Contact 28 takes index 1, "ivan sokolov". The surname
        // changes every 200 contacts.
        const int first = (n / 25) % 8;
        const std::string feminine = first % 2 == 0 ? (script == 0 ? "а" : "a") : "";
        return std::string(kFirstRu[first][script]) + " " + kLastRu[(n / 200) % 2][script] +
               feminine;
    };
    auto contactName = [&](int n) { return names(n, 0); };
    auto contactMail = [&](int n) {
        std::string m = names(n, 1);
        std::replace(m.begin(), m.end(), ' ', '.');
        m += std::to_string(n) + "@example.org";
        return AsciiLower(m);
    };

    {
        CDbTransaction tx(q);
        for (int i = 0; i < contacts; ++i) {
            int id = firstContact + i;
            // Contact i is dated 400 days back plus i seconds; the remainder keeps every date more
            // than 35 days in the past. Contact and address name each other, which works because
            // both ids are known beforehand.
            contactRows.Add({I(id), S(contactName(i)), S(kCompanies[i % 6]), S(kCities[i % 8]),
                             S("Demo Country"), T(now - 400 * 86400 + i % (365 * 86400)), I(0),
                             I(firstAddress + i)});
            addressRows.Add({I(firstAddress + i), I(id), I(0), I(1), S(contactMail(i))});
        }
        flushAll();
        tx.Commit();
    }
    result.contacts = contacts;

    // Both loops advance the same counter: 12000 tickets are committed at 5000, 10000 and 12000.
    // With none asked for, nothing runs.
    for (int done = 0; done < tickets;) {
        CDbTransaction tx(q);
        int end = std::min(tickets, done + kTicketsPerTransaction);
        for (; done < end; ++done) {
            const int ticket = firstTicket + done;
            const int contact = rng.Below(contacts);
            const Box& box = boxes[static_cast<size_t>(rng.Below(static_cast<int>(boxes.size())))];
            const int roll = rng.Below(10);
            // Rolls 0 to 5 give state 1, 6 to 8 state 2 and 9 state 3: about 60, 30 and 10
            // percent.
            const int state = roll < 6 ? 1 : roll < 9 ? 2 : 3;
            const int owner = rng.Below(3) == 0 ? 0 : 1;
            const int priority = 1 + rng.Below(5);
            const std::time_t created = now - rng.Below(365 * 86400);
            const bool inRussian = russian(contact);
            // Either branch takes exactly one draw, so the language does not shift the draws that
            // follow.
            const std::string subject =
                inRussian ? kTopicsRu[rng.Below(6)] : kTopics[rng.Below(10)];
            const std::string from = contactMail(contact);
            const std::string to = AsciiLower(box.name) + "@example.com";
            const int inbound = firstInbound + done;

            // The value from 30 to 5029 is drawn in state 1 only; other states store 0 and leave
            // the generator untouched.
            ticketRows.Add({I(ticket), I(state), I(box.id), I(owner), S(subject),
                            S(contactName(contact)), I(priority), T(created), T(created),
                            I(state == 1 ? 30 + rng.Below(5000) : 0), I(1)});
            inboundRows.Add({I(inbound), I(ticket), S(from), S(contactName(contact)), S(to),
                             T(created), T(created), S(subject), S("text"), S("plain"), I(2),
                             S(inRussian ? "Здравствуйте!\n\n" + subject + ". " +
                                               (done % 2 ? "Помогите, пожалуйста, разобраться."
                                                         : "Жду ответа как можно скорее.") +
                                               "\n\nСпасибо,\n" + contactName(contact) + "\n"
                                         : "Hello,\n\n" + subject +
                                               ". Could you please help me with this?\n\n"
                                               "Thank you,\n" +
                                               contactName(contact) + "\n"),
                             S(to), I(firstContact + contact), I(priority), I(box.id), I(owner),
                             I(1)});
            linkRows.Add({I(ticket), I(firstContact + contact)});
            historyRows.Add({I(ticket), T(created), I(0), I(1), I(0), I(0), I(2), I(box.id),
                             I(owner), I(priority), I(1)});
            result.messages++;
            // States 1 and 3 get a reply, about 70 percent, so 1000 tickets make some 1700
            // messages. The reply swaps sender and recipient, is dated an hour after the ticket
            // and carries the id of the inbound message it answers.
            if (state != 2) {
                outboundRows.Add(
                    {I(nextOutbound++), I(ticket), I(1), S(to), S(from), T(created + 3600),
                     S("RE: " + subject), S("text"), S("plain"), I(1), I(inbound), I(1), I(3), I(2),
                     S(inRussian ? "Здравствуйте, " + contactName(contact) +
                                       "!\n\nСпасибо за обращение. Мы во всём разобрались, "
                                       "вопрос решён.\n\nС уважением,\nкоманда " +
                                       box.name + "\n"
                                 : "Dear " + contactName(contact) +
                                       ",\n\nthank you for your message. We have looked "
                                       "into it and it is sorted now.\n\nKind regards,\n" +
                                       box.name + " Team\n"),
                     S(from), I(priority), I(box.id)});
                result.messages++;
            }
        }
        flushAll();
        tx.Commit();
    }
    result.tickets = tickets;

    // Rows inserted with explicit ids can leave a table's own id counter behind, so these calls
    // come after the last commit, one for each table numbered above. Link and history rows were
    // added without an id of their own.
    SyncIdentity(q, "Contacts", "ContactID");
    SyncIdentity(q, "PersonalData", "PersonalDataID");
    SyncIdentity(q, "Tickets", "TicketID");
    SyncIdentity(q, "InboundMessages", "InboundMessageID");
    SyncIdentity(q, "OutboundMessages", "OutboundMessageID");
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}
