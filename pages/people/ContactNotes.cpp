// Contact notes: list, view, add (an empty row at once, so attachments can be linked before the
// first save), save and delete notes. A stored note decides the rights it needs: a contact's
// note those on contacts, an agent's own note those on that agent.
#include "pages/people/ContactNotes.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/Attachment.h"
#include "domain/Contact.h"
#include "domain/ContactNote.h"
#include "foundation/AttachFns.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/people/ContactNotes.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Bound together with the note id when ViewNote reads the attachments, as the type that its query
// asks for.
constexpr int kNoteTypeContact = 2;

// "Error - Invalid ContactNoteID 12": an id that names no row.
[[noreturn]] void InvalidId(const char* column, int id) {
    // Does not return, so callers may use an optional straight after the check that leads here.
    CORVString text;
    text.Format("Error - Invalid %s %d\n", column, id);
    ORV_THROW(kErrInvalid, text, 1, "");
}

[[noreturn]] void InvalidNote(int noteId) {
    InvalidId("ContactNoteID", noteId);
}

// Needs at + 1 to be inside the text; ParseNoteTime checks the length first. The digits '4' and
// '7' give 47, and out is left alone when either character is not a digit. The casts are needed
// because isdigit is undefined for negative char values.
bool ReadTwoDigits(const std::string& text, size_t at, int& out) {
    if (!std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])))
        return false;
    out = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// Wrapped in an optional to match the note's date field, which can be unset.
std::optional<TIMESTAMP_STRUCT> Now() {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    return now;
}

// A failed save is answered with the form as posted, written by answer, before the error goes
// on; a second failure while writing it must not hide the first.
template <class Work, class Answer>
void AnswerFormOnFailure(const Work& work, const Answer& answer) {
    // The inner try block swallows only an error from answer. When it is done, the bare throw
    // passes on the exception that work raised, with its type unchanged.
    try {
        work();
    } catch (...) {
        try {
            answer();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace

// A request names either a ticket box view or a contact. The contact form is read only when no
// view was given, so with a view m_contactId keeps its initial value.
int CContactNotes::Run(PageEntry_t&) {
    const TargetForm target = kTargetForm.Read(*m_request);
    if (target.view)
        m_ticketBoxViewId = *target.view;
    else
        m_contactId = kContactForm.Read(*m_request).id;
    // A request without an agent box leaves the member as it was.
    m_agentBoxId = target.agentBox.value_or(m_agentBoxId);
    // Any other action lists.
    static const CActionMap<CContactNotes> kActions{
        {"view", &CContactNotes::ShowNote}, {"edit", &CContactNotes::EditNote},
        {"add", &CContactNotes::AddNote},   {"addphone", &CContactNotes::AddPhoneNote},
        {"update", &CContactNotes::Update}, {"insert", &CContactNotes::Insert},
        {"delete", &CContactNotes::Delete},
    };
    if (!kActions.Dispatch(*this, target.action)) List();
    return 0;
}

// The forms of a stored note and of a new one, each in the display it is shown in.
void CContactNotes::ShowNote() {
    m_display = "View";
    ViewNote();
}

void CContactNotes::EditNote() {
    m_display = "Edit";
    ViewNote();
}

void CContactNotes::AddNote() {
    m_display = "New";
    NewNote();
}

void CContactNotes::AddPhoneNote() {
    // The new note is stored without the phone mark, so this flag is what makes GenerateXML write
    // IsPhone as 1 for the form.
    m_addPhone = true;
    AddNote();
}

// Does nothing when no contact was given, as for an agent's own notes. The methods that act on a
// stored note also ask that note for the right it needs.
void CContactNotes::RequireContactAccess(unsigned char level) {
    if (m_contactId > 0) domain::CContact::Require(Actor(), level);
}

std::string CContactNotes::SelectedIds() {
    return kSelectionForm.Read(*m_request).ids;
}

// The first of the posted ids (0 when none): the pages post the one note they act on.
int CContactNotes::FirstSelectedId() {
    return FirstFormId(SelectedIds(), "selectId");
}

// Lists the contact's notes when a contact was given, otherwise those of one agent: the session's
// own, or the agent behind the given view. This is also the closing step of a successful insert,
// update or delete.
void CContactNotes::List() {
    int access = 4;
    if (m_contactId > 0) access = domain::CContact::Require(Actor(), kAccessView);
    const int32_t self = SessionAgentID();
    // A contact takes precedence, so the view counts only when there is none.
    const bool viewCase = m_ticketBoxViewId != 0 && m_contactId <= 0;
    int32_t owner = self;
    if (viewCase) {
        const std::optional<int32_t> box = kViewAgentBox.One(Db(), m_ticketBoxViewId);
        if (!box) InvalidId("TicketBoxViewID", m_ticketBoxViewId);
        owner = *box;
        // Another agent's own notes are that agent's business.
        if (owner != self) RequireAccess(kObjectAgent, owner, kAccessView);
        m_agentBoxId = owner;
    }
    const std::vector<ListRow> rows =
        m_contactId > 0 ? kOfContact.All(Db(), m_contactId) : kOfAgent.All(Db(), owner);

    CXMLDocument& doc = PageDoc();
    {
        CXMLScope contact(doc, "Contact");
        contact.Attr("ID", m_contactId).Attr("Access", access).Attr("Display", "List");
        if (viewCase) {
            contact.Attr("AgentBoxID", m_agentBoxId);
            AddAgentNameAttrib("ContactName", m_agentBoxId, "");
        }
    }
    for (const ListRow& row : rows) {
        CORVString date;
        GetDateTimeString(row.created, &date, true, true);
        CXMLScope note(doc, "ContactNote");
        note.Attrs(row).Attr("DateCreated", date.c_str());
        AddAgentNameAttrib("Agent", row.author, "");
    }
}

// Stores the empty note before the form is written, so the form already carries the id under which
// the later insert fills in the row.
void CContactNotes::NewNote() {
    RequireContactAccess(kAccessChange);
    // Starts from a blank note, whose id makes Save create a row instead of changing one.
    m_note = ContactNote();
    m_note.ContactID = m_contactId;
    m_note.AgentID = SessionAgentID();
    m_note.DateCreated = Now();
    Save();
    GenerateXML();
}

// The note is read first and its own right checked after that, but nothing is written to the
// answer until the check has passed.
void CContactNotes::ViewNote() {
    const int noteId = FirstSelectedId();
    const std::optional<ContactNote> stored = kNote.One(Db(), noteId);
    if (!stored) InvalidNote(noteId);
    m_note = *stored;
    // Sets the id the note was asked for by, since GenerateXML writes it into the form.
    m_note.ContactNoteID = noteId;
    domain::CContactNote(Actor(), noteId).Require(kAccessView);
    GenerateXML();

    CXMLDocument& doc = PageDoc();
    for (const NoteAttachment& a : kAttachments.All(Db(), noteId, kNoteTypeContact)) {
        const ScanState state = domain::ScanStateOf(a.state);
        std::string path;
        // The scan state decides which folder the path is built for, as a quarantined file lies
        // apart from the others. When no path can be built, the && stops before FileExists.
        const bool exists =
            (state == ScanState::Quarantined ? GetQuarantineFilePath(a.location.c_str(), &path)
                                             : GetNoteAttachFilePath(a.location.c_str(), &path)) &&
            FileExists(path.c_str());
        CORVString size;
        size.FormatSize(a.size);
        CXMLScope attachment(doc, "Attachment");
        attachment.Attr("ID", a.id)
            .Attr("FileExists", exists ? 1 : 0)
            .Attr("IsInfected", domain::VirusFound(state) ? 1 : 0)
            .Attr("VirusScanStateID", a.state);
        doc.AddElement("FileSize", size.c_str(), false, true);
        doc.AddElement("FileName", a.fileName, false, true);
        doc.AddElement("VirusName", a.virusName, false, true);
        // An attachment with a virus reads "Ok" even if its file is gone, as its state is told by
        // IsInfected and VirusName. Only one without a virus is reported as not found.
        doc.AddElement("State",
                       domain::VirusFound(state) || exists ? "Ok" : "File not found on server",
                       false, true);
    }
}

// Writes the form from m_note and the display set by the caller, so both must be in place first.
// ViewNote adds the attachments after it.
void CContactNotes::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    doc.SetAttribute(doc.GetCurrent(), "Access", domain::CContact::Level(Actor()));
    CXMLChild(doc, "Contact")
        .Attr("ID", m_contactId)
        .Attr("Display", m_display)
        .Attr("AgentBoxID", m_agentBoxId);

    CORVString created;
    GetDateTimeString(m_note.DateCreated, &created, true, true);

    CXMLScope note(doc, "ContactNote");
    note.Attr("ContactNoteID", m_note.ContactNoteID)
        .Attr("NumAttach", m_note.numAttach)
        .Attr("ContactAgentID", m_note.AgentID);
    AddAgentNameAttrib("Agent", m_note.AgentID, "");
    // Either source is enough: a stored phone note, or a new one opened by the "addphone" action.
    note.Attr("IsPhone", (m_note.IsVoipNote || m_addPhone) ? 1 : 0).Attr("Subject", m_note.Subject);
    WriteCallTimes(note, m_note.StartTime, m_note.StopTime, m_note.ElapsedTime);
    note.Attr("DateCreated", created.c_str());
    CXMLChild(doc, "Body").Text(m_note.Note, true);
}

void WriteCallTimes(CXMLScope& element, const std::optional<TIMESTAMP_STRUCT>& start,
                    const std::optional<TIMESTAMP_STRUCT>& stop, const std::string& elapsed) {
    // A time that is not set leaves its text empty, so the attribute is still written, without a
    // value.
    CORVString startText, stopText;
    if (start) GetFixedDateTimeString(start, &startText);
    if (stop) GetFixedDateTimeString(stop, &stopText);
    element.Attr("TimeTextArea", elapsed)
        .Attr("TimeStart", startText.c_str())
        .Attr("TimeStop", stopText.c_str());
}

// Reads a fixed layout of 22 characters: "03/07/2024 02:15:30 PM" gives 7 March 2024, 14:15:30. An
// empty text is a time that was not given and yields no value; a text that does not fit raises an
// error that names the field.
std::optional<TIMESTAMP_STRUCT> CContactNotes::ParseNoteTime(const std::string& text,
                                                             const char* field) {
    if (text.empty()) return std::nullopt;
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The length is tested first, as the digit reads index the text directly. Both reads into year
    // only prove that there are four digits; the value itself is taken further down.
    const bool shaped = text.size() >= 22 && ReadTwoDigits(text, 0, month) &&
                        ReadTwoDigits(text, 3, day) && ReadTwoDigits(text, 6, year) &&
                        ReadTwoDigits(text, 8, year) && ReadTwoDigits(text, 11, hour) &&
                        ReadTwoDigits(text, 14, minute) && ReadTwoDigits(text, 17, second);
    // Cut out only when the shape is right, because substr throws when its start lies beyond the
    // end of a short text.
    const std::string half = shaped ? text.substr(20, 2) : "";
    if (!shaped || (half != "AM" && half != "PM") || month < 1 || month > 12 || day < 1 ||
        day > 31 || hour > 12 || minute > 59 || second > 59) {
        CORVString message;
        message.Format("The time specified [%s] is invalid", text.c_str());
        ORV_THROW(kErrRequiredValue, message, 1, field);
    }
    year = std::atoi(text.substr(6, 4).c_str());
    // Turns the 12-hour clock into 24 hours: 02 PM becomes 14, 12 PM stays 12 and 12 AM becomes 0.
    if (half == "PM" && hour != 12) hour += 12;
    if (half == "AM" && hour == 12) hour = 0;
    TIMESTAMP_STRUCT out{};
    out.year = static_cast<SQLSMALLINT>(year);
    out.month = static_cast<SQLUSMALLINT>(month);
    out.day = static_cast<SQLUSMALLINT>(day);
    out.hour = static_cast<SQLUSMALLINT>(hour);
    out.minute = static_cast<SQLUSMALLINT>(minute);
    out.second = static_cast<SQLUSMALLINT>(second);
    return out;
}

// A missing start or stop, or a stop that is not at least one second after the start, counts as no
// time at all.
std::string CContactNotes::ElapsedText(const std::optional<TIMESTAMP_STRUCT>& start,
                                       const std::optional<TIMESTAMP_STRUCT>& stop) {
    if (!start || !stop) return "00:00:00";
    const long long s = SecondsBetween(&*start, &*stop);
    if (s < 1) return "00:00:00";
    std::string text;
    // 3725 seconds give 01:02:05. Hours are not wrapped at a day, so 90000 seconds give 25:00:00.
    FormatString(text, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

// Moves the posted form into m_note without storing it. It leaves ContactNoteID alone, so the
// caller has to set that before Save.
void CContactNotes::ReadNote(bool fromUpdate) {
    m_isPhone = kPhoneForm.Read(*m_request).isPhone != 0;
    m_note.IsVoipNote = m_isPhone;
    // Cleared first because an update starts from the stored note: one that is no longer a phone
    // note would otherwise keep its old call times.
    m_note.ElapsedTime.clear();
    m_note.StartTime.reset();
    m_note.StopTime.reset();
    if (m_isPhone) {
        const CallTimes times = kCallTimes.Read(*m_request);
        m_note.StartTime = ParseNoteTime(times.start, "TIMESTART");
        m_note.StopTime = ParseNoteTime(times.stop, "TIMESTOP");
        // The length is worked out from the two parsed times, not taken from the request.
        m_note.ElapsedTime = ElapsedText(m_note.StartTime, m_note.StopTime);
    }

    std::string subject, body;
    // The update form and the insert form are read by different readers, and both end in the same
    // two strings, so the checks below hold for either.
    if (fromUpdate) {
        UpdateForm given = kUpdateForm.Read(*m_request);
        subject = std::move(given.subject);
        body = std::move(given.note);
    } else {
        const XmlNoteForm posted = kXmlNoteForm.Read(*m_request);
        subject = posted.subject;
        body = posted.note;
    }
    // A note without text says nothing: the agent is asked for it instead of it being stored.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos)
        ORV_THROW(kErrRequiredValue, "Type the text of the note", 0, "NOTE");
    // Runs on the local string before the move, which leaves that string with no value to rely on.
    FitText(subject, kSubjectLimit, "subject");
    m_note.Subject = std::move(subject);
    m_note.Note = body;
    m_note.ContactID = m_contactId;
    m_note.AgentID = SessionAgentID();
    m_note.DateCreated = Now();
}

// The id in m_note chooses the row the domain object is opened for. The id is copied back
// afterwards because a new note gets its own only by being saved, and the form written next has to
// show it.
void CContactNotes::Save() {
    domain::CContactNote note(Actor(), m_note.ContactNoteID);
    note.Save(m_note);
    m_note.ContactNoteID = note.Id();
}

void CContactNotes::Insert() {
    // Read outside the guarded work, so an error in the posted list goes straight to the caller
    // without a form being written.
    const int noteId = FirstSelectedId();
    AnswerFormOnFailure(
        [&] {
            RequireContactAccess(kAccessChange);
            // An id of 1 or more names a row that exists already, such as the one NewNote stored,
            // and needs the right to change that note. With 0 there is no stored note to ask.
            if (noteId >= 1) domain::CContactNote(Actor(), noteId).Require(kAccessChange);
            ReadNote(false);
            // Set after ReadNote and before Save: the posted id fills the existing row, and 0
            // makes a new one.
            m_note.ContactNoteID = noteId;
            Save();
        },
        [&] {
            m_display = "New";
            m_note.ContactNoteID = 0;
            GenerateXML();
        });
    // Outside the guarded work, so an error while listing does not bring back the form of a note
    // that is already saved.
    List();
}

void CContactNotes::Update() {
    const int noteId = FirstSelectedId();
    AnswerFormOnFailure(
        [&] {
            // Thrown inside the guarded work, so that a missing id is also answered with the edit
            // form before the error goes on.
            if (noteId == 0) ORV_THROW(kErrInvalid, "A ContactNoteID must be specified", 1, "");
            RequireContactAccess(kAccessChange);
            const std::optional<ContactNote> stored = kNote.One(Db(), noteId);
            if (!stored) InvalidNote(noteId);
            // The stored note is the base and ReadNote lays the posted fields over it. Fields the
            // form does not carry, such as numAttach, keep their stored values.
            m_note = *stored;
            m_note.ContactNoteID = noteId;
            domain::CContactNote(Actor(), noteId).Require(kAccessChange);
            ReadNote(true);
            Save();
        },
        [&] {
            m_display = "Edit";
            GenerateXML();
        });
    List();
}

void CContactNotes::Delete() {
    // Checks the contact first when one was given; the notes are then removed one at a time, each
    // through its own domain object.
    RequireContactAccess(kAccessDelete);
    for (int noteId : ParseFormIdList(SelectedIds(), "selectId"))
        domain::CContactNote(Actor(), noteId).Remove();
    // The list that answers the request is read after the removals, so it no longer holds the
    // removed notes.
    List();
}
