// Delivery of raised alerts by the stand-in engine: one background thread takes the queued
// alerts in batches and delivers each batch on a fresh connection, so that the configuration in
// force at the time is the one used and no connection outlives the work.
#include "platform/AlertDelivery.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/AgentFns.h"
#include "domain/TicketReadRule.h"
#include "extension/AlertDelivery.sql.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/Utf8.h"
#include "platform/EngineService.h"

namespace {

// About a megabyte of alert texts at most; beyond it the database is not keeping up anyway.
constexpr size_t kMaxPending = 1000;
constexpr size_t kSubjectCharacters = 255;  // AlertMsgs.Subject
constexpr int kMethodInbox = 1;
constexpr int kMethodMail = 2;
constexpr int kLogMailNotice = 0x11040101;
constexpr int kLogNotDelivered = 0x31040102;

bool PerSubscription(int eventId) {
    return eventId >= 14 && eventId <= 17;
}

// The number the subject names first: the ticket of event 14, the outbound message of 15-17.
int32_t SubjectNumber(const std::string& subject) {
    const size_t digit = subject.find_first_of("0123456789");
    return digit == std::string::npos ? 0 : std::atoi(subject.c_str() + digit);
}

// The ticket an alert of a subscription event tells of, as its row keeps it: the read rule of
// alerts judges an alert by that ticket.
int32_t AlertTicket(CODBCQuery& q, int eventId, const std::string& subject) {
    const int32_t number = SubjectNumber(subject);
    if (eventId == 14 || number <= 0) return number;
    return kMessageTicket.One(*q.GetConnection(), number).value_or(0);
}

std::vector<Subscription> Subscriptions(CODBCQuery& q, const RaisedAlert& alert) {
    CODBCConn& db = *q.GetConnection();
    std::vector<Subscription> rows = PerSubscription(alert.eventId) && alert.objectId > 0
                                         ? kSubscription.All(db, alert.eventId, alert.objectId)
                                         : kSubscriptions.All(db, alert.eventId);
    for (Subscription& row : rows) row.address = TrimmedText(row.address);
    return rows;
}

std::vector<int32_t> Recipients(CODBCQuery& q, const Subscription& subscription) {
    if (subscription.agentId > 0) return {subscription.agentId};
    if (subscription.groupId <= 0) return {};
    return kGroupAgents.All(*q.GetConnection(), subscription.groupId);
}

// Whether the agent may read the ticket the alert tells of: a mail must not tell him what his
// alert inbox leaves out (ReadableAlerts). A ticket that is gone is read by administrators only.
bool MayReadAlertTicket(CODBCQuery& q, int32_t agentId, int32_t ticketId) {
    if (ticketId <= 0) return true;
    CODBCConn& db = *q.GetConnection();
    domain::CActor agent(db, agentId, domain::IsAgentAdmin(db, agentId));
    const std::optional<TicketPlace> place = kTicketPlace.One(db, ticketId);
    if (!place) return agent.IsAdmin();
    return domain::MayReadTicket(db, agent.Reader(), place->box, place->category);
}

std::string DefaultAddress(CODBCQuery& q, int32_t agentId) {
    return TrimmedText(kDefaultAddress.One(*q.GetConnection(), agentId).value_or(""));
}

void SendMailNotice(const RaisedAlert& alert, const Subscription& subscription,
                    const std::string& address, const std::string& subject) {
    SendEngineMail({"alertmail", alert.eventId, subscription.alertId, alert.text, address, {}},
                   "Alert mail", subject);
}

void Deliver(CODBCQuery& q, const RaisedAlert& alert) {
    const size_t split = alert.text.find("|||");
    const std::string subject = Utf8FirstCharacters(
        TrimmedText(split == std::string::npos ? alert.text : alert.text.substr(0, split)),
        kSubjectCharacters);
    const std::string body = split == std::string::npos ? alert.text : alert.text.substr(split + 3);
    const int32_t objectNumber =
        PerSubscription(alert.eventId) ? AlertTicket(q, alert.eventId, subject) : 0;

    for (const Subscription& subscription : Subscriptions(q, alert)) {
        const std::vector<int32_t> recipients = Recipients(q, subscription);
        if (subscription.methodId == kMethodInbox) {
            for (int32_t agent : recipients)
                WriteAlertMessage(q, alert.eventId, objectNumber, agent, subject, body);
        } else if (subscription.methodId == kMethodMail) {
            // The inbox rows are judged when they are read; a mail is judged as it goes, for
            // the subscription's agent (its own address) or each member it goes to.
            if (!subscription.address.empty()) {
                if (subscription.agentId <= 0 ||
                    MayReadAlertTicket(q, subscription.agentId, objectNumber))
                    SendMailNotice(alert, subscription, subscription.address, subject);
                continue;
            }
            for (int32_t agent : recipients) {
                if (!MayReadAlertTicket(q, agent, objectNumber)) continue;
                const std::string address = DefaultAddress(q, agent);
                if (!address.empty()) SendMailNotice(alert, subscription, address, subject);
            }
        }
    }
}

void LogNotDelivered(const RaisedAlert& alert, const char* why) {
    char text[600];
    std::snprintf(text, sizeof text, "Alert of event %d (object %d) could not be delivered: %s",
                  alert.eventId, alert.objectId, why);
    WriteLocalEngineLog(kLogNotDelivered, text);
}

void DeliverBatch(const std::vector<RaisedAlert>& batch) {
    CODBCConn connection;
    try {
        connection.Connect();
    } catch (const ODBCError_t& e) {
        for (const RaisedAlert& alert : batch) LogNotDelivered(alert, e.m_message);
        return;
    }
    CODBCQuery query(&connection);
    for (const RaisedAlert& alert : batch) {
        try {
            Deliver(query, alert);
        } catch (const ODBCError_t& e) {
            LogNotDelivered(alert, e.m_message);
        } catch (const std::exception& e) {
            LogNotDelivered(alert, e.what());
        }
    }
}

class CAlertDelivery {
public:
    bool Post(RaisedAlert alert) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_queue.size() >= kMaxPending) return false;
        m_queue.push_back(std::move(alert));
        if (!m_thread.joinable()) m_thread = std::thread(&CAlertDelivery::Loop, this);
        m_wake.notify_one();
        return true;
    }

    void WaitIdle() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = false;
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) return;
            std::vector<RaisedAlert> batch(std::make_move_iterator(m_queue.begin()),
                                           std::make_move_iterator(m_queue.end()));
            m_queue.clear();
            m_busy = true;
            lock.unlock();
            DeliverBatch(batch);
            lock.lock();
            m_busy = false;
            if (m_queue.empty()) m_idle.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<RaisedAlert> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Never destroyed: a thread still waiting at process exit must not meet a destroyed object.
CAlertDelivery& TheDelivery() {
    static CAlertDelivery* delivery = new CAlertDelivery;
    return *delivery;
}

}  // namespace

void WriteAlertMessage(CODBCQuery& q, int eventId, int objectNumber, int agentId,
                       const std::string& subject, const std::string& body) {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    kInboxRow.Execute(*q.GetConnection(), eventId, objectNumber, agentId,
                      Utf8FirstCharacters(subject, kSubjectCharacters), body, now);
}

bool SendEngineMail(EngineNotice notice, const std::string& kind, const std::string& subject) {
    if (notice.address.find_first_of("\r\n") != std::string::npos) {
        WriteLocalEngineLog(kLogNotDelivered,
                            kind + " refused: its recipient holds a line break: " + subject);
        return false;
    }
    const std::string logged = kind + " to " + notice.address + ": " + subject;
    RememberLocalEngineNotice(std::move(notice));
    WriteLocalEngineLog(kLogMailNotice, logged);
    return true;
}

bool PostLocalAlert(RaisedAlert alert) {
    if (TheDelivery().Post(alert)) return true;
    LogNotDelivered(alert, "too many alerts are waiting for delivery");
    return false;
}

void WaitForLocalAlerts() {
    TheDelivery().WaitIdle();
}

void StopLocalAlerts() {
    TheDelivery().Stop();
}
