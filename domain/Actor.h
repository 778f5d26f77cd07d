// CActor: the agent on whose behalf the domain reads and changes things, over one connection:
// his id, whether he is an administrator, his access levels, and the ticket reader that limits
// what he sees. Pages hand theirs over with CXMLDataClass::Actor(); tests and engine tasks build
// one from an agent id.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "domain/Access.h"

class CODBCConn;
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

    // The agent as the reader that lists and counts of tickets are limited to
    // (domain/TicketReadRule.h): his boxes and categories, found at the first call.
    const TicketReader& Reader();

private:
    CODBCConn& m_db;
    const int m_agentId;
    const bool m_isAdmin;
    CActorFront* m_front;
    std::unique_ptr<const TicketReader> m_reader;
};
