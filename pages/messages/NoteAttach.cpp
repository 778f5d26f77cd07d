// The note editor's attachment frame. Ticket notes are guarded by their ticket; contact notes
// must exist; other note types are refused.
#include "pages/messages/NoteAttach.h"

#include "db/Statement.h"
#include "domain/Attachment.h"
#include "domain/AttachmentLinks.h"
#include "foundation/AttachFns.h"
#include "pages/messages/MessageXML.h"
#include "pages/messages/NoteAttach.sql.h"
#include "runtime/ISAPIData.h"

namespace {
// Ties the upload frame to one note, which is named by its id and type together; the links and the
// listing need both. ReadOwner has to run first: it lets only types 1 and 2 through, and
// CheckAccess relies on that when it treats whatever is not a ticket note as a contact note.
constexpr int kTicketNote = 1;
constexpr int kContactNote = 2;

}  // namespace

CNoteAttach::CNoteAttach(CISAPIData* request) : CUploadFrame(request, FileFolder::Note) {}

void CNoteAttach::ReadOwner() {
    const OwnerForm owner = kOwnerForm.Read(*m_request);
    m_noteId = owner.noteId;
    m_noteType = owner.noteType;
    if (m_noteType != kTicketNote && m_noteType != kContactNote) ThrowNoOwner();
}

void CNoteAttach::CheckAccess(unsigned char level) {
    if (m_noteType == kTicketNote) {
        RequireTicketLevel(TicketOf::Note, m_noteId, level);
        return;
    }
    // A note that is not found and a result of 0 are treated alike: there is no such owner.
    if (kContactNotes.One(Db(), m_noteId).value_or(0) == 0) ThrowNoOwner();
}

domain::AttachmentOwner CNoteAttach::Owner() const {
    return {.noteID = m_noteId, .noteTypeID = m_noteType};
}

void CNoteAttach::ListAttachments() {
    AddAttachmentElements(PageDoc(), domain::CAttachment::OfNote(Db(), m_noteId, m_noteType));
}
