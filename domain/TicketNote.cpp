// Ticket notes: each change checks the ticket's edit right and the author's, and leaves its row
// in the ticket history.
#include "domain/TicketNote.h"

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/ReadMarks.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketNote.sql.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace domain {

namespace {

// Adds, changes, removes and marks ticket notes over an actor's connection. A note object holds
// just the actor and an id, so Change, Remove and MarkRead first read the note's author and ticket
// from the database and check rights against those. Add, Remove and MarkRead then make their
// writes and the history row in one transaction, committed at the end.
[[noreturn]] void InvalidNote(int noteId) {
    CORVString text;
    text.Format("Error - Invalid TicketNoteID %d\n", noteId);
    ORV_THROW(kErrInvalid, text, 1, "");
}

NoteOwner OwnerOf(CODBCConn& db, int noteId) {
    const std::optional<NoteOwner> owner = kOwner.One(db, noteId);
    if (!owner) InvalidNote(noteId);
    return *owner;
}

// Takes an owner already read, so that Remove can answer false for a missing note where
// RequireChange lets OwnerOf throw.
void RequireChangeOf(CActor& actor, const NoteOwner& owner, unsigned char level) {
    if (owner.agentId != actor.AgentId()) actor.Require(kObjectAgent, owner.agentId, level);
    CTicket(actor, owner.ticketId).RequireEdit(true);
}

}  // namespace

CTicketNote CTicketNote::Add(CActor& actor, CTicket& ticket, TicketNotesRow row) {
    ticket.RequireEdit(true);
    CODBCConn& db = actor.Db();
    // Replaces whatever ticket id the caller filled in, so the note lands on the ticket whose edit
    // right was just checked.
    row.TicketID = ticket.Id();
    CDbTransaction transaction(db);
    // Held till the commit: a ticket trashed or purged meanwhile takes no note.
    ticket.RequireLive();
    // A start without a stop takes the untimed insert: the start is dropped, yet ElapsedTime is
    // still stored.
    if (row.StartTime && row.StopTime)
        kAddTimed.Execute(db, row.TicketID, row.AgentID, row.Note, row.DateCreated, row.IsVoipNote,
                          *row.StartTime, *row.StopTime, row.ElapsedTime, row.ContactID);
    else
        kAdd.Execute(db, row.TicketID, row.AgentID, row.Note, row.DateCreated, row.IsVoipNote,
                     row.ElapsedTime, row.ContactID);
    // Read before the history row goes in, which needs this id and could itself change the last
    // insert id.
    const int id = LastInsertId(db);
    AddTicketHistoryNoteAdded(db, row.TicketID, row.AgentID, id);
    transaction.Commit();
    return CTicketNote(actor, id);
}

void CTicketNote::RequireChange(unsigned char level) {
    RequireChangeOf(m_actor, OwnerOf(m_actor.Db(), m_id), level);
}

void CTicketNote::Change(const TicketNotesRow& row) {
    RequireChange(kAccessChange);
    CODBCConn& db = m_actor.Db();
    // Unlike in Add, the untimed statement leaves out ElapsedTime as well.
    const long changed =
        row.StartTime && row.StopTime
            ? kChangeTimed.Execute(db, row.AgentID, row.Note, row.IsVoipNote, *row.StartTime,
                                   *row.StopTime, row.ElapsedTime, m_id)
            : kChange.Execute(db, row.AgentID, row.Note, row.IsVoipNote, m_id);
    // No row matches if the note was removed after the rights check; that fails like an unknown
    // id.
    if (changed != 1) InvalidNote(m_id);
}

bool CTicketNote::Remove() {
    CODBCConn& db = m_actor.Db();
    const std::optional<NoteOwner> owner = kOwner.One(db, m_id);
    if (!owner) return false;
    RequireChangeOf(m_actor, *owner, kAccessDelete);
    CDbTransaction transaction(db);
    kDeleteMarks.Execute(db, m_id);
    kDelete.Execute(db, m_id);
    // Records the agent who removes the note, who need not be its author.
    AddTicketHistoryNoteRemoved(db, owner->ticketId, m_actor.AgentId(), m_id);
    transaction.Commit();
    return true;
}

bool CTicketNote::MarkRead(bool read) {
    CODBCConn& db = m_actor.Db();
    const NoteOwner owner = OwnerOf(db, m_id);
    CTicket(m_actor, owner.ticketId).RequireRead(true);
    CDbTransaction transaction(db);
    const bool changed = SetReadMark(db, ReadItem::Note, m_id, m_actor.AgentId(), read);
    if (changed)
        AddTicketHistoryNoteRead(db, m_actor.AgentId(), owner.ticketId, read ? 1 : 0, m_id);
    transaction.Commit();
    return changed;
}

}  // namespace domain
