// The page base: access checks, server parameters and the small fixed operations every page
// inherits. Name look-ups live in XMLDataClassNames.cpp, engine calls in XMLDataClassEngine.cpp.
#include "pages/framework/XMLDataClass.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/TicketReadRule.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/ServerParameters.h"
#include "pages/framework/XMLDataClass.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

// What a refusal calls each kind of object: the object types' descriptions are table names.
const char* const kObjectNouns[] = {
    "",
    "this agent",
    "this ticket box",
    "contacts",
    "this group",
    "standard responses",
    "this ticket category",
    "standard reports",
    "scheduled reports",
    "opening tickets automatically",
    "agent audit reports",
    "telephony",
    "agent preferences",
    "general preferences",
    "ticket box preferences",
    "other agents' boxes",
    "signature preferences",
    "the personal dictionary",
    "personal folders",
    "personal alerts",
    "personal contacts",
    "routing replies to yourself",
    "closing tickets after sending",
    "read receipts",
    "delivery confirmations",
};

// The page's agent refuses in the page's words, logged through the worker's engine.
class CPageFront : public domain::CActorFront {
public:
    // The page owns this front through m_front, so the reference stays valid as long as the front
    // is used by the page's actor.
    explicit CPageFront(CXMLDataClass& page) : m_page(page) {}
    // May be declared noreturn only because ThrowAccessDenied ends in a throw on every path.
    [[noreturn]] void Refuse(int objectTypeId, int actualId, unsigned char requiredLevel) override {
        m_page.ThrowAccessDenied(objectTypeId, actualId, requiredLevel);
    }
    bool AgentName(int agentId, std::string& out) override {
        return m_page.GetAgentName(agentId, out);
    }
    bool GroupName(int groupId, std::string& out) override {
        return m_page.GetGroupName(groupId, out);
    }
    std::string ServerParameter(ServerParameterID id, const char* defaultValue) override {
        std::string value;
        m_page.GetServerParameter(id, value, defaultValue);
        return value;
    }
    void RaiseTicketAssignedAlert(int alertId, const char* text) override {
        m_page.RaiseTicketAssignedAlert(alertId, text);
    }
    void RaiseMessageDecidedAlert(bool approved, int alertId, const char* text) override {
        if (approved)
            m_page.RaiseMessageApprovedAlert(alertId, text);
        else
            m_page.RaiseMessageReturnedAlert(alertId, text);
    }
    int ScanMessageBody(const std::string& body, std::string& virusName,
                        std::string& cleanedBody) override {
        CORVString virus;
        const int result = m_page.ScanMessageBody(body.c_str(), &virus, &cleanedBody);
        virusName = virus.str();
        return result;
    }

private:
    CXMLDataClass& m_page;
};

}  // namespace

// Keeps only the pointer: session, connection and cache are read from the request at each use, so
// the request has to outlive the page.
CXMLDataClass::CXMLDataClass(CISAPIData* request) : m_request(request) {}

// Defined here, where the actor and its front are complete types, as their unique_ptr members need
// for deletion.
CXMLDataClass::~CXMLDataClass() = default;

// The session is compared on each call, so the one actor follows a login in the middle of a
// request: built for agent 0, it becomes agent 12 at the next call after the session appears.
// References handed out earlier still point to the same object and change with it.
domain::CActor& CXMLDataClass::Actor() {
    // Built at first use: a page that logs its agent in has him only then.
    const int agent = SessionAgentID();
    const bool admin = SessionIsAdmin();
    if (!m_actor) {
        // The front comes first because the actor is given a raw pointer to it.
        m_front = std::make_unique<CPageFront>(*this);
        m_actor = std::make_unique<domain::CActor>(Db(), agent, admin, m_front.get());
    } else if (m_actor->AgentId() != agent || m_actor->IsAdmin() != admin) {
        m_actor->Become(agent, admin);
    }
    // Set on each call, since a changed escalation target alone would not trigger Become above.
    m_actor->SetEscalateTo(m_request->m_agentSession ? m_request->m_agentSession->EscalateToAgentID
                                                     : 0);
    return *m_actor;
}

// A document without any position is given one before it is handed out; one that already has a
// position is left there, so callers add at the element they have reached.
CXMLDocument& CXMLDataClass::PageDoc() {
    CXMLDocument& doc = m_request->m_outputDoc;
    if (doc.GetParent() == 0 && doc.GetCurrent() == 0) doc.FindElement();
    return doc;
}

// The check throws, so Run is never entered for an admin page when the session is not an
// administrator's.
int CXMLDataClass::Serve(PageEntry_t& entry) {
    if (entry.access == PageAccess::Admin) RequireAdmin();
    return Run(entry);
}

CODBCConn& CXMLDataClass::Db() {
    return *m_request->m_db;
}

// 0 means that no agent is logged in; callers can ask without testing for a session.
int CXMLDataClass::SessionAgentID() const {
    return m_request->m_agentSession ? m_request->m_agentSession->AgentID : 0;
}

bool CXMLDataClass::SessionIsAdmin() const {
    return m_request->m_agentSession && m_request->m_agentSession->IsAdmin;
}

// No session, zero and negative settings all give 25 rows, so the result is always positive.
int CXMLDataClass::SessionRowsPerPage() const {
    const int rows = m_request->m_agentSession ? m_request->m_agentSession->MaxRowsPerPage : 0;
    return rows > 0 ? rows : 25;
}

// Points into the session's own string, so it must not be kept beyond the session or a change of
// the name.
const char* CXMLDataClass::GetAgentUserName() {
    return m_request->m_agentSession ? m_request->m_agentSession->AgentUserName.c_str() : "";
}

unsigned char CXMLDataClass::GetAccessLevel(int objectTypeId, int actualId) {
    return Actor().Level(objectTypeId, actualId);
}

unsigned char CXMLDataClass::RequireAccess(int objectTypeId, int actualId,
                                           AccessLevel requiredLevel) {
    return Actor().Require(objectTypeId, actualId, requiredLevel);
}

// An agent needs no right to delete alerts of his own; those of another agent take the delete
// level on that agent.
void CXMLDataClass::RequireAlertDelete(int ownerId) {
    if (ownerId != SessionAgentID()) RequireAccess(kObjectAgent, ownerId, kAccessDelete);
}

const domain::TicketReader& CXMLDataClass::SessionReader() {
    return Actor().Reader();
}

// Agent 7 needs only the view level for his own views, but the change level for those of agent 9.
unsigned char CXMLDataClass::RequirePersonalViews(int agentId) {
    return RequireAccess(kObjectAgent, agentId,
                         agentId == SessionAgentID() ? kAccessView : kAccessChange);
}

// Builds two texts from the same facts, one for the log and one for the agent, and always throws.
// Names that the cache lacks stay empty, so a failed look-up never hides the refusal itself.
void CXMLDataClass::ThrowAccessDenied(int objectTypeId, int actualId, unsigned char requiredLevel) {
    CORVString levelName;
    // The level names are consecutive string resources: kAccessAssign loads 215, the level one
    // higher 216. The levels must therefore stay consecutive too; one outside the range leaves the
    // name empty.
    if (requiredLevel >= kAccessAssign && requiredLevel <= kAccessDelete)
        levelName.LoadString(215 + requiredLevel - kAccessAssign);

    std::string typeName;
    ObjectTypesRow type;
    if (m_request->m_cache->m_ObjectTypes.Find(objectTypeId, type)) typeName = type.Description;

    // The log names the object as the tables do; the agent reads plain words.
    std::string objectText = typeName;
    // The type id is the index into kObjectNouns, so the order of that table matters: 5 gives
    // "standard responses". Id 0, negative ids and ids past the end give "this item".
    std::string noun = objectTypeId > 0 && objectTypeId < int(std::size(kObjectNouns))
                           ? kObjectNouns[objectTypeId]
                           : "this item";
    // Only boxes and agents are named singly. For a box called Sales the agent reads "the ticket
    // box Sales"; without a name the general noun stays, while the log shows empty brackets.
    if (objectTypeId == kObjectTicketBox || objectTypeId == kObjectAgent) {
        std::string name;
        if (objectTypeId == kObjectTicketBox)
            GetTicketBoxName(actualId, name);
        else if (actualId != 0)  // id 0 would read as the routing engine
            GetAgentName(actualId, name);
        objectText += " [" + name + "]";
        if (!name.empty())
            noun = (objectTypeId == kObjectTicketBox ? "the ticket box " : "the agent ") + name;
    }
    std::string agentName;
    AgentNameRow_t agent;
    if (m_request->m_cache->m_AgentNames.Find(SessionAgentID(), agent)) agentName = agent.Name;

    // Logged before the throw, which itself passes 0 as its log flag, so that the refusal is
    // recorded once.
    LogResource(&m_request->m_engine, 0x23070503, 214, agentName.c_str(), levelName.c_str(),
                objectText.c_str());
    CORVString message;
    message.FormatResource(107, levelName.str().c_str(), noun.c_str());
    ORV_THROW(kErrAccessDenied, message, 0, "");
}

// A request without a session counts as no administrator and is refused as well, logged with an
// empty user name.
void CXMLDataClass::RequireAdmin() {
    if (SessionIsAdmin()) return;
    LogResource(&m_request->m_engine, 0x33070503, 219, GetAgentUserName(),
                m_request->PageName().c_str());
    ORV_THROW(kErrAccessDenied, CORVString(267u), 0, "");
}

int CXMLDataClass::ReadMaxLines(bool optional, int fallback) {
    // The form starts out with the fallback, and the clamp below covers that value too: a result
    // of 0 or less becomes 1, one above kMaxSearchLines becomes kMaxSearchLines.
    MaxLinesForm form{fallback};
    (optional ? kOptionalMaxLines : kMaxLinesForm).ReadInto(*m_request, form);
    return std::clamp(form.lines, 1, kMaxSearchLines);
}

// The default stands in only for a missing row: a row with an empty value gives the empty value. A
// null default gives an empty string.
void CXMLDataClass::GetServerParameter(ServerParameterID id, std::string& out,
                                       const char* defaultValue) {
    ServerParametersRow row;
    if (m_request->m_cache->m_ServerParameters.Find(id, row))
        out = row.DataValue;
    else
        out = defaultValue ? defaultValue : "";
}

// The leading :: in the body is needed, as this member would otherwise hide the free function of
// the same name.
void CXMLDataClass::SetServerParameter(ServerParameterID id, std::string value) {
    ::SetServerParameter(Db(), *m_request->m_cache, id, value);
}

bool CXMLDataClass::ListTicketPriorities() {
    // Every priority a ticket can carry, under the names the database gives them: a fixed
    // shorter list showed an urgent ticket (1) as the first entry it had.
    std::string xml;
    // An empty list returns false before the document is touched; otherwise the result is whether
    // the cached XML could be added at the current position.
    m_request->m_cache->m_TicketPriorities.GetXML(xml);
    return !xml.empty() && PageDoc().AddSubDocument(xml, false, true);
}
