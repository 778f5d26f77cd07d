// Ticket notes: list, view, write, save and delete notes of a ticket, and
// each agent's read mark per note. Every change leaves a row in the ticket history; notes older
// than the read cut-off count as read for everybody.
#include "pages/tickets/TicketNotes.h"

#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/Attachment.h"
#include "domain/ReadMarks.h"
#include "domain/Ticket.h"
#include "domain/TicketNote.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ContactNumbers.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/messages/MessageXML.h"
#include "pages/people/ContactNotes.h"
#include "pages/tickets/TicketNotes.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// Serves one request about a ticket's notes: Run reads the ids and the action, then either
// dispatches the action, shows one note, offers an empty form, or lists contacts and notes. The
// paths share m_note: LoadNote, CreateNote, InsertNote or the list loop fills it, GetReadState
// derives the two read flags from its id and date, and GenerateNoteXML writes note and flags out.
// The note must therefore be filled before the read state is asked for, and both before the XML is
// written. Storing, changing and removing are left to the domain note object.
constexpr int kNoteTypeTicket = 1;

using ListedNote = CTicketNotes::ListedNote_t;

// Being noreturn, it lets LoadNote use the optional row straight after the call.
[[noreturn]] void InvalidNote(int noteId) {
    CORVString text;
    text.Format("Error - Invalid TicketNoteID %d\n", noteId);
    ORV_THROW(kErrInvalid, text, 1, "");
}

struct RunForm {
    std::string tickets, selected, action, type;
};

}  // namespace

std::vector<CTicketNotes::ListedNote_t> CTicketNotes::NotesOf(CODBCConn& db, int ticketId) {
    return kNotesOf.All(db, ticketId);
}

std::optional<TIMESTAMP_STRUCT> CTicketNotes::ParseCallTime(const std::string& text,
                                                            const char* field) {
    return CContactNotes::ParseNoteTime(text, field);
}

// Judges m_note.DateCreated, so the caller must have put the note's date there first.
bool CTicketNotes::IsBeforeReadCutoff() {
    return domain::IsBeforeReadCutoff(domain::ReadCutoff(Actor()), m_note.DateCreated);
}

std::string CTicketNotes::Preview(const std::string& text, size_t limit) {
    // Counted in characters, so a cut never splits one.
    if (Utf8Length(text) <= limit) return text;
    // With the list's limit of 64, a text of 65 characters becomes its first 61 and three dots, 64
    // again. The limit must be at least 3, because the subtraction is unsigned.
    return Utf8FirstCharacters(text, limit - 3) + "...";
}

int CTicketNotes::ReadTicketId() {
    return FirstFormId(kTicketForm.Read(*m_request).ticket, "TICKETID");
}

int CTicketNotes::Run(PageEntry_t& entry) {
    m_phone = 0;
    m_ticketId = ReadTicketId();
    const PageForm form = kPageForm.Read(*m_request);
    const std::optional<std::string>& selected = form.selected;
    if (selected) m_noteId = FirstFormId(*selected, "SELECTID");
    entry.title = "Ticket Note";

    // The page variant stands in for the action only when the form has no action field at all. A
    // field sent empty stays empty and leads to one of the displays below.
    std::string action = form.action.value_or("");
    if (!form.action &&
        entry.variant.As<variants::TicketNotes>() == variants::TicketNotes::UpdateRead)
        action = "updateread";
    // Makes GenerateNoteXML present the form as a call note even while m_note.IsVoipNote is still
    // false.
    if (form.type == "phone") m_phone = 1;

    static const CActionMap<CTicketNotes> kActions{
        {"insert", &CTicketNotes::InsertNote},
        {"update", &CTicketNotes::UpdateNote},
        {"updateread", &CTicketNotes::SetReadState},
        {"delete", &CTicketNotes::DeleteNotes},
    };
    if (!action.empty()) {
        if (!kActions.Dispatch(*this, action))
            ORV_THROW(kErrRequiredValue, "Unknown action", 1, "action");
    } else if (m_noteId > 0) {
        ViewNote();
    } else if (selected == "0") {
        // Reached only when the selection is exactly "0"; an absent selection falls through to the
        // list, although m_noteId is 0 in both cases.
        m_display = "New";
        entry.title = "New Ticket Note";
        CreateNote();
        GetReadState();
        GenerateNoteXML();
    } else {
        entry.title = "Ticket Notes";
        ListContacts();
        ListNotes();
    }
    return 0;
}

// Replaces the whole of m_note. The id is set by hand because Note_t::Columns does not include it,
// and SetReadState and GetReadState depend on it.
void CTicketNotes::LoadNote(int noteId) {
    std::optional<Note_t> note = kNote.One(Db(), noteId);
    if (!note) InvalidNote(noteId);
    m_note = std::move(*note);
    m_note.TicketNoteID = noteId;
}

// The agent's own notes get the delete level without an access lookup.
unsigned char CTicketNotes::LevelOnAuthor(int authorId) {
    if (authorId == SessionAgentID()) return kAccessDelete;
    return GetAccessLevel(kObjectAgent, authorId);
}

// Both flags are cleared first because ListNotes calls this for note after note, and one note's
// state would otherwise carry over to the next. A note before the cut-off is reported as read
// without looking for a mark.
void CTicketNotes::GetReadState() {
    m_beenRead = 0;
    m_useCutoffDate = 0;
    if (IsBeforeReadCutoff()) {
        m_useCutoffDate = 1;
        m_beenRead = 1;
        return;
    }
    if (domain::HasReadMark(Db(), ReadItem::Note, m_note.TicketNoteID, SessionAgentID()))
        m_beenRead = 1;
}

void CTicketNotes::SetReadState() {
    // Works in two situations. After InsertNote, m_note already has its new id and is used as it
    // is; for "updateread" it is still empty, so the note is loaded from the selected id and the
    // ticket's read right is checked.
    if (m_note.TicketNoteID == 0) {
        if (m_noteId == 0) ORV_THROW(kErrInvalid, "A TicketNoteID must be specified", 1, "");
        LoadNote(m_noteId);
        // Marks follow the rights on the ticket the note belongs to.
        domain::CTicket(Actor(), m_note.TicketID).RequireRead(true);
    }
    // Notes before the cut-off count as read whatever their mark, so a request to mark one unread
    // changes nothing.
    if (IsBeforeReadCutoff()) return;
    const bool wanted = kReadForm.Read(*m_request).beenRead != 0;

    domain::CTicketNote(Actor(), m_note.TicketNoteID).MarkRead(wanted);
}

// Overwrites only the posted parts of m_note. With forUpdate, the contact stays as loaded, and so
// does the start time of a note that is not a call; a new note gets 0 and no time there.
void CTicketNotes::ReadPostedNote(bool forUpdate) {
    const PostedNote posted = kNoteForm.Read(*m_request);
    // A text of blanks, tabs and line breaks alone is refused, but an accepted text is kept
    // untrimmed.
    if (posted.text.find_first_not_of(" \t\r\n") == std::string::npos)
        ORV_THROW(kErrRequiredValue, "Type the text of the note", 0, "NOTE");
    m_note.Note = posted.text;
    m_note.IsVoipNote = posted.voip != 0;
    std::string elapsed;
    if (m_note.IsVoipNote) {
        const PostedNote call = kCallForm.Read(*m_request);
        m_note.StartTime = ParseCallTime(call.start, "timestart");
        m_note.StopTime = ParseCallTime(call.stop, "timestop");
        elapsed = CContactNotes::ElapsedText(m_note.StartTime, m_note.StopTime);
        if (!forUpdate) {
            const int contact = kContactForm.Read(*m_request).contact;
            // Zero stands for no contact, so a posted -1 is kept as 0.
            m_note.ContactID = contact < 1 ? 0 : contact;
        }
    } else {
        if (!forUpdate) m_note.StartTime.reset();
        m_note.StopTime.reset();
        if (!forUpdate) m_note.ContactID = 0;
    }
    // The column holds 50 characters.
    m_note.ElapsedTime = Utf8FirstCharacters(elapsed, 50);
}

void CTicketNotes::InsertNote() {
    if (m_ticketId == 0) ORV_THROW(kErrInvalid, "A TicketID must be specified", 1, "");
    m_note = Note_t();
    ReadPostedNote(false);
    domain::CTicket ticket(Actor(), m_ticketId);
    m_note.TicketID = m_ticketId;
    m_note.AgentID = SessionAgentID();
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    m_note.DateCreated = now;
    // The new id must be back in m_note before SetReadState runs, since a zero id would make it
    // look for a selected note instead.
    m_note.TicketNoteID = domain::CTicketNote::Add(Actor(), ticket, m_note).Id();
    SetReadState();
    GetReadState();
}

void CTicketNotes::UpdateNote() {
    if (m_noteId == 0) ORV_THROW(kErrInvalid, "A TicketNoteID must be specified", 1, "");
    // Loading first keeps the values the form does not carry, such as the ticket and the creation
    // date.
    LoadNote(m_noteId);
    domain::CTicketNote note(Actor(), m_note.TicketNoteID);
    // The rights come before the posted values are looked at.
    note.RequireChange(kAccessChange);
    ReadPostedNote(true);
    // The row handed to Change names the editing agent in place of the loaded author.
    m_note.AgentID = SessionAgentID();
    note.Change(m_note);
}

void CTicketNotes::DeleteNotes() {
    // The whole selection is parsed before the first note is removed.
    const std::vector<int> ids =
        ParseFormIdList(kDeleteForm.Read(*m_request).selection, "selectId");
    for (int noteId : ids) domain::CTicketNote(Actor(), noteId).Remove();
}

void CTicketNotes::CreateNote() {
    if (m_ticketId == 0) ORV_THROW(kErrInvalid, "A TicketID must be specified", 1, "");
    domain::CTicket(Actor(), m_ticketId).RequireEdit(true);
    // The note is stored only once it has text ("insert"): a form opened and left leaves no
    // empty note in the ticket.
    m_note = Note_t();
    m_note.TicketID = m_ticketId;
    m_note.AgentID = SessionAgentID();
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    m_note.DateCreated = now;
}

void CTicketNotes::ViewNote() {
    m_display = kViewForm.Read(*m_request).edit != 0 ? "Edit" : "View";
    LoadNote(m_noteId);
    GetReadState();
    // The right is checked on the ticket found in the note's row, not on a posted ticket id, and
    // before any of the note is written to the page.
    domain::CTicket(Actor(), m_note.TicketID).RequireRead(true);
    m_ticketId = m_note.TicketID;
    GenerateNoteXML();

    AddAttachmentElements(PageDoc(),
                          domain::CAttachment::OfNote(Db(), m_note.TicketNoteID, kNoteTypeTicket));
}

void CTicketNotes::ListNotes() {
    // Without a ticket id, the list can still be reached through a message, whose ticket is looked
    // up. No message and a message without a ticket end in the same error.
    if (m_ticketId == 0) {
        const int message = kMessageForm.Read(*m_request).message;
        const std::optional<int32_t> ticket =
            message != 0 ? kTicketOfMessage.One(Db(), message) : std::nullopt;
        if (!ticket) ORV_THROW(kErrInvalid, "A TicketID must be specified", 1, "");
        m_ticketId = *ticket;
    }
    const int access = domain::CTicket(Actor(), m_ticketId).RequireRead(true);

    CXMLDocument& doc = PageDoc();
    CXMLChild(doc, "Ticket").Attr("ID", m_ticketId).Attr("Display", "List").Attr("Access", access);
    for (const ListedNote_t& note : NotesOf(Db(), m_ticketId)) {
        // GetReadState works on m_note, so each listed note lends it the id and date, the only two
        // values needed there.
        m_note = Note_t();
        m_note.TicketNoteID = note.id;
        m_note.DateCreated = note.created;
        GetReadState();
        CORVString date;
        GetDateTimeString(note.created, &date, true, true);
        CXMLScope element(doc, "TicketNote");
        element.Attr("IsVoip", note.isVoip ? 1 : 0)
            .Attr("TicketNoteID", note.id)
            .Attr("NumAttach", note.numAttach)
            .Attr("usecuttoffdate", m_useCutoffDate)
            .Attr("beenread", m_beenRead)
            .Attr("DateCreated", date.c_str());
        AddAgentNameAttrib("Agent", note.agentId, "Unknown");
        CXMLChild(doc, "Preview").Text(Preview(note.text, 64), true);
    }
}

void CTicketNotes::ListContacts() {
    const std::vector<ContactWithAddress> contacts = ReadTicketContacts(Db(), m_ticketId);
    CXMLDocument& doc = PageDoc();
    CXMLChild(doc, "Contacts").Attr("Count", static_cast<int>(contacts.size()));
    WriteContactNumbers(doc, Db(), contacts);
}

void CTicketNotes::GenerateNoteXML() {
    CXMLDocument& doc = PageDoc();
    CXMLChild(doc, "Ticket").Attr("ID", m_ticketId).Attr("Display", m_display);

    // A contact given in the request takes precedence over the stored one.
    const int contact = kShownContactForm.Read(*m_request).contact.value_or(m_note.ContactID);
    CORVString created;
    GetDateTimeString(m_note.DateCreated, &created, true, true);
    int access = LevelOnAuthor(m_note.AgentID);
    // The page is reached only after a rights check on the ticket, so a lower level on the author
    // is still shown as view.
    if (access < kAccessView) access = kAccessView;

    CXMLScope element(doc, "TicketNote");
    element.Attr("IsVoip", (m_note.IsVoipNote || m_phone) ? 1 : 0).Attr("ContactID", contact);
    WriteCallTimes(element, m_note.StartTime, m_note.StopTime, m_note.ElapsedTime);
    element.Attr("TicketNoteID", m_note.TicketNoteID)
        .Attr("NumAttach", m_note.numAttach)
        .Attr("usecuttoffdate", m_useCutoffDate)
        .Attr("beenread", m_beenRead)
        .Attr("Access", access);
    AddAgentNameAttrib("Agent", m_note.AgentID, "");
    element.Attr("DateCreated", created.c_str());
    CXMLChild(doc, "Body").Text(m_note.Note, true);
}
