// domain::CTicketNote: a note on a ticket over a connection and the acting agent: adding,
// changing and removing it, each with the rights it asks for and its row in the ticket history,
// and the agent's read mark on it.
#pragma once

#include <cstdint>

#include "db/rows/Rows.h"

namespace domain {

class CActor;

class CTicket;

// NoteAttachments.NoteTypeID: whose note an attachment belongs to.
enum : int32_t {
    kNoteOfTicket = 1,
    kNoteOfContact = 2,
};

class CTicketNote {
public:
    // The actor outlives the note.
    CTicketNote(CActor& actor, int noteId) : m_actor(actor), m_id(noteId) {}

    int Id() const { return m_id; }

    // Stores the note on the ticket (the row's ticket id is the ticket's; its own id is not
    // used) and tells the history; needs edit on the ticket, which must exist and be live, also
    // for an administrator. Answers the note. A call's times are stored only when both are known.
    static CTicketNote Add(CActor& actor, CTicket& ticket, TicketNotesRow row);

    // The rights a change or a removal asks for: level on the note's author unless it is the
    // agent's own, and edit on its ticket, which must be live. An unknown id fails (kErrInvalid).
    void RequireChange(unsigned char level);
    // Stores text, call and author over the stored note; needs change (RequireChange). The
    // ticket and the creation time stay, and so do the call's times unless both are known.
    void Change(const TicketNotesRow& row);
    // Removes the note with its read marks and tells the history; needs delete (RequireChange).
    // False, and nothing done, for a note that is gone already.
    bool Remove();

    // Marks the note read or unread for the agent; needs read on its ticket. A mark that
    // changes tells the ticket history. False when it was so already.
    bool MarkRead(bool read);

private:
    CActor& m_actor;
    int m_id;
};

}  // namespace domain
