// CActor: the agent on whose behalf the domain reads and changes things, over one connection:
// his id, whether he is an administrator, his access levels, and the ticket reader that limits
// what he sees. Pages hand theirs over with CXMLDataClass::Actor(); tests and engine tasks build
// one from an agent id.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "domain/Access.h"
#include "domain/ServerParameterIds.h"

class CODBCConn;

namespace domain {

struct TicketReader;

// What the front end an agent acts through adds to the rules: refusals reported and logged in
// its words, names as it caches them, alerts raised through its engine. An actor without one
// refuses with a plain text and reads names from the database.
class CActorFront {
public:
    virtual ~CActorFront() = default;
    // Throws access denied (kErrAccessDenied).
    [[noreturn]] virtual void Refuse(int objectTypeId, int actualId,
                                     unsigned char requiredLevel) = 0;
    // False when the id is not known.
    virtual bool AgentName(int agentId, std::string& out) = 0;
    virtual bool GroupName(int groupId, std::string& out) = 0;
    // The value as the running system holds it, defaultValue when it holds none.
    virtual std::string ServerParameter(ServerParameterID id, const char* defaultValue) = 0;
    virtual void RaiseTicketAssignedAlert(int alertId, const char* text) = 0;
    // The author's alert on a decision about his message: approved, or returned to him.
    virtual void RaiseMessageDecidedAlert(bool approved, int alertId, const char* text) = 0;
    // The engine's verdict on a mail body: 0 clean or scanning off, 1036 repaired (cleanedBody
    // set), 1029 infected (virusName set), anything else not scanned.
    virtual int ScanMessageBody(const std::string& body, std::string& virusName,
                                std::string& cleanedBody) = 0;
};

class CActor {
public:
    // front, when given, outlives the actor.
    CActor(CODBCConn& db, int agentId, bool isAdmin, CActorFront* front = nullptr);
    ~CActor();
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    CODBCConn& Db() const { return m_db; }
    int AgentId() const { return m_agentId; }
    bool IsAdmin() const { return m_isAdmin; }

    // The agent's level on (type, actual id); administrators hold kAccessDelete on everything,
    // without a look-up.
    unsigned char Level(int objectTypeId, int actualId) const;
    bool May(unsigned char level, int objectTypeId, int actualId) const {
        return Level(objectTypeId, actualId) >= level;
    }
    // The level found; refuses when it is below requiredLevel.
    unsigned char Require(int objectTypeId, int actualId, unsigned char requiredLevel) const;
    [[noreturn]] void Refuse(int objectTypeId, int actualId, unsigned char requiredLevel) const;

    // Names, server parameters and alerts through the front end; without one, names and
    // parameters come from the database and alerts are not raised.
    bool AgentName(int agentId, std::string& out) const;
    bool GroupName(int groupId, std::string& out) const;
    std::string ServerParameter(ServerParameterID id, const char* defaultValue) const;
    void RaiseTicketAssignedAlert(int alertId, const char* text) const;
    void RaiseMessageDecidedAlert(bool approved, int alertId, const char* text) const;
    // As the front's; none without a front end, which has no engine to scan with.
    std::optional<int> ScanMessageBody(const std::string& body, std::string& virusName,
                                       std::string& cleanedBody) const;

    // Where the agent escalates to: an agent, a group as its negative id, 0 for nobody.
    int EscalateTo() const { return m_escalateTo; }
    void SetEscalateTo(int target) { m_escalateTo = target; }
    // The same actor for another agent (a page whose request logs him in): the reader is found
    // again.
    void Become(int agentId, bool isAdmin);

    // The agent as the reader that lists and counts of tickets are limited to
    // (domain/TicketReadRule.h): his boxes and categories, found at the first call.
    const TicketReader& Reader();

private:
    CODBCConn& m_db;
    int m_agentId;
    bool m_isAdmin;
    int m_escalateTo = 0;
    CActorFront* m_front;
    std::unique_ptr<const TicketReader> m_reader;
};

}  // namespace domain
