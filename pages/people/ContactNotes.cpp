// Contact notes: list, view, add (an empty row at once, so attachments can be linked before the
// first save), save and delete notes. A stored note decides the rights it needs: a contact's
// note those on contacts, an agent's own note those on that agent.
#include "pages/people/ContactNotes.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/AttachFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/AttachmentLinks.h"

namespace {

constexpr int kNoteTypeContact = 2;
constexpr int kStateQuarantined = 4;

[[noreturn]] void InvalidNote(int noteId) {
    CORVString text;
    text.Format("Error - Invalid ContactNoteID %d\n", noteId);
    ORV_THROW(771, text, 1, "");
}

// The first `limit` bytes of text, never ending inside a UTF-8 character.
std::string Cut(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

bool ReadTwoDigits(const std::string& text, size_t at, int& out) {
    if (!std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])))
        return false;
    out = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// One attachment of a note, as the attachment lists show it.
struct NoteAttachment {
    int32_t id = 0, size = 0, state = 0;
    char location[256] = {}, fileName[256] = {}, virusName[126] = {};
};

std::vector<NoteAttachment> ListNoteAttachments(CODBCQuery& query, int noteId) {
    std::vector<NoteAttachment> list;
    NoteAttachment row;
    SQLLEN lens[6] = {};
    const int32_t note = noteId, type = kNoteTypeContact;
    query.Initialize(1, 0);
    query.BindParam(note);
    query.BindParam(type);
    query.BindCol(row.id, &lens[0]);
    query.BindCol(row.location, sizeof row.location, &lens[1]);
    query.BindCol(row.fileName, sizeof row.fileName, &lens[2]);
    query.BindCol(row.size, &lens[3]);
    query.BindCol(row.state, &lens[4]);
    query.BindCol(row.virusName, sizeof row.virusName, &lens[5]);
    query.Execute(
        "SELECT A.AttachmentID,AttachmentLocation,FileName,FileSize,VirusScanStateID,VirusName "
        "FROM Attachments as A INNER JOIN NoteAttachments as N on A.AttachmentID = "
        "N.AttachmentID WHERE NoteID=? AND NoteTypeID=? ORDER BY FileName");
    while (query.Fetch() == 0) {
        list.push_back(row);
        row = NoteAttachment();
    }
    return list;
}

bool IsInfectedState(int state) {
    return state == 3 || state == 4 || state == 6;
}

}  // namespace

CContactNotes::CContactNotes(CISAPIData* request) : CXMLDataClass(request) {
    m_note.m_DateCreatedLen = SQL_NULL_DATA;
    m_note.m_StartTimeLen = SQL_NULL_DATA;
    m_note.m_StopTimeLen = SQL_NULL_DATA;
}

int CContactNotes::Run(PageEntry_t&) {
    if (!m_request->GetURLInt("TICKETBOXVIEW", m_ticketBoxViewId, true)) {
        if (!m_request->GetURLInt("CONTACTID", m_contactId, true) &&
            !m_request->GetXMLFormInt("CONTACTID", m_contactId, true))
            m_request->GetFormInt("CONTACTID", m_contactId, false);
    }
    m_request->GetFormInt("AGENTBOXID", m_agentBoxId, true);
    std::string action;
    if (!m_request->GetFormString("action", action, true) &&
        !m_request->GetXMLFormString("action", action, true))
        m_request->GetURLString("action", action, true);
    m_addPhone = false;

    if (action == "view" || action == "edit") {
        m_display = action == "view" ? "View" : "Edit";
        ViewNote();
    } else if (action == "add" || action == "addphone") {
        m_display = "New";
        m_addPhone = action == "addphone";
        NewNote();
    } else if (action == "update") {
        Update();
    } else if (action == "insert") {
        Insert();
    } else if (action == "delete") {
        Delete();
    } else {
        List();
    }
    return 0;
}

void CContactNotes::RequireContactAccess(unsigned char level) {
    if (m_contactId > 0) RequireAccess(kObjectContacts, 0, level);
}

void CContactNotes::RequireNoteAccess(const TContactNotes& note, unsigned char level) {
    if (note.m_ContactID > 0)
        RequireAccess(kObjectContacts, 0, level);
    else if (note.m_AgentID != SessionAgentID())
        RequireAccess(kObjectAgent, note.m_AgentID, level);
}

std::string CContactNotes::SelectedIds() {
    std::string ids;
    if (!m_request->GetURLString("selectId", ids, true) &&
        !m_request->GetXMLFormString("selectId", ids, true))
        m_request->GetFormString("selectId", ids, true);
    return ids;
}

int CContactNotes::FirstSelectedId(bool& present) {
    CORVString ids(SelectedIds());
    ids.ResetListPos();
    int id = 0;
    present = ids.GetNextInt(id);
    return present ? id : 0;
}

void CContactNotes::List() {
    int access = 4;
    if (m_contactId > 0) access = RequireAccess(kObjectContacts, 0, kAccessView);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t self = SessionAgentID();
    const bool viewCase = m_ticketBoxViewId != 0 && m_contactId <= 0;
    int32_t owner = self;
    if (viewCase) {
        const int32_t view = m_ticketBoxViewId;
        query.Initialize(1, 0);
        query.BindParam(view);
        query.BindCol(owner);
        query.Execute("SELECT AgentBoxID FROM TicketBoxViews WHERE TicketBoxViewID = ? ");
        if (query.Fetch() != 0) {
            CORVString text;
            text.Format("Error - Invalid TicketBoxViewID %d\n", m_ticketBoxViewId);
            ORV_THROW(771, text, 1, "");
        }
        // Another agent's own notes are that agent's business.
        if (owner != self) RequireAccess(kObjectAgent, owner, kAccessView);
        m_agentBoxId = owner;
    }

    int32_t id = 0, attachments = 0, author = 0;
    TIMESTAMP_STRUCT created{};
    SQLLEN createdLen = 0;
    unsigned char phone = 0;
    char subject[51] = {};
    SQLLEN subjectLen = 0;
    const int32_t contact = m_contactId;
    query.Initialize(1, 0);
    query.BindCol(id);
    query.BindCol(attachments);
    query.BindCol(created, &createdLen);
    query.BindCol(author);
    query.BindColBit(phone);
    query.BindCol(subject, sizeof subject, &subjectLen);
    if (m_contactId > 0) {
        query.BindParam(contact);
        query.Execute(
            "SELECT ContactNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE "
            "NoteID=ContactNoteID AND NoteTypeID=2),DateCreated, AgentID, IsVoipNote, Subject FROM "
            "ContactNotes WHERE ContactID = ? ORDER BY DateCreated");
    } else {
        // Notes without a contact: those of the view's agent box, or the agent's own.
        query.BindParam(owner);
        query.Execute(
            "SELECT ContactNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE "
            "NoteID=ContactNoteID AND NoteTypeID=2), DateCreated, AgentID, IsVoipNote, Subject "
            "FROM ContactNotes WHERE ContactID = 0 AND AgentID = ? ORDER BY DateCreated");
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contact", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "ID", m_contactId);
    doc.SetAttribute(doc.GetCurrent(), "Access", access);
    doc.SetAttribute(doc.GetCurrent(), "Display", "List");
    if (viewCase) {
        doc.SetAttribute(doc.GetCurrent(), "AgentBoxID", m_agentBoxId);
        AddAgentNameAttrib("ContactName", m_agentBoxId, "");
    }
    doc.LeaveElement();
    while (query.Fetch() == 0) {
        CORVString date;
        GetDateTimeString(&created, createdLen, &date, true, true);
        doc.AddElement("ContactNote", nullptr, false, true);
        doc.EnterElement();
        const int el = doc.GetCurrent();
        doc.SetAttribute(el, "ContactNoteID", id);
        doc.SetAttribute(el, "NumAttach", attachments);
        doc.SetAttribute(el, "IsPhone", phone ? 1 : 0);
        doc.SetAttribute(el, "Subject", subjectLen == SQL_NULL_DATA ? "" : subject);
        doc.SetAttribute(el, "ContactAgentID", author);
        doc.SetAttribute(el, "DateCreated", date.c_str());
        AddAgentNameAttrib("Agent", author, "");
        doc.LeaveElement();
    }
}

void CContactNotes::NewNote() {
    RequireContactAccess(kAccessChange);
    m_note = TContactNotes();
    m_note.m_ContactID = m_contactId;
    m_note.m_AgentID = SessionAgentID();
    GetTimeStamp(&m_note.m_DateCreated);
    m_note.m_DateCreatedLen = sizeof m_note.m_DateCreated;
    m_note.m_StartTimeLen = SQL_NULL_DATA;
    m_note.m_StopTimeLen = SQL_NULL_DATA;
    m_note.Insert(*m_request->m_statement);
    GenerateXML();
}

void CContactNotes::ViewNote() {
    bool present = false;
    const int noteId = FirstSelectedId(present);
    CODBCQuery& query = *m_request->m_statement;
    m_note.m_ContactNoteID = noteId;
    if (m_note.Query(query) != 0) InvalidNote(noteId);
    RequireNoteAccess(m_note, kAccessView);
    GenerateXML();

    CXMLDocument& doc = PageDoc();
    for (const NoteAttachment& a : ListNoteAttachments(query, noteId)) {
        std::string path;
        const bool exists =
            (a.state == kStateQuarantined ? GetQuarantineFilePath(a.location, &path)
                                          : GetNoteAttachFilePath(a.location, &path)) &&
            FileExists(path.c_str());
        CORVString size;
        size.FormatSize(a.size);
        doc.AddElement("Attachment", nullptr, false, true);
        doc.EnterElement();
        const int el = doc.GetCurrent();
        doc.SetAttribute(el, "ID", a.id);
        doc.SetAttribute(el, "FileExists", exists ? 1 : 0);
        doc.SetAttribute(el, "IsInfected", IsInfectedState(a.state) ? 1 : 0);
        doc.SetAttribute(el, "VirusScanStateID", a.state);
        doc.AddElement("FileSize", size.c_str(), false, true);
        doc.AddElement("FileName", a.fileName, false, true);
        doc.AddElement("VirusName", a.virusName, false, true);
        doc.AddElement("State",
                       IsInfectedState(a.state) || exists ? "Ok" : "File not found on server",
                       false, true);
        doc.LeaveElement();
    }
}

void CContactNotes::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    doc.SetAttribute(doc.GetCurrent(), "Access", GetAccessLevel(kObjectContacts, 0));
    doc.AddElement("Contact", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", m_contactId);
    doc.SetAttribute(doc.GetChild(), "Display", m_display);
    doc.SetAttribute(doc.GetChild(), "AgentBoxID", m_agentBoxId);

    CORVString start, stop, created;
    if (m_note.m_StartTimeLen != SQL_NULL_DATA)
        GetFixedDateTimeString(&m_note.m_StartTime, m_note.m_StartTimeLen, &start);
    if (m_note.m_StopTimeLen != SQL_NULL_DATA)
        GetFixedDateTimeString(&m_note.m_StopTime, m_note.m_StopTimeLen, &stop);
    GetDateTimeString(&m_note.m_DateCreated, m_note.m_DateCreatedLen, &created, true, true);

    doc.AddElement("ContactNote", nullptr, false, true);
    doc.EnterElement();
    const int el = doc.GetCurrent();
    doc.SetAttribute(el, "ContactNoteID", m_note.m_ContactNoteID);
    doc.SetAttribute(el, "NumAttach", m_note.m_NumAttach);
    doc.SetAttribute(el, "ContactAgentID", m_note.m_AgentID);
    AddAgentNameAttrib("Agent", m_note.m_AgentID, "");
    doc.SetAttribute(el, "IsPhone", (m_note.m_IsVoipNote || m_addPhone) ? 1 : 0);
    doc.SetAttribute(el, "Subject", m_note.m_Subject);
    doc.SetAttribute(el, "TimeTextArea", m_note.m_ElapsedTime);
    doc.SetAttribute(el, "TimeStart", start.c_str());
    doc.SetAttribute(el, "TimeStop", stop.c_str());
    doc.SetAttribute(el, "DateCreated", created.c_str());
    doc.AddElement("Body", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), m_note.m_Note.c_str(), true);
    doc.LeaveElement();
}

void CContactNotes::ParseNoteTime(const std::string& text, const char* field, TIMESTAMP_STRUCT& out,
                                  SQLLEN& indicator) {
    out = TIMESTAMP_STRUCT{};
    if (text.empty()) {
        indicator = SQL_NULL_DATA;
        return;
    }
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    const bool shaped = text.size() >= 22 && ReadTwoDigits(text, 0, month) &&
                        ReadTwoDigits(text, 3, day) && ReadTwoDigits(text, 6, year) &&
                        ReadTwoDigits(text, 8, year) && ReadTwoDigits(text, 11, hour) &&
                        ReadTwoDigits(text, 14, minute) && ReadTwoDigits(text, 17, second);
    const std::string half = shaped ? text.substr(20, 2) : "";
    if (!shaped || (half != "AM" && half != "PM") || month < 1 || month > 12 || day < 1 ||
        day > 31 || hour > 12 || minute > 59 || second > 59) {
        CORVString message;
        message.Format("The time specified [%s] is invalid", text.c_str());
        ORV_THROW(1541, message, 1, field);
    }
    year = std::atoi(text.substr(6, 4).c_str());
    if (half == "PM" && hour != 12) hour += 12;
    if (half == "AM" && hour == 12) hour = 0;
    out.year = static_cast<SQLSMALLINT>(year);
    out.month = static_cast<SQLUSMALLINT>(month);
    out.day = static_cast<SQLUSMALLINT>(day);
    out.hour = static_cast<SQLUSMALLINT>(hour);
    out.minute = static_cast<SQLUSMALLINT>(minute);
    out.second = static_cast<SQLUSMALLINT>(second);
    indicator = sizeof out;
}

std::string CContactNotes::ElapsedText(const TIMESTAMP_STRUCT& start, SQLLEN startLen,
                                       const TIMESTAMP_STRUCT& stop, SQLLEN stopLen) {
    if (startLen == SQL_NULL_DATA || stopLen == SQL_NULL_DATA) return "00:00:00";
    const long long s = SecondsBetween(&start, &stop);
    if (s < 1) return "00:00:00";
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

void CContactNotes::ReadNote(bool fromUpdate) {
    int isPhone = 0;
    if (!m_request->GetURLInt("IsPhone", isPhone, true) &&
        !m_request->GetFormInt("IsPhone", isPhone, true))
        m_request->GetXMLFormInt("IsPhone", isPhone, false);
    m_isPhone = isPhone != 0;
    m_note.m_IsVoipNote = m_isPhone ? 1 : 0;
    std::string elapsed;
    if (m_isPhone) {
        std::string start, stop;
        m_request->GetXMLFormString("TIMESTART", start, true);
        m_request->GetXMLFormString("TIMESTOP", stop, true);
        ParseNoteTime(start, "TIMESTART", m_note.m_StartTime, m_note.m_StartTimeLen);
        ParseNoteTime(stop, "TIMESTOP", m_note.m_StopTime, m_note.m_StopTimeLen);
        elapsed = ElapsedText(m_note.m_StartTime, m_note.m_StartTimeLen, m_note.m_StopTime,
                              m_note.m_StopTimeLen);
    } else {
        m_note.m_StartTimeLen = SQL_NULL_DATA;
        m_note.m_StopTimeLen = SQL_NULL_DATA;
    }
    std::snprintf(m_note.m_ElapsedTime, sizeof m_note.m_ElapsedTime, "%s", elapsed.c_str());

    std::string subject, body;
    if (fromUpdate) {
        if (!m_request->GetURLString("subject", subject, true) &&
            !m_request->GetXMLFormString("subject", subject, true))
            m_request->GetFormString("subject", subject, false);
        if (!m_request->GetURLString("NOTE", body, true))
            m_request->GetFormString("NOTE", body, false);
    } else {
        m_request->GetXMLFormString("subject", subject, false);
        m_request->GetXMLFormString("NOTE", body, false);
    }
    // A note without text says nothing: the agent is asked for it instead of it being stored.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos)
        ORV_THROW(1541, "Type the text of the note", 0, "NOTE");
    subject = Cut(subject, sizeof m_note.m_Subject - 1);
    std::memcpy(m_note.m_Subject, subject.c_str(), subject.size() + 1);
    m_note.m_Note.Set(body);
    m_note.m_ContactID = m_contactId;
    m_note.m_AgentID = SessionAgentID();
    GetTimeStamp(&m_note.m_DateCreated);
    m_note.m_DateCreatedLen = sizeof m_note.m_DateCreated;
}

void CContactNotes::Save(bool fromUpdate) {
    CODBCQuery& query = *m_request->m_statement;
    if (!fromUpdate && m_note.m_ContactNoteID < 1) {
        m_note.Insert(query);
        return;
    }
    if (m_note.Update(query) != 1) InvalidNote(m_note.m_ContactNoteID);
    // The record's update leaves these two alone; a save stamps its time and its duration.
    const int32_t id = m_note.m_ContactNoteID;
    query.Initialize(1, 0);
    query.BindParam(m_note.m_DateCreated, &m_note.m_DateCreatedLen);
    query.BindParam(m_note.m_ElapsedTime);
    query.BindParam(id);
    query.Execute("UPDATE ContactNotes SET DateCreated=?,ElapsedTime=? WHERE ContactNoteID=?");
}

void CContactNotes::Insert() {
    bool present = false;
    const int noteId = FirstSelectedId(present);
    try {
        RequireContactAccess(kAccessChange);
        if (noteId >= 1) {
            TContactNotes stored;
            stored.m_ContactNoteID = noteId;
            if (stored.Query(*m_request->m_statement) != 0) InvalidNote(noteId);
            RequireNoteAccess(stored, kAccessChange);
        }
        ReadNote(false);
        m_note.m_ContactNoteID = noteId;
        Save(false);
    } catch (...) {
        m_display = "New";
        m_note.m_ContactNoteID = 0;
        try {
            GenerateXML();
        } catch (...) {
        }
        throw;
    }
    List();
}

void CContactNotes::Update() {
    bool present = false;
    const int noteId = FirstSelectedId(present);
    try {
        if (noteId == 0) ORV_THROW(771, "A ContactNoteID must be specified", 1, "");
        RequireContactAccess(kAccessChange);
        m_note.m_ContactNoteID = noteId;
        if (m_note.Query(*m_request->m_statement) != 0) InvalidNote(noteId);
        RequireNoteAccess(m_note, kAccessChange);
        ReadNote(true);
        Save(true);
    } catch (...) {
        m_display = "Edit";
        try {
            GenerateXML();
        } catch (...) {
        }
        throw;
    }
    List();
}

void CContactNotes::Delete() {
    RequireContactAccess(kAccessDelete);
    CORVString ids(SelectedIds());
    ids.ResetListPos();
    CODBCQuery& query = *m_request->m_statement;
    int noteId = 0;
    while (ids.GetNextInt(noteId)) {
        TContactNotes note;
        note.m_ContactNoteID = noteId;
        if (note.Query(query) != 0) continue;  // gone already
        RequireNoteAccess(note, kAccessDelete);
        DeleteAttachments(noteId);
        note.Delete(query);
    }
    List();
}

void CContactNotes::DeleteAttachments(int noteId) {
    CODBCQuery& query = *m_request->m_statement;
    const std::vector<NoteAttachment> attachments = ListNoteAttachments(query, noteId);
    const int32_t note = noteId, type = kNoteTypeContact;
    query.Initialize(1, 0);
    query.BindParam(note);
    query.BindParam(type);
    query.Execute("DELETE FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=?");
    for (const NoteAttachment& a : attachments) {
        if (GetAttachmentRefCount(query, a.id) != 0) continue;
        const int32_t id = a.id;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute("DELETE FROM Attachments WHERE AttachmentID=?");
        std::string path;
        const bool inFolder = a.state == kStateQuarantined
                                  ? GetQuarantineFilePath(a.location, &path)
                                  : GetNoteAttachFilePath(a.location, &path);
        if (inFolder) unlink(path.c_str());  // a file that cannot go is no failure
    }
}
