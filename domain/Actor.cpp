// The acting agent: levels from the shared cache, refusals through his front end.
#include "domain/Actor.h"

#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "domain/Actor.sql.h"
#include "domain/TicketReadRule.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace domain {

CActor::CActor(CODBCConn& db, int agentId, bool isAdmin, CActorFront* front)
    : m_db(db), m_agentId(agentId), m_isAdmin(isAdmin), m_front(front) {}

CActor::~CActor() = default;

// Administrators are answered before the cache is asked, because the cache computes levels from
// rights rows alone and knows nothing of them.
unsigned char CActor::Level(int objectTypeId, int actualId) const {
    if (m_isAdmin) return kAccessDelete;
    return CAccessLevels::Instance().Level(m_db, m_agentId, objectTypeId, actualId);
}

unsigned char CActor::Require(int objectTypeId, int actualId, unsigned char requiredLevel) const {
    const unsigned char level = Level(objectTypeId, actualId);
    if (level < requiredLevel) Refuse(objectTypeId, actualId, requiredLevel);
    return level;
}

void CActor::Refuse(int objectTypeId, int actualId, unsigned char requiredLevel) const {
    // The front end's refusal never returns, so the plain text below is built only for an actor
    // without one.
    if (m_front) m_front->Refuse(objectTypeId, actualId, requiredLevel);
    CORVString levelName;
    // Level names are consecutive string resources starting at 215 for kAccessAssign:
    // kAccessChange (3) gives 215 + 3 - 1 = 217. A level outside 1 to 4 leaves the name empty.
    if (requiredLevel >= kAccessAssign && requiredLevel <= kAccessDelete)
        levelName.LoadString(215 + requiredLevel - kAccessAssign);
    CORVString message;
    message.FormatResource(107, levelName.str().c_str(), "this item");
    ORV_THROW(kErrAccessDenied, message, 0, "");
}

// Drops the reader, which holds the previous agent's boxes; a reference obtained from Reader()
// before this call dangles afterwards. The front end and the escalation target stay as they were.
void CActor::Become(int agentId, bool isAdmin) {
    m_agentId = agentId;
    m_isAdmin = isAdmin;
    m_reader.reset();
}

// Without a front end, out keeps its old value when the id has no row.
bool CActor::AgentName(int agentId, std::string& out) const {
    if (m_front) return m_front->AgentName(agentId, out);
    const std::optional<std::string> name = kAgentName.One(m_db, agentId);
    if (name) out = *name;
    return name.has_value();
}

bool CActor::GroupName(int groupId, std::string& out) const {
    if (m_front) return m_front->GroupName(groupId, out);
    const std::optional<std::string> name = kGroupName.One(m_db, groupId);
    if (name) out = *name;
    return name.has_value();
}

// The default replaces only a missing row, so a stored empty value is returned as it is; a null
// default counts as empty text.
std::string CActor::ServerParameter(ServerParameterID id, const char* defaultValue) const {
    if (m_front) return m_front->ServerParameter(id, defaultValue);
    return kServerParameter.One(m_db, id).value_or(defaultValue ? defaultValue : "");
}

void CActor::RaiseTicketAssignedAlert(int alertId, const char* text) const {
    if (m_front) m_front->RaiseTicketAssignedAlert(alertId, text);
}

void CActor::RaiseMessageDecidedAlert(bool approved, int alertId, const char* text) const {
    if (m_front) m_front->RaiseMessageDecidedAlert(approved, alertId, text);
}

std::optional<int> CActor::ScanMessageBody(const std::string& body, std::string& virusName,
                                           std::string& cleanedBody) const {
    // No value, unlike verdict 0, tells the caller that no scan was asked for; both output strings
    // stay untouched.
    if (!m_front) return std::nullopt;
    return m_front->ScanMessageBody(body, virusName, cleanedBody);
}

// Built once and kept until Become, so rights changed in between do not reach a reader already
// found.
const TicketReader& CActor::Reader() {
    if (m_reader) return *m_reader;
    auto reader = std::make_unique<TicketReader>();
    if (!m_isAdmin) {
        reader->agentId = m_agentId;
        reader->allCategories = kCategoriesNotOwn.One(m_db, m_agentId).value_or(0) == 0;
        // Levels from the rights cache, as every other check of a box takes them.
        for (const int32_t box : kBoxIds.All(m_db)) {
            // kAccessAssign (1) is not enough to read a box: one such box clears allBoxes and is
            // missing from the list.
            if (Level(kObjectTicketBox, box) >= kAccessView)
                reader->boxes.push_back(box);
            else
                reader->allBoxes = false;
        }
    }
    // Stored only when complete: if a query above throws, m_reader stays empty and the next call
    // starts again.
    m_reader = std::move(reader);
    return *m_reader;
}

}  // namespace domain
