// The ticket's row, loading, access checks and agent-activity rows. State and property changes
// live in TicketChanges.cpp, the edit lock in TicketLock.cpp, merge, delete and creation in
// TicketMerge.cpp.
#include "domain/Ticket.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "domain/Actor.h"
#include "domain/Ticket.sql.h"
#include "domain/TicketInternal.h"
#include "domain/TicketReadRule.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Utf8.h"

namespace domain {

namespace {

// AgentActivityLog.Data1 and Data2 hold 50 characters.
constexpr size_t kActivityDataCharacters = 50;

}  // namespace

// The order must match the Switch enum, because the constructor fills m_switches[i] from entry i
// and IsSwitchOn indexes by enum value. kSwitchTicketMove is 3, for example, so
// SP_ENABLE_TICKET_MOVE has to stay the fourth entry.
const ServerParameterID CTicket::kSwitchParameter[kSwitchCount] = {
    SP_ENABLE_AGENT_ACTIVITY,         SP_ENABLE_TICKET_DELETE,
    SP_ENABLE_TICKET_CREATE,          SP_ENABLE_TICKET_MOVE,
    SP_ENABLE_TICKET_ESCALATE,        SP_ENABLE_TICKET_REASSIGN,
    SP_ENABLE_TICKET_RESTORE,         SP_ENABLE_TICKET_OPEN,
    SP_ENABLE_TICKET_CLOSE,           SP_ENABLE_TICKET_MESSAGE_ADD,
    SP_ENABLE_TICKET_MESSAGE_DELETE,  SP_ENABLE_TICKET_MESSAGE_REVOKE,
    SP_ENABLE_TICKET_MESSAGE_RELEASE, SP_ENABLE_TICKET_MESSAGE_RETURN};

CTicket::CTicket(CActor& actor, int ticketId) : m_actor(actor), m_id(ticketId) {
    m_row.TicketStateID = kTicketOpen;
    m_row.TicketBoxID = 1;
    m_row.PriorityID = 3;
    // Until a row is loaded, this value makes WhyNotLive answer that there is no such ticket,
    // since it is neither live, unsaved nor in the trash.
    m_row.IsDeleted = kTicketNotStored;
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    m_row.DateCreated = now;
    m_row.OpenTimestamp = now;
    // The texts are copied once here; IsSwitchOn later parses these copies and does not ask the
    // actor again.
    for (int i = 0; i < kSwitchCount; ++i)
        m_switches[i] = m_actor.ServerParameter(kSwitchParameter[i], "");
}

CTicket::~CTicket() {
    // There is nothing to release when the composer keeps the lock, when this object took none, or
    // when the ticket has no id yet.
    if (m_keepLock || m_lockCount <= 0 || m_id <= 0) return;
    // An exception leaving a destructor would end the process, so every failure of the unlock is
    // logged and swallowed.
    try {
        Unlock(true);
    } catch (const CORVException& e) {
        TheDebugLog().Write(
            (std::string("CTicket::~CTicket unlock failed: ") + e.GetMessageText()).c_str());
    } catch (const ODBCError_t& e) {
        TheDebugLog().Write(
            (std::string("CTicket::~CTicket unlock failed: ") + e.m_message).c_str());
    } catch (...) {
        TheDebugLog().Write("CTicket::~CTicket unlock failed");
    }
}

void CTicket::SetFromArchive(const TicketsRow& archived) {
    m_id = archived.TicketID;
    m_row = archived;
}

CODBCConn& CTicket::Db() const {
    return m_actor.Db();
}

int CTicket::AgentId() const {
    return m_actor.AgentId();
}

std::optional<TicketsRow> CTicket::ReadRow() {
    return TicketsRow::ById(Db(), m_id);
}

unsigned char CTicket::Query() {
    if (m_id <= 0) ORV_THROW(kErrInvalid, "A Ticket ID must be specified", 1, "");
    std::optional<TicketsRow> row = ReadRow();
    if (!row) ORV_THROW(kErrInvalid, IdText("Unable to query ticket (%d)", m_id), 1, "");
    // The row is stored before the rights are asked, because RequireRead(false) judges the box,
    // owner and category found in m_row. When access is refused, Row() therefore already holds the
    // loaded values while the access level keeps its former value.
    m_row = std::move(*row);
    m_accessLevel = RequireRead(false);
    return m_accessLevel;
}

void CTicket::QueryBoxAndOwner(int& ticketBoxId, int& ownerId) {
    const Placement placement = BoxAndOwner(true);
    ticketBoxId = placement.box;
    ownerId = placement.owner;
}

// Without reRead the answer is only as fresh as m_row and costs no query; with it, the ticket must
// have a positive id and a stored row, or the call throws.
CTicket::Placement CTicket::BoxAndOwner(bool reRead) {
    if (!reRead)
        return {m_row.TicketBoxID, m_row.OwnerID, m_row.TicketCategoryID, m_row.IsDeleted,
                m_row.TicketStateID};
    if (m_id <= 0) ORV_THROW(kErrInvalid, "A valid Ticket ID must be specified", 1, "");
    const std::optional<BoxOwnerRow> row = kBoxAndOwner.One(Db(), m_id);
    if (!row) ORV_THROW(kErrInvalid, IdText("Invalid TicketID (%d)", m_id), 1, "");
    return {row->box, row->owner, row->category, row->deleted, row->state};
}

// Answers none when the agent may work on the ticket, otherwise the reason in words. An unsaved
// ticket counts as workable for its owner only: with owner 7, agent 7 gets none and agent 8 is
// told there is no such ticket.
std::optional<std::string> WhyNotLive(int ticketId, const std::optional<TicketStanding>& stored,
                                      int agentId, bool asDestination) {
    if (stored && stored->deleted == kTicketLive) return std::nullopt;
    if (stored && stored->deleted == kTicketUnsaved && stored->owner == agentId)
        return std::nullopt;
    // Another agent's unsaved ticket gets the same text as an absent one, so its existence is not
    // given away.
    if (!stored || stored->deleted != kTicketInTrash)
        return IdText("There is no ticket %d.", ticketId).str();
    // A delete sets the deleted state; a merge leaves the state as it was.
    if (stored->state == kTicketDeleted)
        return IdText(asDestination ? "Ticket %d is in the trash: choose another ticket."
                                    : "Ticket %d is in the trash: restore it first.",
                      ticketId)
            .str();
    return IdText(asDestination
                      ? "Ticket %d was merged into another ticket: choose the ticket it went into."
                      : "Ticket %d was merged into another ticket: work on the ticket it went "
                        "into.",
                  ticketId)
        .str();
}

// An absent placement is passed on as an absent standing, which WhyNotLive words as a ticket that
// does not exist.
void CTicket::RequireLiveStanding(const std::optional<Placement>& stored) {
    std::optional<TicketStanding> standing;
    if (stored) standing = TicketStanding{stored->deleted, stored->owner, stored->state};
    if (const std::optional<std::string> why = WhyNotLive(m_id, standing, AgentId(), false))
        ORV_THROW(kErrInvalid, *why, 0, "");
}

// The claim comes first and settles the usual case in one statement; exactly one affected row
// means the ticket is workable. Only when it fails is the row read, to find out which reason to
// give. An id of 0 or less skips both statements and is refused as not existing.
void CTicket::RequireLive() {
    if (m_id > 0 && kClaimWorkable.Execute(Db(), m_id, AgentId()) == 1) return;
    const std::optional<BoxOwnerRow> row = m_id > 0 ? kBoxAndOwner.One(Db(), m_id) : std::nullopt;
    std::optional<Placement> stored;
    if (row) stored = Placement{row->box, row->owner, row->category, row->deleted, row->state};
    RequireLiveStanding(stored);
    // Not claimed, yet live when read again: it changed in between.
    ORV_THROW(kErrInvalid, IdText("Ticket (%d) no longer exists", m_id), 1, "");
}

// Reading follows the one read rule of tickets (box and category), whoever owns the ticket.
// Beyond reading, rights on the owning agent count as well: who may change an agent's work may
// change that agent's tickets. The ticket is asked first, for administrators too: no level
// grants anything on a ticket that is not there.
unsigned char CTicket::RequireOwnedLevel(bool reRead, unsigned char needed, bool answerNeeded,
                                         bool live) {
    const Placement placement = BoxAndOwner(reRead);
    // The level is worked out in a lambda so that each of its returns, the administrator's
    // included, still passes the live check below.
    const unsigned char level = [&]() -> unsigned char {
        if (m_actor.IsAdmin()) return kAccessDelete;
        const int box = placement.box, owner = placement.owner;
        if (!MayReadTicket(Db(), m_actor.Reader(), box, placement.category))
            m_actor.Refuse(kObjectTicketBox, box, kAccessView);
        // Without an owner there are no agent rights to add, so the box level alone decides.
        if (owner <= 0) return m_actor.Require(kObjectTicketBox, box, needed);
        const unsigned char boxLevel = m_actor.Level(kObjectTicketBox, box);
        // Delete on the box already suffices, which saves looking up the level on the owning
        // agent. Below that the higher of the two levels counts: view on the box and change on the
        // owner together allow an edit. A refusal names the box even though both were asked.
        if (boxLevel >= kAccessDelete) return boxLevel;
        const unsigned char found = std::max(boxLevel, m_actor.Level(kObjectAgent, owner));
        if (found < needed) m_actor.Refuse(kObjectTicketBox, box, needed);
        // RequireEdit thus gets kAccessChange back even where the owning agent's level is higher,
        // while a delete level on the box has been returned as it is above.
        return answerNeeded ? needed : found;
    }();
    // This comes after the rights, so an agent who lacks them is denied access without learning
    // whether the ticket is trashed or merged.
    if (live) RequireLiveStanding(placement);
    return level;
}

unsigned char CTicket::RequireRead(bool reRead) {
    return RequireOwnedLevel(reRead, kAccessView, false, false);
}

unsigned char CTicket::RequireEdit(bool reRead) {
    return RequireOwnedLevel(reRead, kAccessChange, true, true);
}

// Deleting takes the delete level on the box; the owner's rights do not count.
unsigned char CTicket::RequireDelete(bool reRead) {
    const Placement placement = BoxAndOwner(reRead);
    const unsigned char level = m_actor.Require(kObjectTicketBox, placement.box, kAccessDelete);
    RequireLiveStanding(placement);
    return level;
}

// Also false for a ticket that is gone, which no delete can lock.
bool CTicket::MayDelete(bool reRead) {
    // The box comes from the row here, so the answer means something only once the row is loaded;
    // before that it is the constructor's box 1.
    if (!reRead) return m_actor.May(kAccessDelete, kObjectTicketBox, m_row.TicketBoxID);
    const std::optional<BoxOwnerRow> row = m_id > 0 ? kBoxAndOwner.One(Db(), m_id) : std::nullopt;
    return row && m_actor.May(kAccessDelete, kObjectTicketBox, row->box);
}

bool CTicket::IsSwitchOn(Switch which) const {
    // Text that does not start with a number reads as 0: an empty text, "yes" and "-1" are off,
    // while "1" and "2" are on.
    return std::atoi(m_switches[which].c_str()) > 0;
}

namespace {

// The switch that gates each kind of activity row.
struct ActivityGate {
    int activityId;
    CTicket::Switch gate;
};
constexpr ActivityGate kActivityGates[] = {
    {kActivityDeletedTicket, CTicket::kSwitchTicketDelete},
    {kActivityMergedTicket, CTicket::kSwitchTicketDelete},
    {kActivityCreatedTicket, CTicket::kSwitchTicketCreate},
    {kActivityMovedTicket, CTicket::kSwitchTicketMove},
    {kActivityEscalatedTicket, CTicket::kSwitchTicketEscalate},
    {kActivityReassignedTicket, CTicket::kSwitchTicketReassign},
    {kActivityRestoredTicket, CTicket::kSwitchTicketRestore},
    {kActivityOpenedTicket, CTicket::kSwitchTicketOpen},
    {kActivityClosedTicket, CTicket::kSwitchTicketClose},
    {kActivityAddedMessage, CTicket::kSwitchMessageAdd},
    {kActivityCopiedMessage, CTicket::kSwitchMessageAdd},
    {kActivitySavedMessage, CTicket::kSwitchMessageAdd},
    {kActivityDeletedMessage, CTicket::kSwitchMessageDelete},
    {kActivityRevokedMessage, CTicket::kSwitchMessageRevoke},
    {kActivityReleasedMessage, CTicket::kSwitchMessageRelease},
    {kActivityReturnedMessage, CTicket::kSwitchMessageReturn},
};

}  // namespace

// An activity needs an entry in kActivityGates to be enabled at all. kActivityLoggedIn has none,
// so it answers false even with the master switch on.
bool CTicket::IsActivityEnabled(int activityId) const {
    const auto* found =
        std::find_if(std::begin(kActivityGates), std::end(kActivityGates),
                     [&](const ActivityGate& g) { return g.activityId == activityId; });
    // No switch of the ticket gates the others.
    if (found == std::end(kActivityGates)) return false;
    return IsSwitchOn(kSwitchAgentActivity) && IsSwitchOn(found->gate);
}

void CTicket::LogAgentActivity(int agentId, int activityId, int id1, int id2, int id3,
                               const char* data1, const char* data2) {
    // A null text is stored as an empty one, and longer texts are cut to fit the column: of 60
    // characters the first 50 are kept. Cutting by characters keeps a multi-byte one whole.
    kLogActivity.Execute(Db(), agentId, activityId, id1, id2, id3,
                         Utf8FirstCharacters(data1 ? data1 : "", kActivityDataCharacters),
                         Utf8FirstCharacters(data2 ? data2 : "", kActivityDataCharacters));
}

void CTicket::GetSubject(std::string& out) {
    try {
        const std::optional<std::string> subject = kSubject.One(Db(), m_id);
        if (!subject) return;
        out = subject->empty() ? "[No Subject]" : *subject;
    } catch (...) {
        // The subject only decorates a failure text; a failing read must not hide that failure.
    }
}

void CTicket::GetTicketLabel(const CORVException& caught, std::string& out) {
    // GetSubject leaves its argument alone when the row is gone or the read fails, so the label is
    // emptied first and stays empty in those cases.
    out.clear();
    if (caught.m_code == kTicketFailure) {
        out = std::to_string(m_id);
        return;
    }
    GetSubject(out);
}

// The format must take exactly two strings, the label first and the caught message second. The
// caught code is passed on unchanged, so callers further up can still tell a lock conflict from an
// invalid ticket.
void CTicket::Rethrow(const CORVException& caught, const char* format, bool byId) {
    std::string label;
    if (byId)
        label = std::to_string(m_id);
    else
        GetTicketLabel(caught, label);
    CORVString text;
    text.Format(format, label.c_str(), caught.GetMessageText());
    ORV_THROW(caught.m_code, text, 1, "");
}

int CTicket::GetMessageCount(bool requireRead) {
    if (requireRead) RequireRead(true);
    const std::optional<int32_t> count = kMessageCount.One(Db(), m_id);
    if (!count) ORV_THROW(kErrInvalid, IdText("Ticket (%d) no longer exists", m_id), 1, "");
    return *count;
}

int CTicket::GetNoteCount() {
    // No result counts as no notes, unlike GetMessageCount, which throws.
    return kNoteCount.One(Db(), m_id).value_or(0);
}

// One readable ticket is enough. Ids of 0 or less are looked for first, so the list {5, 0} passes
// without ticket 5 being checked. An empty list returns without refusing.
void RequireAnyTicketRead(CActor& actor, const std::vector<int32_t>& tickets) {
    for (const int32_t ticketId : tickets)
        if (ticketId <= 0) return;
    for (size_t i = 0; i < tickets.size(); ++i) {
        try {
            // The temporary ticket has taken no lock, so its destructor releases nothing.
            CTicket(actor, tickets[i]).RequireRead(true);
            return;
        } catch (const CORVException&) {
            // A refused or vanished ticket only moves the search on; the failure of the last one
            // is what the caller sees. Exceptions of other types end the search at once.
            if (i + 1 == tickets.size()) throw;
        }
    }
}

}  // namespace domain
