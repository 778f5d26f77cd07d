// The inbound message's rules: reading for display under the ticket read rule, the first virus
// scan of a body, the read cut-off and read flag, and soft deletion with the ticket's rules.
#include "domain/InboundMessage.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/ContactFns.h"
#include "domain/InboundMessage.sql.h"
#include "domain/ReadMarks.h"
#include "domain/ServerParameterIds.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"

namespace domain {

namespace {

// Loads an inbound message for display, tracks whether an agent has read it, and deletes it
// softly. Query loads the row, checks the ticket's read right, scans a body not scanned before,
// and then prepares the row in memory for showing: headers, a notice in place of some bodies,
// answer date, read state and attachments. Delete and MayDelete look up the stored ticket id and
// leave the decision on rights to CTicket when there is one.
[[noreturn]] void FailId(const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    ORV_THROW(kErrInvalid, text, 1, "");
}

}  // namespace

CInboundMessage::CInboundMessage(CActor& actor, int messageId) : m_actor(actor) {
    m_row.InboundMessageID = messageId;
    // Until it is read, what a new message holds.
    m_row.VirusScanStateID = StoredScanState(ScanState::NotScanned);
    m_row.PriorityID = kPriorityNormal;
}

CInboundMessage::CInboundMessage(CActor& actor, const InboundMessagesRow& row)
    : m_actor(actor), m_row(row) {}

CODBCConn& CInboundMessage::Db() const {
    return m_actor.Db();
}

std::string CInboundMessage::ArchivePath(CODBCConn& db, int archiveId) {
    return kArchivePath.One(db, archiveId).value_or("");
}

std::optional<TIMESTAMP_STRUCT> CInboundMessage::LatestAnswer(CODBCConn& db, int messageId,
                                                              bool inbound) {
    // The index picks one of two statements. No row and a row with a null date both come out as an
    // empty optional.
    return kLatestAnswer[inbound ? 1 : 0].One(db, messageId).value_or(std::nullopt);
}

void CInboundMessage::LoadRow() {
    if (m_row.InboundMessageID == 0)
        ORV_THROW(kErrInvalid, "An InboundMessageID must be specified", 1, "");
    const std::optional<InboundMessagesRow> row = kLoad.One(Db(), m_row.InboundMessageID);
    if (!row) FailId("Inbound Message (%d) does not exist in the database", m_row.InboundMessageID);
    // Replaces the whole row, but only once one was found; a failed load leaves the object as it
    // was.
    m_row = *row;
}

void CInboundMessage::Query() {
    LoadRow();
    // Needs the ticket id from the loaded row, and precedes the scan because that may write to the
    // database.
    CTicket(m_actor, m_row.TicketID).RequireRead(true);
    // Has to run before the body is replaced below: a virus found now changes the state that the
    // notice depends on.
    CheckBodyVirus();

    // The address headers are shown in the form the composer writes.
    NormalizeAddressList(m_row.EmailTo);
    NormalizeAddressList(m_row.EmailCc);
    NormalizeAddressList(m_row.EmailReplyTo);
    if (!m_row.EmailFromName.empty()) {
        const std::string from = "\"" + m_row.EmailFromName + "\" <" + m_row.EmailFrom + ">";
        // Measured in bytes with quotes and brackets included; when the combined form is too long,
        // the plain address stays.
        if (from.size() < 255) m_row.EmailFrom = from;
    }

    // The first match wins: a deleted message shows the deletion notice even if it is archived or
    // infected too. Only the row in memory changes, so it must not be stored after Query.
    if (m_row.IsDeleted == 1) {
        m_row.Body = "Message has been deleted";
    } else if (m_row.ArchiveID != 0) {
        m_row.Body = "This message has been archived to: " + ArchivePath(Db(), m_row.ArchiveID);
    } else if (const ScanState scan = ScanStateOf(m_row.VirusScanStateID);
               scan == ScanState::Infected || scan == ScanState::Suspicious) {
        CORVString text;
        text.FormatResource(220, m_row.VirusName.c_str());
        m_row.Body = text.str();
    }

    m_repliedTo = LatestAnswer(Db(), m_row.InboundMessageID, true);

    // A message from before the cut-off counts as read without a look at the marks; for later ones
    // the agent's own mark decides.
    m_beenRead = m_useCutoff = IsBeforeReadCutoff(ReadCutoff(m_actor), m_row.DateReceived);
    if (!m_useCutoff)
        m_beenRead =
            HasReadMark(Db(), ReadItem::Message, m_row.InboundMessageID, m_actor.AgentId());

    m_attachments = CAttachment::OfInbound(Db(), m_row.InboundMessageID);
}

void CInboundMessage::CheckBodyVirus() {
    // A missing setting reads as an empty string, which is not "0", so scanning is on unless
    // switched off.
    if (m_actor.ServerParameter(SP_VIRUS_SCAN_ENABLED, "") == "0" ||
        ScanStateOf(m_row.VirusScanStateID) != ScanState::NotScanned)
        return;

    std::string virus, repaired;
    const std::optional<int> result = m_actor.ScanMessageBody(m_row.Body, virus, repaired);
    // Without a result the state stays NotScanned, and the next Query tries again.
    if (!result) return;
    const int32_t id = m_row.InboundMessageID;
    if (*result == 1029) {
        m_row.VirusScanStateID = StoredScanState(ScanState::Infected);
        m_row.VirusName = Utf8FirstCharacters(virus, 125);  // the width of VirusName
        kMarkInfected.Execute(Db(), m_row.VirusScanStateID, m_row.VirusName, id);
    } else if (*result == 1036) {
        m_row.VirusScanStateID = StoredScanState(ScanState::Repaired);
        // Shown and stored body are both the repaired text, so this reader sees what later ones
        // will.
        m_row.Body = repaired;
        kMarkRepaired.Execute(Db(), m_row.VirusScanStateID, repaired, id);
    } else {
        m_row.VirusScanStateID = StoredScanState(ScanState::Clean);
        kMarkScanned.Execute(Db(), m_row.VirusScanStateID, id);
    }
}

void CInboundMessage::DeleteUnassigned(CActor& actor) {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    kDeleteUnassigned.Execute(actor.Db(), now, actor.AgentId());
}

void CInboundMessage::Delete() {
    const int32_t id = m_row.InboundMessageID;
    if (id == 0) ORV_THROW(kErrInvalid, "An Inbound Message ID must be specified", 1, "");
    const std::optional<std::optional<int32_t>> stored = kTicketOf.One(Db(), id);
    if (!stored) FailId("Unable to delete message: Inbound Message (%d) does not exist", id);
    // The outer optional tells whether the message exists, the inner one whether it has a ticket;
    // a null ticket becomes 0 and takes the branch below 1.
    const int ticketId = stored->value_or(0);

    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    if (ticketId < 1) {
        kSoftDelete.Execute(Db(), now, id);
        m_row.IsDeleted = 1;
        return;
    }

    CDbTransaction transaction(Db());
    {
        // The ticket's lock goes with it, before the commit.
        CTicket ticket(m_actor, ticketId);
        ticket.RequireDelete(true);
        ticket.Lock(false);
        // Counted after the lock is taken. With one message left the whole ticket is deleted; with
        // two or more only this message goes, and the ticket's history records it.
        if (ticket.GetMessageCount(false) <= 1) {
            ticket.Delete(false);
        } else {
            const int32_t agent = m_actor.AgentId();
            kSoftDeleteBy.Execute(Db(), now, agent, id);
            AddTicketHistoryInboundMsgRemoved(Db(), ticketId, agent, id);
            if (ticket.IsActivityEnabled(kActivityDeletedMessage))
                ticket.LogAgentActivity(agent, kActivityDeletedMessage, id, ticketId, 0);
        }
    }
    transaction.Commit();
    // Set after the commit, so a failed delete leaves the row in memory unmarked.
    m_row.IsDeleted = 1;
}

bool CInboundMessage::MayDelete() {
    const std::optional<std::optional<int32_t>> stored =
        kTicketOf.One(Db(), m_row.InboundMessageID);
    // Answers false where Delete would throw for an unknown id.
    if (!stored) return false;
    const int ticketId = stored->value_or(0);
    return ticketId < 1 || CTicket(m_actor, ticketId).MayDelete(true);
}

void CInboundMessage::UpdateReadFlag(int messageId, bool beenRead) {
    const int32_t agent = m_actor.AgentId();
    CDbTransaction transaction(Db());
    // History is written only if SetReadMark answers true and the row has a ticket. The ticket
    // comes from this object's row but the message from the parameter, so both must belong
    // together.
    if (SetReadMark(Db(), ReadItem::Message, messageId, agent, beenRead) && m_row.TicketID > 0)
        AddTicketHistoryMessageRead(Db(), agent, m_row.TicketID, beenRead ? 1 : 0, messageId);
    transaction.Commit();
}

void QueueInboundMessage(CODBCConn& db, int messageId) {
    kQueue.Execute(db, messageId);
}

void RemoveFromInboundQueue(CODBCConn& db, int messageId) {
    kUnqueue.Execute(db, messageId);
}

}  // namespace domain
