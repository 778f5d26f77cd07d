// Contact notes: a contact's note takes the rights on contacts, an agent's own note those on
// its author; a removed note takes the attachments nothing else links along.
#include "domain/ContactNote.h"

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/AttachmentLinks.h"
#include "domain/Contact.h"
#include "domain/ContactNote.sql.h"
#include "domain/TicketNote.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace domain {

namespace {

[[noreturn]] void InvalidNote(int noteId) {
    CORVString text;
    text.Format("Error - Invalid ContactNoteID %d\n", noteId);
    ORV_THROW(kErrInvalid, text, 1, "");
}

void RequireOf(CActor& actor, const ContactNoteOwner& owner, unsigned char level) {
    if (owner.contactId > 0)
        CContact::Require(actor, level);
    else if (owner.agentId != actor.AgentId())
        actor.Require(kObjectAgent, owner.agentId, level);
}

}  // namespace

void CContactNote::Require(unsigned char level) {
    const std::optional<ContactNoteOwner> owner = kOwner.One(m_actor.Db(), m_id);
    if (!owner) InvalidNote(m_id);
    RequireOf(m_actor, *owner, level);
}

void CContactNote::Save(const ContactNoteRow& row) {
    CODBCConn& db = m_actor.Db();
    if (m_id < 1) {
        if (row.contactId > 0) CContact::Require(m_actor, kAccessChange);
        kInsert.Run(db, row.contactId, row.agentId, row.created, row.note, row.isVoip, row.start,
                    row.stop, row.elapsed, row.subject);
        m_id = LastInsertId(db);
        return;
    }
    Require(kAccessChange);
    if (kUpdate.Run(db, row.contactId, row.agentId, row.note, row.isVoip, row.start, row.stop,
                    row.elapsed, row.subject, row.created, m_id) != 1)
        InvalidNote(m_id);
}

bool CContactNote::Remove() {
    CODBCConn& db = m_actor.Db();
    const std::optional<ContactNoteOwner> owner = kOwner.One(db, m_id);
    if (!owner) return false;
    RequireOf(m_actor, *owner, kAccessDelete);
    CDbTransaction transaction(db);
    UnlinkNoteAttachments(db, m_id, kNoteOfContact);
    kDelete.Run(db, m_id);
    transaction.Commit();
    return true;
}

}  // namespace domain
