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

// Stores and removes notes after checking the rights their owner asks for. For a stored note the
// owner is read from the database by id, and RequireOf picks the rule: contact rights, or rights
// on the writing agent. Save inserts or overwrites depending on whether the note has an id yet;
// Remove unlinks attachments and deletes in one transaction.
[[noreturn]] void InvalidNote(int noteId) {
    CORVString text;
    text.Format("Error - Invalid ContactNoteID %d\n", noteId);
    ORV_THROW(kErrInvalid, text, 1, "");
}

void RequireOf(CActor& actor, const ContactNoteOwner& owner, unsigned char level) {
    // A contact id decides first; the agent counts only without one, and agents need no right for
    // their own notes.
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

void CContactNote::Save(const ContactNotesRow& row) {
    CODBCConn& db = m_actor.Db();
    if (m_id < 1) {
        // Rights come before the live check, so an agent without them learns nothing about the
        // contact's state.
        if (row.ContactID > 0) {
            CContact::Require(m_actor, kAccessChange);
            CContact(m_actor, row.ContactID).RequireLive();
        }
        kInsert.Execute(db, row.ContactID, row.AgentID, row.DateCreated, row.Note, row.IsVoipNote,
                        row.StartTime, row.StopTime, row.ElapsedTime, row.Subject);
        m_id = LastInsertId(db);
        return;
    }
    // Judged by the stored owner, before the row is overwritten.
    Require(kAccessChange);
    if (kUpdate.Execute(db, row.ContactID, row.AgentID, row.Note, row.IsVoipNote, row.StartTime,
                        row.StopTime, row.ElapsedTime, row.Subject, row.DateCreated, m_id) != 1)
        InvalidNote(m_id);
}

bool CContactNote::Remove() {
    CODBCConn& db = m_actor.Db();
    const std::optional<ContactNoteOwner> owner = kOwner.One(db, m_id);
    // Looked up here because Require would throw for a missing note.
    if (!owner) return false;
    RequireOf(m_actor, *owner, kAccessDelete);
    CDbTransaction transaction(db);
    UnlinkNoteAttachments(db, m_id, kNoteOfContact);
    kDelete.Execute(db, m_id);
    transaction.Commit();
    return true;
}

}  // namespace domain
