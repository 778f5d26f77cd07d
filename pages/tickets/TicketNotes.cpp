// Ticket notes: list, view, write, save and delete notes of a ticket, and
// each agent's read mark per note. Every change leaves a row in the ticket history; notes older
// than the read cut-off count as read for everybody.
#include "pages/tickets/TicketNotes.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <list>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "pages/messages/Attachment.h"
#include "pages/people/ContactNotes.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kNoteTypeTicket = 1;

[[noreturn]] void InvalidNote(int noteId) {
    CORVString text;
    text.Format("Error - Invalid TicketNoteID %d\n", noteId);
    ORV_THROW(771, text, 1, "");
}

bool ReadParameter(CODBCQuery& q, int id, std::string& out) {
    char value[257] = {};
    SQLLEN len = 0;
    const int32_t key = id;
    q.Initialize(1, 0);
    q.BindCol(value, sizeof value, &len);
    q.BindParam(key);
    q.Execute("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=?");
    if (q.Fetch() != 0) return false;
    out = len == SQL_NULL_DATA ? "" : value;
    return true;
}

// "m/d/y" into the last second of that day; false when the text is no such date.
bool ParseCutoff(const std::string& text, TIMESTAMP_STRUCT& out) {
    int month = 0, day = 0, year = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &month, &day, &year, &tail) != 3) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999) return false;
    out = TIMESTAMP_STRUCT{};
    out.year = static_cast<SQLSMALLINT>(year);
    out.month = static_cast<SQLUSMALLINT>(month);
    out.day = static_cast<SQLUSMALLINT>(day);
    out.hour = 23;
    out.minute = 59;
    out.second = 59;
    return true;
}

auto Ordered(const TIMESTAMP_STRUCT& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction);
}

std::string NoteText(const LongText_t& text) {
    return text.m_nLen > 0 && text.m_pBuf ? std::string(text.m_pBuf) : std::string();
}

}  // namespace

CTicketNotes::CTicketNotes(CISAPIData* request) : CXMLDataClass(request) {
    m_note.m_StartTimeLen = SQL_NULL_DATA;
    m_note.m_StopTimeLen = SQL_NULL_DATA;
}

bool CTicketNotes::IsBeforeReadCutoff(CODBCQuery& query, const TIMESTAMP_STRUCT& created,
                                      SQLLEN createdLen) {
    std::string value;
    if (!ReadParameter(query, 41, value) || value != "1") return false;
    if (!ReadParameter(query, 42, value) || value.empty()) return false;
    TIMESTAMP_STRUCT cutoff{};
    if (createdLen == SQL_NULL_DATA || !ParseCutoff(value, cutoff)) return false;
    return Ordered(cutoff) > Ordered(created);
}

bool CTicketNotes::IsBeforeReadCutoff() {
    return IsBeforeReadCutoff(*m_request->m_statement, m_note.m_DateCreated,
                              m_note.m_DateCreatedLen);
}

std::string CTicketNotes::Preview(const std::string& text, size_t limit) {
    // Counted in characters, so a cut never splits one.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= limit) return text;
    return text.substr(0, starts[limit - 3]) + "...";
}

int CTicketNotes::ReadTicketId() {
    int id = 0;
    if (!m_request->GetURLInt("TICKETID", id, true) && !m_request->GetURLInt("TICKET", id, true)) {
        std::string text;
        if (m_request->GetXMLFormString("TICKETID", text, true)) {
            CORVString list(text);
            list.ResetListPos();
            list.GetNextInt(id);
        }
    }
    return id;
}

int CTicketNotes::Run(PageEntry_t& entry) {
    m_phone = 0;
    m_ticketId = ReadTicketId();
    std::string selected;
    bool haveSelected = m_request->GetXMLFormString("SELECTID", selected, true) ||
                        m_request->GetURLString("SELECTID", selected, true);
    if (haveSelected) {
        CORVString list(selected);
        list.ResetListPos();
        list.GetNextInt(m_noteId);
    }
    entry.title = "Ticket Note";

    std::string action, type;
    if (!m_request->GetXMLFormString("action", action, true)) {
        if (strcasecmp(m_request->PageName().c_str(), "updateticketnote") == 0)
            action = "updateread";
    }
    if (!m_request->GetXMLFormString("type", type, true))
        m_request->GetURLString("type", type, true);
    if (type == "phone") m_phone = 1;

    if (action == "insert") {
        InsertNote();
        GetReadState();
    } else if (action == "update") {
        UpdateNote();
    } else if (action == "updateread") {
        SetReadState();
    } else if (action == "delete") {
        DeleteNotes();
    } else if (!action.empty()) {
        ORV_THROW(1541, "Unknown action", 1, "action");
    } else if (m_noteId > 0) {
        ViewNote();
    } else if (haveSelected && selected == "0") {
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

void CTicketNotes::LoadNote(int noteId) {
    m_note = TTicketNotes();
    m_note.m_TicketNoteID = noteId;
    if (m_note.Query(*m_request->m_statement) != 0) InvalidNote(noteId);
}

unsigned char CTicketNotes::LevelOnAuthor(int authorId) {
    if (authorId == SessionAgentID()) return kAccessDelete;
    return GetAccessLevel(kObjectAgent, authorId);
}

void CTicketNotes::GetReadState() {
    m_beenRead = 0;
    m_useCutoffDate = 0;
    if (IsBeforeReadCutoff()) {
        m_useCutoffDate = 1;
        m_beenRead = 1;
        return;
    }
    CODBCQuery& q = *m_request->m_statement;
    int32_t note = m_note.m_TicketNoteID, agent = SessionAgentID(), id = 0;
    q.Initialize(1, 0);
    q.BindCol(id);
    q.BindParam(note);
    q.BindParam(agent);
    q.Execute(
        "SELECT TicketNotesReadID FROM TicketNotesRead WHERE TicketNoteID = ? AND AgentID = ?");
    if (q.Fetch() == 0) m_beenRead = 1;
}

void CTicketNotes::SetReadState() {
    CODBCQuery& q = *m_request->m_statement;
    if (m_note.m_TicketNoteID == 0) {
        if (m_noteId == 0) ORV_THROW(771, "A TicketNoteID must be specified", 1, "");
        LoadNote(m_noteId);
        // Marks follow the rights on the ticket the note belongs to.
        CTicket ticket(m_request, m_note.m_TicketID);
        ticket.RequireRead(true);
    }
    if (IsBeforeReadCutoff()) return;
    int wanted = 1;
    m_request->GetXMLFormInt("beenread", wanted, true);
    wanted = wanted != 0 ? 1 : 0;

    int32_t note = m_note.m_TicketNoteID, agent = SessionAgentID(), id = 0;
    q.Initialize(1, 0);
    q.BindCol(id);
    q.BindParam(note);
    q.BindParam(agent);
    q.Execute(
        "SELECT TicketNotesReadID FROM TicketNotesRead WHERE TicketNoteID = ? AND AgentID = ?");
    const bool marked = q.Fetch() == 0;
    if ((wanted == 1) == marked) return;
    q.Initialize(1, 0);
    q.BindParam(note);
    q.BindParam(agent);
    q.Execute(wanted ? "INSERT INTO TicketNotesRead (TicketNoteID, AgentID) VALUES (?, ?)"
                     : "DELETE FROM TicketNotesRead WHERE TicketNoteID = ? AND AgentID = ?");

    int32_t ticket = 0;
    q.Initialize(1, 0);
    q.BindCol(ticket);
    q.BindParam(note);
    q.Execute("SELECT TicketID FROM TicketNotes WHERE (TicketNoteID = ?)");
    if (q.Fetch() == 0) AddTicketHistoryNoteRead(q, agent, ticket, wanted, note);
}

void CTicketNotes::ReadPostedNote(bool forUpdate) {
    std::string text;
    m_request->GetXMLFormString("NOTE", text, false);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        ORV_THROW(1541, "Type the text of the note", 0, "NOTE");
    int voip = 0;
    m_request->GetXMLFormInt("IsVoipNote", voip, false);
    m_note.m_Note.Set(text);
    m_note.m_IsVoipNote = voip != 0 ? 1 : 0;
    std::string elapsed;
    if (m_note.m_IsVoipNote) {
        std::string start, stop;
        m_request->GetXMLFormString("timestart", start, true);
        m_request->GetXMLFormString("timestop", stop, true);
        CContactNotes::ParseNoteTime(start, "timestart", m_note.m_StartTime, m_note.m_StartTimeLen);
        CContactNotes::ParseNoteTime(stop, "timestop", m_note.m_StopTime, m_note.m_StopTimeLen);
        elapsed = CContactNotes::ElapsedText(m_note.m_StartTime, m_note.m_StartTimeLen,
                                             m_note.m_StopTime, m_note.m_StopTimeLen);
        if (!forUpdate) {
            int contact = 0;
            if (!m_request->GetXMLFormInt("ContactID", contact, true))
                m_request->GetURLInt("ContactID", contact, true);
            m_note.m_ContactID = contact < 1 ? 0 : contact;
        }
    } else {
        if (!forUpdate) m_note.m_StartTimeLen = SQL_NULL_DATA;
        m_note.m_StopTimeLen = SQL_NULL_DATA;
        if (!forUpdate) m_note.m_ContactID = 0;
    }
    std::snprintf(m_note.m_ElapsedTime, sizeof m_note.m_ElapsedTime, "%s", elapsed.c_str());
}

void CTicketNotes::InsertNote() {
    if (m_ticketId == 0) ORV_THROW(771, "A TicketID must be specified", 1, "");
    m_note = TTicketNotes();
    ReadPostedNote(false);
    CTicket ticket(m_request, m_ticketId);
    ticket.RequireEdit(true);

    CODBCQuery& q = *m_request->m_statement;
    m_note.m_TicketID = m_ticketId;
    m_note.m_AgentID = SessionAgentID();
    GetTimeStamp(&m_note.m_DateCreated);
    m_note.m_DateCreatedLen = sizeof m_note.m_DateCreated;
    m_note.m_TicketNoteID = m_note.Insert(q);
    AddTicketHistoryNoteAdded(q, m_ticketId, m_note.m_AgentID, m_note.m_TicketNoteID);
    SetReadState();
}

void CTicketNotes::UpdateNote() {
    if (m_noteId == 0) ORV_THROW(771, "A TicketNoteID must be specified", 1, "");
    LoadNote(m_noteId);
    if (m_note.m_AgentID != SessionAgentID())
        RequireAccess(kObjectAgent, m_note.m_AgentID, kAccessChange);
    // Changing a note changes its ticket.
    CTicket ticket(m_request, m_note.m_TicketID);
    ticket.RequireEdit(true);
    ReadPostedNote(true);
    m_note.m_AgentID = SessionAgentID();
    if (m_note.Update(*m_request->m_statement) != 1) InvalidNote(m_noteId);
}

void CTicketNotes::DeleteNotes() {
    std::string ids;
    m_request->GetXMLFormString("selectId", ids, false);
    CORVString list(ids);
    list.ResetListPos();
    CODBCQuery& q = *m_request->m_statement;
    int noteId = 0;
    while (list.GetNextInt(noteId)) {
        TTicketNotes note;
        note.m_TicketNoteID = noteId;
        if (note.Query(q) != 0) continue;  // gone already
        if (note.m_AgentID != SessionAgentID())
            RequireAccess(kObjectAgent, note.m_AgentID, kAccessDelete);
        CTicket ticket(m_request, note.m_TicketID);
        ticket.RequireEdit(true);
        const int32_t id = noteId;
        q.Initialize(1, 0);
        q.BindParam(id);
        q.Execute("DELETE FROM TicketNotesRead WHERE TicketNoteID = ?");
        note.Delete(q);
        AddTicketHistoryNoteRemoved(q, note.m_TicketID, SessionAgentID(), noteId);
    }
}

void CTicketNotes::CreateNote() {
    if (m_ticketId == 0) ORV_THROW(771, "A TicketID must be specified", 1, "");
    CTicket ticket(m_request, m_ticketId);
    ticket.RequireEdit(true);
    // The note is stored only once it has text ("insert"): a form opened and left leaves no
    // empty note in the ticket.
    m_note = TTicketNotes();
    m_note.m_TicketID = m_ticketId;
    m_note.m_AgentID = SessionAgentID();
    GetTimeStamp(&m_note.m_DateCreated);
    m_note.m_DateCreatedLen = sizeof m_note.m_DateCreated;
    m_note.m_StartTimeLen = SQL_NULL_DATA;
    m_note.m_StopTimeLen = SQL_NULL_DATA;
}

void CTicketNotes::ViewNote() {
    int edit = 0;
    m_request->GetURLInt("EDIT", edit, true);
    m_display = edit != 0 ? "Edit" : "View";
    LoadNote(m_noteId);
    GetReadState();
    CTicket ticket(m_request, m_note.m_TicketID);
    ticket.RequireRead(true);
    m_ticketId = m_note.m_TicketID;
    GenerateNoteXML();

    CAttachment reader(m_request);
    std::list<CAttachment> attachments;
    reader.ListNoteAttachments(m_note.m_TicketNoteID, kNoteTypeTicket, attachments);
    for (CAttachment& a : attachments) a.GenerateXML();
}

void CTicketNotes::ListNotes() {
    CODBCQuery& q = *m_request->m_statement;
    if (m_ticketId == 0) {
        int message = 0;
        if (!m_request->GetURLInt("OMSG", message, true))
            m_request->GetXMLFormInt("OMSG", message, true);
        int32_t id = message, ticket = 0;
        bool found = false;
        if (message != 0) {
            q.Initialize(1, 0);
            q.BindCol(ticket);
            q.BindParam(id);
            q.Execute("SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID = ?");
            found = q.Fetch() == 0;
        }
        if (!found) ORV_THROW(771, "A TicketID must be specified", 1, "");
        m_ticketId = ticket;
    }
    CTicket ticket(m_request, m_ticketId);
    const int access = ticket.RequireRead(true);

    std::vector<TTicketNotes> notes;
    {
        TTicketNotes row;
        SQLLEN idLen = 0, countLen = 0, agentLen = 0, voipLen = 0;
        const int32_t id = m_ticketId;
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindCol(row.m_TicketNoteID, &idLen);
        q.BindCol(row.m_NumAttach, &countLen);
        q.BindCol(row.m_DateCreated, &row.m_DateCreatedLen);
        q.BindCol(row.m_AgentID, &agentLen);
        q.BindColBit(row.m_IsVoipNote, &voipLen);
        q.Execute(
            "SELECT TicketNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE "
            "NoteID=TicketNoteID AND NoteTypeID=1), DateCreated, AgentID, IsVoipNote, Note FROM "
            "TicketNotes WHERE TicketID = ? ORDER BY DateCreated DESC");
        while (q.Fetch() == 0) {
            q.GetData(SQL_C_CHAR, &row.m_Note.m_pBuf, &row.m_Note.m_nAlloc, &row.m_Note.m_nLen);
            notes.push_back(row);
        }
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Ticket", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", m_ticketId);
    doc.SetAttribute(doc.GetChild(), "Display", "List");
    doc.SetAttribute(doc.GetChild(), "Access", access);
    for (TTicketNotes& note : notes) {
        m_note = note;
        GetReadState();
        CORVString date;
        GetDateTimeString(&note.m_DateCreated, note.m_DateCreatedLen, &date, true, true);
        doc.AddElement("TicketNote", nullptr, false, true);
        doc.EnterElement();
        const int el = doc.GetCurrent();
        doc.SetAttribute(el, "IsVoip", note.m_IsVoipNote ? 1 : 0);
        doc.SetAttribute(el, "TicketNoteID", note.m_TicketNoteID);
        doc.SetAttribute(el, "NumAttach", note.m_NumAttach);
        doc.SetAttribute(el, "usecuttoffdate", m_useCutoffDate);
        doc.SetAttribute(el, "beenread", m_beenRead);
        doc.SetAttribute(el, "DateCreated", date.c_str());
        AddAgentNameAttrib("Agent", note.m_AgentID, "Unknown");
        doc.AddElement("Preview", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), Preview(NoteText(note.m_Note), 64), true);
        doc.LeaveElement();
    }
}

void CTicketNotes::ListContacts() {
    CODBCQuery& q = *m_request->m_statement;
    struct Contact {
        int32_t id = 0;
        std::string name;
    };
    std::vector<Contact> contacts;
    {
        int32_t id = 0;
        char name[256] = {}, address[256] = {};
        SQLLEN nameLen = 0, addressLen = 0;
        const int32_t ticket = m_ticketId;
        q.Initialize(1, 0);
        q.BindParam(ticket);
        q.BindCol(id);
        q.BindCol(name, sizeof name, &nameLen);
        q.BindCol(address, sizeof address, &addressLen);
        q.Execute(
            "SELECT DISTINCT TicketContacts.ContactID, Contacts.Name, DataValue FROM "
            "TicketContacts INNER JOIN Contacts ON TicketContacts.ContactID = Contacts.ContactID "
            "INNER JOIN PersonalData ON Contacts.DefaultEmailAddressID = "
            "PersonalData.PersonalDataID WHERE TicketContacts.TicketID = ? AND "
            "Contacts.IsDeleted=0 ORDER BY 1,2 ");
        while (q.Fetch() == 0) {
            const std::string n = nameLen == SQL_NULL_DATA ? "" : name;
            contacts.push_back({id, n.empty() && addressLen != SQL_NULL_DATA ? address : n});
        }
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contacts", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Count", static_cast<int>(contacts.size()));
    for (const Contact& c : contacts) {
        doc.AddElement("Contact", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", c.id);
        doc.SetAttribute(doc.GetChild(), "Name", c.name);
    }
    for (const Contact& c : contacts) {
        int32_t contact = 0, dataId = 0;
        char typeName[256] = {}, value[256] = {};
        SQLLEN typeLen = 0, valueLen = 0;
        const int32_t id = c.id;
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindCol(contact);
        q.BindCol(typeName, sizeof typeName, &typeLen);
        q.BindCol(value, sizeof value, &valueLen);
        q.BindCol(dataId);
        q.Execute(
            "SELECT pd.contactid,pdt.typename,pd.datavalue,pd.personaldataid FROM "
            "personaldatatypes pdt INNER JOIN personaldata pd ON "
            "pdt.personaldatatypeid=pd.personaldatatypeid WHERE pd.personaldatatypeid in "
            "(2,3,4) AND pd.contactid=? ");
        while (q.Fetch() == 0) {
            doc.AddElement("Number", nullptr, false, true);
            const int el = doc.GetChild();
            doc.SetAttribute(el, "CID", contact);
            doc.SetAttribute(el, "NumberType", typeLen == SQL_NULL_DATA ? "" : typeName);
            doc.SetAttribute(el, "Number", valueLen == SQL_NULL_DATA ? "" : value);
            doc.SetAttribute(el, "PDID", dataId);
        }
    }
}

void CTicketNotes::GenerateNoteXML() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Ticket", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", m_ticketId);
    doc.SetAttribute(doc.GetChild(), "Display", m_display);

    int contact = m_note.m_ContactID;
    m_request->GetURLInt("ContactID", contact, true);
    CORVString start, stop, created;
    if (m_note.m_StartTimeLen != SQL_NULL_DATA)
        GetFixedDateTimeString(&m_note.m_StartTime, m_note.m_StartTimeLen, &start);
    if (m_note.m_StopTimeLen != SQL_NULL_DATA)
        GetFixedDateTimeString(&m_note.m_StopTime, m_note.m_StopTimeLen, &stop);
    GetDateTimeString(&m_note.m_DateCreated, m_note.m_DateCreatedLen, &created, true, true);
    int access = LevelOnAuthor(m_note.m_AgentID);
    if (access < kAccessView) access = kAccessView;

    doc.AddElement("TicketNote", nullptr, false, true);
    doc.EnterElement();
    const int el = doc.GetCurrent();
    doc.SetAttribute(el, "IsVoip", (m_note.m_IsVoipNote || m_phone) ? 1 : 0);
    doc.SetAttribute(el, "ContactID", contact);
    doc.SetAttribute(el, "TimeTextArea", m_note.m_ElapsedTime);
    doc.SetAttribute(el, "TimeStart", start.c_str());
    doc.SetAttribute(el, "TimeStop", stop.c_str());
    doc.SetAttribute(el, "TicketNoteID", m_note.m_TicketNoteID);
    doc.SetAttribute(el, "NumAttach", m_note.m_NumAttach);
    doc.SetAttribute(el, "usecuttoffdate", m_useCutoffDate);
    doc.SetAttribute(el, "beenread", m_beenRead);
    doc.SetAttribute(el, "Access", access);
    AddAgentNameAttrib("Agent", m_note.m_AgentID, "");
    doc.SetAttribute(el, "DateCreated", created.c_str());
    doc.AddElement("Body", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), NoteText(m_note.m_Note), true);
    doc.LeaveElement();
}
