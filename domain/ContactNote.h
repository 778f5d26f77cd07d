// domain::CContactNote: a note about a contact, or an agent's own note (contact 0), over a
// connection and the acting agent: storing and removing it with the rights its kind asks for,
// and its attachments going with it.
#pragma once

#include "db/rows/Rows.h"

namespace domain {

class CActor;

class CContactNote {
public:
    // noteId 0 stands for a note still to be stored. The actor outlives the note.
    CContactNote(CActor& actor, int noteId) : m_actor(actor), m_id(noteId) {}

    int Id() const { return m_id; }

    // The rights a stored note asks for: those on contacts for a contact's note, those on the
    // writing agent for another agent's own note. An unknown id fails (kErrInvalid).
    void Require(unsigned char level);
    // Stores the row (all but its id): a new note needs change on contacts when it is a
    // contact's and takes its id; a stored one needs change (Require) and is written over.
    void Save(const ContactNotesRow& row);
    // Removes the note and unlinks its attachments; an attachment nothing else links goes with
    // its file. Needs delete (Require). False, and nothing done, for a note gone already.
    bool Remove();

private:
    CActor& m_actor;
    int m_id;
};

}  // namespace domain
