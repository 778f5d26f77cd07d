// CNewTicket: opening, completing and contact choice of hand-made tickets. The page object is
// the new ticket itself; the row it inserts on opening stays unsaved until the form is posted.
#include "pages/tickets/NewTicket.h"

#include <cstdio>
#include <cstring>

#include "db/ODBCQuery.h"
#include "db/records/TicketBoxViews.h"
#include "db/records/TicketNotes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "pages/framework/AccessCache.h"
#include "pages/people/ContactNotes.h"
#include "pages/tickets/ChangeTicket.h"
#include "pages/tickets/TicketFieldValue.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/ContactFns.h"
#include "services/ContactLock.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kValidation = 1541;
constexpr int kContactFailure = 1792;

[[noreturn]] void Invalid(unsigned int textId, const char* field) {
    throw CORVException(__FILE__, __LINE__, kValidation, CORVString(textId), 0, field);
}

[[noreturn]] void ContactFailed() {
    throw CORVException(__FILE__, __LINE__, kContactFailure, CORVString(241u), 1, "");
}

// Copies at most size-1 bytes without splitting a UTF-8 sequence.
void CopyCut(char* out, size_t size, const std::string& text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Characters, not bytes, count for the length limits of names and addresses.
size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

CNewTicket::CNewTicket(CISAPIData* request) : CTicket(request, 0) {}

int CNewTicket::Run(PageEntry_t&) {
    if (m_request->PageName() == "selectcontact") {
        m_request->GetURLString("Name", m_name, false);
        ListContactsByName(true);
        return 0;
    }
    if (m_request->IsXMLRequest()) {
        int messageId = 0;
        if (m_request->GetURLInt("MessageID", messageId, true))
            CreateFromMessage();
        else
            CreateFromScratch();
        return 0;
    }

    std::string type;
    if (m_request->GetURLString("type", type, true) && type == "phone") m_phone = 1;
    int copy = 0;
    if (m_request->GetURLInt("copy", copy, true) && copy == 1) m_copy = 1;
    GenerateDefaults();

    CXMLDocument& doc = PageDoc();
    ListAgentNames(kAccessAssign, 0);
    // The child position is the "AgentNames" element just written; "(None)" goes first, and
    // leaving it again puts the next lists after it.
    if (doc.GetTagName(doc.GetChild()) == "AgentNames" && doc.EnterElement()) {
        const bool any = doc.FindChildElement("Agent");
        doc.AddElement("Agent", nullptr, any, true);
        doc.SetAttribute(doc.GetChild(), "ID", 0);
        doc.SetAttribute(doc.GetChild(), "Name", CORVString(235u).c_str());
        doc.LeaveElement();
    }
    ListAccessibleTicketBoxNames(kAccessAssign, doc, 0);
    ListTicketPriorities();
    ListCategories();

    Insert();
    doc.AddElement("Ticket", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", m_TicketID);
    doc.SetAttribute(doc.GetChild(), "IsPhone", m_phone);
    doc.SetAttribute(doc.GetChild(), "IsCopy", m_copy);
    return 0;
}

void CNewTicket::ListCategories() {
    CXMLDocument& doc = PageDoc();
    CODBCQuery& q = *m_request->m_statement;
    doc.AddElement("TicketCategoryNames", nullptr, false, true);
    doc.EnterElement();
    int32_t id = 0;
    char description[256] = {};
    SQLLEN l1 = 0, l2 = 0;
    q.Initialize(1, 0);
    q.BindCol(id, &l1);
    q.BindCol(description, sizeof description, &l2);
    q.Execute("SELECT TicketCategoryID, Description FROM TicketCategories ORDER BY Description");
    while (q.Fetch() == 0) {
        doc.AddElement("TicketCategory", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", id);
        doc.SetAttribute(doc.GetChild(), "Description", l2 > 0 ? description : "");
    }
    doc.LeaveElement();
}

void CNewTicket::GenerateDefaults() {
    CXMLDocument& doc = PageDoc();
    CODBCQuery& q = *m_request->m_statement;
    int messageId = 0;
    if (m_request->GetURLInt("MessageID", messageId, true)) {
        std::string type;
        m_request->GetURLString("MessageType", type, true);
        int32_t id = messageId, ticketId = 0;
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindCol(ticketId, &len);
        q.Execute(type == "inbound"
                      ? "SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?"
                      : "SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?");
        if (q.Fetch() != 0 || len <= 0)
            ORV_THROW(kTicketFailure, "The message no longer exists", 1, "");
        q.Close();
        m_TicketID = ticketId;
        Query();
        doc.AddElement("Default", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "TicketBox", m_TicketBoxID);
        doc.SetAttribute(e, "TicketCategory", m_TicketCategoryID);
        doc.SetAttribute(e, "Owner", m_OwnerID);
        doc.SetAttribute(e, "Priority", m_PriorityID);
        doc.EnterElement();
        doc.AddElement("Subject", m_Subject, false, true);
        doc.LeaveElement();
        // Insert writes the object as the source ticket's copy: a new id, never the old one.
        m_TicketID = 0;
    } else {
        TTicketBoxViews view;
        int viewId = 0;
        if (m_request->GetURLInt("TicketBoxView", viewId, true) && viewId > 0) {
            view.m_TicketBoxViewID = viewId;
            if (view.Query(q) != 0) view = TTicketBoxViews();
        }
        doc.AddElement("Default", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "TicketBox", view.m_TicketBoxID);
        doc.SetAttribute(e, "Owner", view.m_AgentBoxID);
        doc.SetAttribute(e, "Priority", 3);
    }
    ListFieldSettings();
}

void CNewTicket::ListFieldSettings() {
    CXMLDocument& data = m_request->m_scriptDoc;
    data.AddElement("DATA");
    AddTicketFieldBoxSettings(*m_request->m_statement, data);
}

void CNewTicket::ReadForm(bool fromMessage) {
    CISAPIData& r = *m_request;
    int ticketId = 0;
    r.GetXMLFormInt("TicketID", ticketId, false);
    m_TicketID = ticketId;
    r.GetXMLFormString("NAME", m_name, true);
    r.GetXMLFormString("EMAIL", m_email, true);
    r.GetXMLFormString("NOTE", m_noteText, true);
    std::string subject;
    r.GetXMLFormString("SUBJECT", subject, false);
    int box = 0, category = 0, owner = 0, priority = 0, useTickler = 0, contact = 0;
    r.GetXMLFormInt("TICKETBOX", box, false);
    r.GetXMLFormInt("TICKETCATEGORY", category, false);
    r.GetXMLFormInt("OWNER", owner, false);
    r.GetXMLFormInt("PRIORITY", priority, false);
    r.GetXMLFormInt("CLOSETICKET", m_closeTicket, false);
    r.GetXMLFormInt("chkUseTickler", useTickler, true);
    r.GetXMLFormInt("CONTACTID", contact, true);
    int phone = 0, copy = 0;
    r.GetXMLFormInt("IsPhoneNote", phone, false);
    r.GetXMLFormInt("IsCopy", copy, false);

    if (subject.empty()) Invalid(236, "subject");
    if (!fromMessage) {
        if (m_name.empty() && m_email.empty()) Invalid(237, "name");
        if (Utf8Length(m_name) > 255) Invalid(238, "name");
        if (Utf8Length(m_email) > 255) Invalid(239, "email");
        if (!m_email.empty() && !CORVString(m_email).IsValidEmailAddress()) Invalid(240, "email");
    }
    CopyCut(m_Subject, sizeof m_Subject, subject);
    m_SubjectLen = SQL_NTS;
    m_TicketBoxID = box;
    m_TicketCategoryID = category;
    m_OwnerID = owner;
    m_PriorityID = priority;
    m_contactId = contact > 0 ? contact : 0;
    if (phone == 1) m_phone = 1;
    if (copy == 1) m_copy = 1;

    m_UseTickler = useTickler != 0 ? 1 : 0;
    if (m_UseTickler) {
        std::string date;
        r.GetXMLFormString("REOPEN_DATE", date, false);
        CORVString(date).GetDate(m_TicklerDateToReopen);
        m_TicklerDateToReopenLen = sizeof m_TicklerDateToReopen;
        // A ticket with a reopen date waits closed until then.
        m_closeTicket = 1;
        if (r.GetXMLFormInt("OWNER", owner, true)) m_OwnerID = owner;
    }

    m_fields.clear();
    CODBCQuery& q = *r.m_statement;
    std::vector<int32_t> fieldIds;
    {
        int32_t boxId = m_TicketBoxID, fieldId = 0;
        q.Initialize(1, 0);
        q.BindParam(boxId);
        q.BindCol(fieldId);
        q.Execute(
            "SELECT tftb.TicketFieldID FROM TicketFieldsTicketBox tftb INNER JOIN TicketFields tf "
            "ON tftb.TicketFieldID=tf.TicketFieldID WHERE tftb.TicketBoxID=? ORDER BY "
            "TicketBoxID");
        while (q.Fetch() == 0) fieldIds.push_back(fieldId);
        q.Close();
    }
    for (int32_t fieldId : fieldIds) {
        TTicketFieldsTicket value;
        value.m_TicketID = m_TicketID;
        value.m_TicketFieldID = fieldId;
        char name[32];
        std::snprintf(name, sizeof name, "input%d", fieldId);
        std::string text;
        r.GetXMLFormString(name, text, true);
        CopyCut(value.m_DataValue, sizeof value.m_DataValue, text);
        m_fields.push_back(value);
    }
}

void CNewTicket::RequireOwnUnsavedTicket() {
    TTickets row;
    if (!ReadRow(row) || row.m_IsDeleted != kTicketUnsaved || row.m_OwnerID != SessionAgentID())
        ORV_THROW(kTicketFailure, "Unable to update ticket, the ticket does not exist", 1, "");
}

void CNewTicket::RequireCreateRights() {
    RequireAccess(kObjectTicketBox, m_TicketBoxID, kAccessChange);
    RequireAccess(kObjectTicketCategory, m_TicketCategoryID, kAccessChange);
    if (m_OwnerID > 0) RequireAccess(kObjectAgent, m_OwnerID, kAccessAssign);
}

void CNewTicket::CreateFromScratch() {
    ReadForm(false);
    RequireCreateRights();
    RequireOwnUnsavedTicket();
    if (m_contactId == 0 && !FindOrCreateContact()) return;

    CODBCQuery& q = *m_request->m_statement;
    if (AddTicketContact(q, m_contactId, m_TicketID, true) != 0) ContactFailed();
    SaveTicket();
    const int agent = SessionAgentID();
    AddTicketHistoryCreated(q, m_TicketID, agent, 0, m_TicketStateID, m_TicketBoxID, m_OwnerID,
                            m_PriorityID, m_TicketCategoryID);
    if (IsActivityEnabled(kActivityCreatedTicket))
        LogAgentActivity(agent, kActivityCreatedTicket, m_TicketID, m_TicketBoxID, 0);
    WriteNote();
    AddRefresh();
}

void CNewTicket::WriteNote() {
    if (!m_phone && m_noteText.empty()) return;
    TTicketNotes note;
    note.m_TicketID = m_TicketID;
    note.m_AgentID = SessionAgentID();
    note.m_DateCreated = m_DateCreated;
    note.m_DateCreatedLen = sizeof note.m_DateCreated;
    note.m_Note.Set(m_noteText);
    note.m_StartTimeLen = SQL_NULL_DATA;
    note.m_StopTimeLen = SQL_NULL_DATA;
    if (m_phone) {
        note.m_IsVoipNote = 1;
        std::string elapsed, start, stop;
        m_request->GetXMLFormString("timetextarea", elapsed, true);
        m_request->GetXMLFormString("timestart", start, true);
        m_request->GetXMLFormString("timestop", stop, true);
        CopyCut(note.m_ElapsedTime, sizeof note.m_ElapsedTime, elapsed);
        CContactNotes::ParseNoteTime(start, "timestart", note.m_StartTime, note.m_StartTimeLen);
        CContactNotes::ParseNoteTime(stop, "timestop", note.m_StopTime, note.m_StopTimeLen);
        note.m_ContactID = m_contactId;
    }
    CODBCQuery& q = *m_request->m_statement;
    const int32_t noteId = note.Insert(q);
    const int32_t agent = SessionAgentID();
    AddTicketHistoryNoteAdded(q, m_TicketID, agent, noteId);

    int32_t found = 0;
    q.Initialize(1, 0);
    q.BindParam(noteId);
    q.BindParam(agent);
    q.BindCol(found);
    q.Execute(
        "SELECT TicketNotesReadID FROM TicketNotesRead WHERE TicketNoteID = ? AND AgentID = ?");
    const bool marked = q.Fetch() == 0;
    q.Close();
    if (marked) return;
    q.Initialize(1, 0);
    q.BindParam(noteId);
    q.BindParam(agent);
    q.Execute("INSERT INTO TicketNotesRead (TicketNoteID, AgentID) VALUES (?, ?)");
    AddTicketHistoryNoteRead(q, agent, m_TicketID, 1, noteId);
}

void CNewTicket::AddRefresh() {
    int viewId = 0;
    if (!m_request->GetURLInt("TicketBoxView", viewId, true)) return;
    TTicketBoxViews view;
    if (viewId >= 1) {
        view.m_TicketBoxViewID = viewId;
        if (view.Query(*m_request->m_statement) != 0) {
            CORVString text;
            text.Format("Invalid TicketboxViewID (%d)", viewId);
            ORV_THROW(kTicketFailure, text, 1, "");
        }
    } else {
        // The list of one ticket box, showing owned and closed tickets.
        view.m_TicketBoxID = -viewId;
        view.m_ShowOwnedItems = 1;
        view.m_ShowClosedItems = 1;
    }
    bool shown = view.m_AgentBoxID > 0 ? m_OwnerID == view.m_AgentBoxID
                                       : m_TicketBoxID == view.m_TicketBoxID &&
                                             (view.m_ShowOwnedItems != 0 || m_OwnerID == 0);
    shown = shown && (view.m_ShowClosedItems != 0 || m_closeTicket == 0);
    if (shown) PageDoc().AddElement("Refresh", nullptr, false, true);
}

bool CNewTicket::FindOrCreateContact() {
    const unsigned char level = RequireAccess(kObjectContacts, 0, kAccessView);
    CContactLock lock;  // 1792 when another request keeps it
    CODBCQuery& q = *m_request->m_statement;
    auto create = [&](const char* address) {
        if (level < kAccessChange) ThrowAccessDenied(kObjectContacts, 0, kAccessChange);
        m_contactId = CreateContact(q, address, m_name.c_str());
        if (m_contactId <= 0) ContactFailed();
    };
    if (!m_email.empty()) {
        m_contactId = FindContactByEmail(q, m_email.c_str());
        if (m_contactId == 0) create(m_email.c_str());
    } else if (ListContactsByName(false) > 0) {
        CXMLDocument& doc = PageDoc();
        doc.AddElement("postresults", nullptr, false, true);
        doc.EnterElement();
        doc.AddElement("complete", "SelectContact", false, true);
        doc.LeaveElement();
        return false;
    } else {
        create("");
    }
    lock.Release();
    return true;
}

int CNewTicket::ListContactsByName(bool writeXml) {
    // The list shows contacts' addresses: the same right as reading contacts.
    if (writeXml) RequireAccess(kObjectContacts, 0, kAccessView);
    CODBCQuery& q = *m_request->m_statement;
    int32_t id = 0;
    char email[256] = {};
    SQLLEN idLen = 0, emailLen = 0;
    q.Initialize(1, 0);
    q.BindParam(m_name.c_str());
    q.BindCol(id, &idLen);
    q.BindCol(email, sizeof email, &emailLen);
    q.Execute(
        "SELECT ContactID, (SELECT DataValue FROM PersonalData WHERE PersonalDataID = "
        "Contacts.DefaultEmailAddressID) FROM Contacts WHERE Name = ?");
    CXMLDocument& doc = PageDoc();
    int count = 0;
    while (q.Fetch() == 0) {
        ++count;
        if (!writeXml) continue;
        doc.AddElement("Contact", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", id);
        doc.EnterElement();
        doc.AddElement("Name", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), m_name, true);
        doc.AddElement("Email", nullptr, false, true);
        doc.SetElementData(doc.GetChild(),
                           emailLen > 0 ? email : "[No default email address defined]", true);
        doc.LeaveElement();
    }
    q.Close();
    return count;
}

void CNewTicket::CreateFromMessage() {
    int messageId = 0;
    std::string type, showDest;
    int viewId = 0;
    m_request->GetURLInt("MessageID", messageId, false);
    m_request->GetURLString("MessageType", type, true);
    m_request->GetURLInt("TicketBoxView", viewId, false);
    m_request->GetURLString("ShowDest", showDest, false);

    // The object holds the source ticket first: the new ticket keeps its dates.
    CChangeTicket change(m_request);
    change.SetMessage(messageId, type == "inbound");
    const int sourceId = change.FindSourceTicket();
    m_TicketID = sourceId;
    Query();

    ReadForm(true);
    RequireCreateRights();
    RequireOwnUnsavedTicket();
    // Taking a message out of its ticket takes the right to delete from that ticket's box.
    CTicket source(m_request, sourceId);
    source.RequireDelete(true);
    Lock(false);

    CODBCQuery& q = *m_request->m_statement;
    const int agent = SessionAgentID();
    AddTicketHistoryCreated(q, m_TicketID, agent, 0, m_closeTicket ? kTicketClosed : kTicketOpen,
                            m_TicketBoxID, m_OwnerID, m_PriorityID, m_TicketCategoryID);
    if (IsActivityEnabled(kActivityCreatedTicket))
        LogAgentActivity(agent, kActivityCreatedTicket, m_TicketID, m_TicketBoxID, 0);

    change.SetDestination(m_TicketID);
    if (m_copy) {
        change.CopyMessage();
    } else {
        change.CollectThread();
        change.MoveThread();
    }
    SyncTicketContacts(q, sourceId);
    SyncTicketContacts(q, m_TicketID);
    SaveTicket();

    if (!m_noteText.empty()) {
        TTicketNotes note;
        note.m_TicketID = m_TicketID;
        note.m_AgentID = agent;
        note.m_DateCreated = m_DateCreated;
        note.m_DateCreatedLen = sizeof note.m_DateCreated;
        note.m_Note.Set(m_noteText);
        note.m_StartTimeLen = SQL_NULL_DATA;
        note.m_StopTimeLen = SQL_NULL_DATA;
        note.Insert(q);
    }
    change.GenerateViewXML(m_TicketID, viewId, showDest == "true");
}

void CNewTicket::SaveTicket() {
    m_TicketStateID = m_closeTicket != 0 ? kTicketClosed : kTicketOpen;
    m_IsDeleted = kTicketLive;
    CODBCQuery& q = *m_request->m_statement;
    const int32_t state = m_TicketStateID, box = m_TicketBoxID, category = m_TicketCategoryID,
                  owner = m_OwnerID, priority = m_PriorityID, lockedBy = m_LockedBy,
                  id = m_TicketID, agent = SessionAgentID();
    const unsigned char deleted = m_IsDeleted, unsaved = kTicketUnsaved;
    q.Initialize(1, 0);
    q.BindParam(state);
    q.BindParam(box);
    q.BindParam(category);
    q.BindParam(owner);
    q.BindParam(m_Subject);
    q.BindParam(priority);
    q.BindParam(m_DateCreated, &m_DateCreatedLen);
    q.BindParam(m_OpenTimestamp, &m_OpenTimestampLen);
    q.BindParamTinyInt(deleted);
    q.BindParam(lockedBy);
    q.BindParam(id);
    q.BindParamTinyInt(unsaved);
    q.BindParam(agent);
    // Only the agent's own unsaved ticket may be completed: a posted id is never trusted.
    q.Execute(
        "UPDATE Tickets SET TicketStateID=?,TicketBoxID=?,TicketCategoryID=?,OwnerID=?,Subject=?,"
        "PriorityID=?,DateCreated=?,OpenTimestamp=?,IsDeleted=?,LockedBy=? WHERE TicketID=? AND "
        "IsDeleted=? AND OwnerID=?");
    if (q.GetRowCount() != 1)
        ORV_THROW(kTicketFailure, "Unable to update ticket, the ticket does not exist", 1, "");

    if (m_UseTickler && m_TicklerDateToReopen.year != 0) SetTickler();
    for (const TTicketFieldsTicket& field : m_fields)
        SetCustomFieldValue(m_TicketID, field.m_TicketFieldID, field.m_DataValue);
}

void CNewTicket::SetCustomFieldValue(int ticketId, int fieldId, const char* text) {
    ::SetCustomFieldValue(*m_request->m_statement, ticketId, fieldId, text, true);
}
