// The ticket properties page: the form of one ticket (or of a list of tickets) and the save of
// that form or of one quick action, each change done by the ticket object.
#include "pages/tickets/TicketProperties.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/TicketFieldFns.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketNote.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/TicketXML.h"
#include "pages/tickets/TicketFieldValue.h"
#include "pages/tickets/TicketProperties.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

bool HasReopenDate(const CTicketProperties::Requested& v) {
    return v.useTickler != -1 && v.reopen && v.reopen->year != 0;
}

// The requested reopen date on the ticket, when one was asked for; false when none was.
bool SetReopenDate(domain::CTicket& ticket, const CTicketProperties::Requested& v) {
    if (!HasReopenDate(v)) return false;
    ticket.Row().UseTickler = v.useTickler != 0;
    ticket.Row().TicklerDateToReopen = v.reopen;
    ticket.SetTickler();
    return true;
}

}  // namespace

CTicketProperties::CTicketProperties(CISAPIData* request)
    : CXMLDataClass(request), m_ticket(Actor(), 0) {}

int CTicketProperties::Run(PageEntry_t& entry) {
    const TicketsForm tickets = kTicketsForm.Read(*m_request);
    const std::string& ids = tickets.ids;
    m_alertId = tickets.alertId.value_or(m_alertId);
    // Only the agent's own alert is marked: the id comes from the URL.
    if (m_alertId > 0) kAlertViewed.Execute(Db(), m_alertId, SessionAgentID());

    m_multiple = ids.find(',') != std::string::npos;
    if (!m_multiple) {
        CORVString list(ids);
        list.ResetListPos();
        int id = 0;
        list.GetNextInt(id);
        m_ticket.SetId(id);
        m_ticket.Query();
        m_loadedState = m_ticket.Row().TicketStateID;
    }

    if (m_request->IsXMLRequest()) {
        Save(ids);
        return 0;
    }
    const std::string method = kMethodForm.Read(*m_request).method;
    if (method == "owner")
        entry.title = "Reassign Ticket";
    else if (method == "close")
        entry.title = "Close Ticket";
    GenerateXML();
    return 0;
}

// Reading the form -------------------------------------------------------------------------------

void CTicketProperties::ReadForm() {
    const CISAPIData& r = *m_request;
    Requested v;
    if (!m_multiple) {
        // One ticket: what the form leaves out stays as loaded.
        v.ticketBoxId = m_ticket.Row().TicketBoxID;
        v.categoryId = m_ticket.Row().TicketCategoryID;
        v.ownerId = m_ticket.Row().OwnerID;
        v.stateId = m_ticket.Row().TicketStateID;
        v.priorityId = m_ticket.Row().PriorityID;
        v.folderId = m_ticket.Row().FolderID;
        v.reopen = m_ticket.Row().TicklerDateToReopen;
    }

    const PropertiesForm form = kPropertiesForm.Read(r);
    static const CKeyMap<bool> kEscalates{{"escalate", true}};
    m_escalate = kEscalates.Find(form.action) != nullptr;

    v.ticketBoxId = form.ticketBoxId.value_or(v.ticketBoxId);
    v.priorityId = form.priorityId.value_or(v.priorityId);
    v.categoryId = form.categoryId.value_or(v.categoryId);
    // An absent check box means no reopen date is asked for, one ticket or several: the
    // loaded one would turn every quick action into a close.
    if (form.useTickler) v.useTickler = *form.useTickler != 0 ? 1 : 0;
    m_hasSubject = form.subject.has_value();
    if (form.subject) m_subject = *form.subject;
    m_subjectToMessages = form.subjectToMessages != 0;

    m_fields.clear();
    if (v.useTickler != 0) {
        if (form.reopen) {
            TIMESTAMP_STRUCT at{};
            CORVString(*form.reopen).GetDate(at);
            v.reopen = at;
        } else {
            v.reopen.reset();
            v.useTickler = 0;
            v.clearTickler = true;
        }
        v.stateId = kTicketClosed;
        v.ownerId = form.ownerId.value_or(v.ownerId);
        m_values = v;
        return;
    }

    if (m_escalate) {
        v.stateId = kTicketEscalated;
        v.folderId = 0;
    } else {
        v.stateId = form.stateId.value_or(v.stateId);
        v.ownerId = form.ownerId.value_or(v.ownerId);
        v.folderId = form.folderId.value_or(v.folderId);
    }
    m_values = v;
    if (v.ticketBoxId == -1) return;

    for (int32_t fieldId : kFieldIds.All(Db())) {
        const std::string name = "input" + std::to_string(fieldId);
        FieldValue field;
        field.fieldId = fieldId;
        if (!form::ReadField(r, FormSource::Xml, name, kOptional, kFieldValueLimit, &field.text))
            continue;
        m_fields.push_back(std::move(field));
    }
}

// Saving -----------------------------------------------------------------------------------------

void CTicketProperties::Save(const std::string& ids) {
    const std::string method = kSaveForm.Read(*m_request).method;
    ReadForm();
    const std::string note = kNoteForm.Read(*m_request).note;

    // The ticket object passes over states it cannot set; a save must not report those done.
    const int state = m_values.stateId;
    if (state != -1 && state != kTicketClosed && state != kTicketOpen && state != kTicketOnHold &&
        state != kTicketEscalated && state != kTicketWaiting && state != kTicketDeleted &&
        !(state == kTicketReopened && !m_multiple && m_loadedState == kTicketReopened)) {
        CORVString text;
        text.Format("A ticket cannot be given the state %d here", state);
        ORV_THROW(kErrRequiredValue, text, 0, "STATEID");
    }

    // A comma marks the form for several tickets even after one id ("30,"), so this list keeps
    // passing over empty items rather than refusing them.
    CORVString list(ids);
    list.ResetListPos();
    int id = 0;
    while (list.GetNextInt(id)) {
        m_ticket.SetId(id);
        // Refused before anything changes rather than after the rest of the form was saved.
        if (WantsTrash(method)) m_ticket.RequireDelete(true);
        if (m_values.clearTickler) m_ticket.ClearTickler();
        if (!m_multiple && m_alertId >= 0) {
            // The agent's own alerts about this ticket are done with once it is edited.
            m_ticket.RequireEdit(true);
            kDropAlerts.Execute(Db(), id, SessionAgentID());
        }

        if (method == "props") {
            if (!SaveProperties())
                ORV_THROW(kErrRequiredValue, "Select a ticket property to update", 0, "");
        } else {
            RunQuickAction(method);
        }

        if (!note.empty()) AddNote(note);
        if (!m_fields.empty()) {
            m_ticket.RequireEdit(true);
            for (const FieldValue& field : m_fields)
                domain::SetTicketFieldValue(Db(), id, field.fieldId, field.text);
        }
        if (WantsTrash(method))
            m_ticket.Delete(true);
        else if (m_escalate)
            m_ticket.Escalate();
    }
    PageDoc().AddElement("UpdateAllCounts", nullptr, false, true);
}

bool CTicketProperties::SaveProperties() {
    const Requested& v = m_values;
    domain::TicketProperties change;
    change.ticketBoxId = v.ticketBoxId;
    change.categoryId = v.categoryId;
    change.ownerId = v.ownerId;
    // Escalation comes only from the escalate action, and the trash after the other changes,
    // both after them.
    if (v.stateId != kTicketDeleted && v.stateId != kTicketEscalated) change.stateId = v.stateId;
    change.priorityId = v.priorityId;
    if (HasReopenDate(v)) {
        change.reopen = v.reopen;
        change.useTickler = v.useTickler != 0;
    }
    change.folderId = v.folderId;
    if (!m_multiple && m_hasSubject) {
        change.subject = m_subject;
        change.subjectToMessages = m_subjectToMessages;
    }
    return m_ticket.SetProperties(change) || v.stateId == kTicketDeleted;
}

void CTicketProperties::RunQuickAction(const std::string& method) {
    const Requested& v = m_values;
    // -1 is "leave unchanged" here too: a list that sent no value changes nothing.
    if (method == "close") {
        SetReopenDate(m_ticket, v);
        m_ticket.Close();
    } else if (method == "owner") {
        if (v.ownerId == -1) return;
        m_ticket.Reassign(v.ownerId);
        if (v.ownerId != SessionAgentID()) {
            m_ticket.Row().FolderID = 0;
            m_ticket.SetFolder();
        }
    } else if (method == "state") {
        if (v.stateId != kTicketDeleted) m_ticket.SetState(v.stateId);
    } else if (method == "category") {
        if (v.categoryId != -1) m_ticket.SetTicketCategory(v.categoryId);
    } else if (method == "priority") {
        if (v.priorityId != -1) m_ticket.SetPriority(v.priorityId);
    } else if (method == "ticketbox") {
        if (v.ticketBoxId == -1) return;
        m_ticket.SetTicketBox(v.ticketBoxId);
        m_ticket.Row().FolderID = 0;
        m_ticket.SetFolder();
    }
}

bool CTicketProperties::WantsTrash(const std::string& method) const {
    // The state "Deleted" is the trash, with the rights check and history of a delete; a
    // ticket loaded from the trash keeps its state when the form leaves it alone.
    return (method == "props" || method == "state") && m_values.stateId == kTicketDeleted &&
           (m_multiple || m_loadedState != kTicketDeleted);
}

void CTicketProperties::AddNote(const std::string& text) {
    TicketNotesRow note;
    note.AgentID = SessionAgentID();
    note.Note = text;
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    note.DateCreated = now;
    const int noteId = domain::CTicketNote::Add(Actor(), m_ticket, note).Id();
    domain::AddTicketHistoryNoteRead(Db(), note.AgentID, m_ticket.Id(), 1, noteId);
}

// The form ---------------------------------------------------------------------------------------

void CTicketProperties::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    if (!m_multiple) AddTicketElement(*this, doc, m_ticket);
    ListTicketPriorities();
    ListAllTicketCategories(doc);

    ListAccessibleTicketBoxNames(kAccessAssign, doc, m_ticket.Row().TicketBoxID);
    ListAgentNames(kAccessAssign, m_ticket.Row().OwnerID);
    ListFolders();
    CXMLChild(doc, "subject").Attr("text", m_multiple ? "" : m_ticket.Row().Subject);
    ListSettableTicketStates(m_ticket.Row().TicketStateID);
    ListFieldSettings();
}

void CTicketProperties::ListFolders() {
    CXMLDocument& doc = PageDoc();
    CXMLScope folders(doc, "myfolders");
    for (const NamedRow& folder : kFolders.All(Db(), SessionAgentID())) {
        CXMLScope entry(doc, "folder");
        entry.Attr("id", folder.id);
        doc.AddElement("name", folder.description.c_str(), false, true);
    }
}

void CTicketProperties::ListFieldSettings() {
    CXMLDocument& data = m_request->m_scriptDoc;
    data.AddElement("DATA");
    AddTicketFieldBoxSettings(Db(), data);
    if (m_multiple) return;

    CXMLScope fields(data, "TicketFields");
    for (const FieldRow& field : kTicketFields.All(Db(), m_ticket.Id()))
        CXMLChild(data, "Field")
            .Attr("TFID", field.id)
            .Attr("DataValue", field.value)
            .Attr("TFNAME", field.name);
}
