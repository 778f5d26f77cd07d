// The agent preference pages of CAgents: the frames, the general settings with the default
// ticket-list columns, and the signature list with its default and delete actions.
#include <strings.h>

#include <cstdlib>
#include <string>

#include "db/ODBCQuery.h"
#include "db/records/Signatures.h"
#include "db/records/TicketCategories.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/people/Agents.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

constexpr const char* kSource = "pages/people/Agents.cpp";

[[noreturn]] void Fail(int line, const CORVString& message) {
    throw CORVException(kSource, line, 771, message, 1, "");
}

bool IsPage(const CISAPIData& request, const char* key) {
    return strcasecmp(request.PageName().c_str(), key) == 0;
}

// The general preferences: form field, attribute of the shown "Agent" element and the record
// field, in the order the form is read and the attributes are written.
enum class Kind { Int, Bit, TinyInt };
struct PreferenceField {
    const char* field;      // posted form field; nullptr: shown only
    const char* attribute;  // attribute of the page's "Agent" element
    Kind kind;
    size_t offset;
};

#define PREF(field, attribute, kind, member) \
    { field, attribute, kind, offsetof(TAgents, member) }
const PreferenceField kPreferences[] = {
    PREF("MaxReportRowsPerPage", "MaxReportRowsPerPage", Kind::Int, m_MaxReportRowsPerPage),
    PREF("QuoteMsgInReply", "QuoteMsgInReply", Kind::Bit, m_QuoteMsgInReply),
    PREF("StyleSheetID", "StyleSheetID", Kind::Int, m_StyleSheetID),
    PREF("ForceSpellCheck", "ForceSpellCheck", Kind::Bit, m_ForceSpellCheck),
    PREF("SignatureTopReply", "SignatureTopReply", Kind::Bit, m_SignatureTopReply),
    PREF(nullptr, "UseIM", Kind::Bit, m_UseIM),
    PREF("NewMessageFormat", "NewMessageFormat", Kind::Bit, m_NewMessageFormat),
    PREF("UseAutoFill", "UseAutoFill", Kind::Bit, m_UseAutoFill),
    PREF("UsePreviewPane", "UsePreviewPane", Kind::Bit, m_UsePreviewPane),
    PREF("ShowMessages", "ShowMessages", Kind::Bit, m_ShowMessagesInbound),
    PREF("CloseTicketAfterSend", "CloseTicketAfterSend", Kind::TinyInt, m_CloseTicket),
    PREF("AutoRouteToInbox", "AutoRouteToInbox", Kind::TinyInt, m_RouteToInbox),
    PREF("OutboxHoldTime", "OutboxHoldTime", Kind::Int, m_OutboxHoldTime),
    PREF("chkMarkMsgRead", "usemarkasread", Kind::Bit, m_UseMarkAsRead),
    PREF("txtMarkMsgRead", "markasreadseconds", Kind::Int, m_MarkAsReadSeconds),
    PREF("DefaultTicketBoxID", "DefaultTicketBoxID", Kind::Int, m_DefaultTicketBoxID),
    PREF("TicketDblClick", "TicketDblClick", Kind::Int, m_DefaultTicketDblClick),
    PREF("ReadReceipt", "ReadReceipt", Kind::Int, m_ReadReceipt),
    PREF("DeliveryConfirmation", "DeliveryConfirmation", Kind::Int, m_DeliveryConfirmation),
};
#undef PREF

int32_t& IntAt(TAgents& a, size_t offset) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&a) + offset);
}
unsigned char& ByteAt(TAgents& a, size_t offset) {
    return *reinterpret_cast<unsigned char*>(reinterpret_cast<char*>(&a) + offset);
}

}  // namespace

const char* const CAgents::kViewColumns[kViewColumnCount] = {
    "ShowState",   "ShowPriority", "ShowNumNotes", "ShowTicketID", "ShowNumMsgs",  "ShowSubject",
    "ShowContact", "ShowDate",     "ShowCategory", "ShowOwner",    "ShowTicketBox"};

void CAgents::RequireSignatureAccess(const std::string& action) {
    // The id posted as "selectId" names the signature here.
    const int32_t signatureId = std::abs(m_agent.m_AgentID);
    CODBCQuery& query = *m_request->m_statement;
    int32_t groupId = 0, agentId = 0;
    SQLLEN groupLen = 0, agentLen = 0;
    query.Initialize(1, 0);
    query.BindParam(signatureId);
    query.BindCol(groupId, &groupLen);
    query.BindCol(agentId, &agentLen);
    query.Execute("SELECT GroupID, AgentID FROM Signatures WHERE SignatureID = ?");
    if (query.Fetch() != 0) Fail(__LINE__, CORVString(5u));
    if (groupLen == SQL_NULL_DATA) groupId = 0;
    if (agentLen == SQL_NULL_DATA) agentId = 0;
    if (groupId != 0)
        RequireAccess(kObjectGroup, groupId, action == "makedefault" ? 3 : 4);
    else if (agentId != 0)
        RequireAccess(kObjectAgent, agentId, 3);
    else
        RequireAccess(kObjectAgent, m_agent.m_AgentID, 3);
}

void CAgents::Preferences(PageEntry_t& entry, const std::string& action) {
    if (IsPage(*m_request, "preferencesignatures") &&
        (action == "makedefault" || action == "delete"))
        RequireSignatureAccess(action);
    else
        RequireAccess(kObjectAgent, m_agent.m_AgentID, 3);

    if (m_request->IsXMLRequest()) {
        ReadPreferencesForm();
        SavePreferences();
        return;
    }
    QueryPreferences();
    GeneratePreferencesXML();
    if (m_agent.m_Name[0]) entry.title = std::string("Preferences for ") + m_agent.m_Name;
}

void CAgents::QueryPreferences() {
    CODBCQuery& query = *m_request->m_statement;
    TAgents& a = m_agent;
    if (IsPage(*m_request, "apreferences")) {
        query.Initialize(1, 0);
        query.BindParam(a.m_AgentID);
        query.BindCol(a.m_Name, sizeof a.m_Name, &a.m_NameLen);
        query.Execute("SELECT Name FROM Agents WHERE Agents.AgentID=? AND IsDeleted=0 ");
        if (query.Fetch() != 0) Fail(__LINE__, CORVString(5u));
        if (a.m_NameLen == SQL_NULL_DATA) a.m_Name[0] = '\0';
        return;
    }
    if (!IsPage(*m_request, "preferencegeneral")) return;

    query.Initialize(1, 0);
    query.BindParam(a.m_AgentID);
    query.BindCol(a.m_MaxReportRowsPerPage);
    query.BindColBit(a.m_QuoteMsgInReply);
    query.BindCol(a.m_ReplyQuotedPrefix, sizeof a.m_ReplyQuotedPrefix, &a.m_ReplyQuotedPrefixLen);
    query.BindColBit(a.m_UseIM);
    query.BindColBit(a.m_NewMessageFormat);
    query.BindCol(a.m_StyleSheetID);
    query.BindColBit(a.m_ForceSpellCheck);
    query.BindColBit(a.m_SignatureTopReply);
    query.BindColBit(a.m_UsePreviewPane);
    query.BindColBit(a.m_ShowMessagesInbound);
    query.BindColTinyInt(a.m_CloseTicket);
    query.BindColTinyInt(a.m_RouteToInbox);
    query.BindCol(a.m_OutboxHoldTime);
    query.BindColBit(a.m_UseMarkAsRead);
    query.BindCol(a.m_MarkAsReadSeconds);
    query.BindColBit(a.m_UseAutoFill);
    query.BindCol(a.m_DefaultTicketBoxID);
    query.BindCol(a.m_DefaultTicketDblClick);
    query.BindCol(a.m_ReadReceipt);
    query.BindCol(a.m_DeliveryConfirmation);
    query.Execute(
        "SELECT MaxReportRowsPerPage,QuoteMsgInReply,ReplyQuotedPrefix,UseIM,NewMessageFormat,"
        "StyleSheetID,ForceSpellCheck,SignatureTopReply,UsePreviewPane,ShowMessagesInbound,"
        "CloseTicket,RouteToInbox,OutboxHoldTime, UseMarkAsRead, MarkAsReadSeconds,UseAutoFill,"
        "DefaultTicketBoxID,DefaultTicketDblClick,ReadReceipt,DeliveryConfirmation FROM Agents "
        "WHERE Agents.AgentID=? AND IsDeleted=0 ");
    if (query.Fetch() != 0) Fail(__LINE__, CORVString(5u));
    if (a.m_ReplyQuotedPrefixLen == SQL_NULL_DATA) a.m_ReplyQuotedPrefix[0] = '\0';

    query.Initialize(1, 0);
    query.BindParam(a.m_AgentID);
    for (unsigned char& column : m_viewColumns) query.BindColBit(column);
    query.Execute(
        "SELECT ShowState,ShowPriority,ShowNumNotes,ShowTicketID,ShowNumMsgs, ShowSubject,"
        "ShowContact,ShowDate,ShowCategory,ShowOwner,ShowTicketBox FROM TicketBoxViews WHERE "
        "AgentID=? AND TicketBoxViewTypeID=9");
    if (query.Fetch() == 0) return;

    // The agent's first look at its preferences makes its default column set, all shown.
    for (unsigned char& column : m_viewColumns) column = 1;
    query.Initialize(1, 0);
    query.BindParam(a.m_AgentID);
    for (const unsigned char& column : m_viewColumns) query.BindParamBit(column);
    query.Execute(
        "INSERT INTO TicketBoxViews (AgentID,TicketBoxViewTypeID,ShowState,ShowPriority, "
        "ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact, ShowDate,ShowCategory,"
        "ShowOwner,ShowTicketBox) VALUES (?,9,?,?,?,?,?,?,?,?,?,?,?)");
}

void CAgents::WritePreferenceAttributes(CXMLDocument& doc, int element, bool withRefresh) {
    doc.SetAttribute(element, "ID", m_agent.m_AgentID);
    for (const PreferenceField& p : kPreferences) {
        if (p.kind == Kind::Int)
            doc.SetAttribute(element, p.attribute, IntAt(m_agent, p.offset));
        else
            doc.SetAttribute(element, p.attribute, ByteAt(m_agent, p.offset));
        // The reply prefix is shown beside the quoting switch.
        if (std::string(p.attribute) == "QuoteMsgInReply")
            doc.SetAttribute(element, "ReplyQuotedPrefix", m_agent.m_ReplyQuotedPrefix);
        if (withRefresh && std::string(p.attribute) == "UseAutoFill")
            doc.SetAttribute(element, "RefreshLeftPane", 0);
    }
    for (int i = 0; i < kViewColumnCount; ++i)
        doc.SetAttribute(element, kViewColumns[i], m_viewColumns[i]);
}

void CAgents::GeneratePreferencesXML() {
    CXMLDocument& doc = PageDoc();
    const int32_t agentId = m_agent.m_AgentID;
    if (IsPage(*m_request, "preferencegeneral")) {
        doc.AddElement("Agent", nullptr, false, true);
        WritePreferenceAttributes(doc, doc.GetChild(), false);
        CXMLDocument& second = m_request->m_scriptDoc;
        second.AddElement("Agent");
        WritePreferenceAttributes(second, second.GetCurrent(), true);
        ListStyleSheets();
        ListAgentAccessibleTicketBoxNames(agentId, 3, doc, 0);
    } else if (IsPage(*m_request, "preferencesignatures")) {
        ListSignatures(agentId, doc, false, false, 0);
        ListAgentAccessibleTicketBoxNames(agentId, 3, doc, 0);
        doc.AddElement("TicketCategoryNames", nullptr, false, true);
        doc.EnterElement();
        TTicketCategories category;
        CODBCQuery& query = *m_request->m_statement;
        category.List(query);
        while (query.Fetch() == 0) {
            doc.AddElement("TicketCategory", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "ID", category.m_TicketCategoryID);
            doc.SetAttribute(doc.GetChild(), "Description", category.m_Description);
        }
        doc.LeaveElement();
    } else {
        doc.AddElement("Agent", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", agentId);
        doc.SetAttribute(doc.GetChild(), "Name", m_agent.m_Name);
    }
}

void CAgents::ReadPreferencesForm() {
    CISAPIData& r = *m_request;
    if (IsPage(r, "preferencegeneral")) {
        for (const PreferenceField& p : kPreferences) {
            if (!p.field) continue;
            if (p.kind == Kind::Int) {
                r.GetXMLFormInt(p.field, IntAt(m_agent, p.offset), false);
                continue;
            }
            unsigned char& value = ByteAt(m_agent, p.offset);
            r.GetXMLFormByte(p.field, value, false);
            // A bit column holds 0 or 1, whatever number the form sends.
            if (p.kind == Kind::Bit) value = value != 0 ? 1 : 0;
            if (std::string(p.field) == "QuoteMsgInReply")
                r.GetXMLFormBuffer("ReplyQuotedPrefix", m_agent.m_ReplyQuotedPrefix,
                                   sizeof m_agent.m_ReplyQuotedPrefix - 1, false);
        }
        for (int i = 0; i < kViewColumnCount; ++i) {
            r.GetXMLFormByte(kViewColumns[i], m_viewColumns[i], false);
            m_viewColumns[i] = m_viewColumns[i] != 0 ? 1 : 0;
        }
    } else if (IsPage(r, "preferencesignatures")) {
        m_signatureId = 0;
        r.GetXMLFormString("Action", m_action, false);
        int id = 0;
        r.GetURLInt("SelectID", id, false);
        m_agent.m_AgentID = id;
        r.GetXMLFormInt("SelectID", m_signatureId, false);
    }
}

void CAgents::SavePreferences() {
    CODBCQuery& query = *m_request->m_statement;
    TAgents& a = m_agent;
    const int32_t agentId = a.m_AgentID;
    if (IsPage(*m_request, "preferencegeneral")) {
        CDbTransaction transaction(query);
        query.Initialize(1, 0);
        for (const unsigned char& column : m_viewColumns) query.BindParamBit(column);
        query.BindParam(agentId);
        if (query.Execute("UPDATE TicketBoxViews SET ShowState=?,ShowPriority=?,ShowNumNotes=?,"
                          "ShowTicketID=?,ShowNumMsgs=?,ShowSubject=?,ShowContact=?,ShowDate=?,"
                          "ShowCategory=?,ShowOwner=?,ShowTicketBox=? WHERE AgentID=? AND "
                          "TicketBoxViewTypeID=9") == 100)
            Fail(__LINE__, "Invalid TicketBoxView ID");

        int32_t storedStyle = 0;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(agentId);
        query.BindCol(storedStyle, &len);
        query.Execute("SELECT StyleSheetID FROM Agents WHERE AgentID=?");
        if (query.Fetch() != 0) Fail(__LINE__, CORVString(5u));
        if (storedStyle != a.m_StyleSheetID && agentId == SessionAgentID())
            PageDoc().AddElement("Refresh", nullptr, false, true);

        query.Initialize(1, 0);
        query.BindParam(a.m_MaxReportRowsPerPage);
        query.BindParamBit(a.m_QuoteMsgInReply);
        query.BindParam(a.m_StyleSheetID);
        query.BindParam(a.m_ReplyQuotedPrefix);
        query.BindParamBit(a.m_NewMessageFormat);
        query.BindParamBit(a.m_ForceSpellCheck);
        query.BindParamBit(a.m_SignatureTopReply);
        query.BindParamBit(a.m_UsePreviewPane);
        query.BindParamBit(a.m_ShowMessagesInbound);
        query.BindParamTinyInt(a.m_CloseTicket);
        query.BindParamTinyInt(a.m_RouteToInbox);
        query.BindParam(a.m_OutboxHoldTime);
        query.BindParamBit(a.m_UseMarkAsRead);
        query.BindParam(a.m_MarkAsReadSeconds);
        query.BindParamBit(a.m_UseAutoFill);
        query.BindParam(a.m_DefaultTicketBoxID);
        query.BindParam(a.m_DefaultTicketDblClick);
        query.BindParam(a.m_ReadReceipt);
        query.BindParam(a.m_DeliveryConfirmation);
        query.BindParam(agentId);
        if (query.Execute(
                "UPDATE Agents SET MaxReportRowsPerPage=?,QuoteMsgInReply=?,StyleSheetID=?,"
                "ReplyQuotedPrefix=?,NewMessageFormat=?,ForceSpellCheck=?,SignatureTopReply=?,"
                "UsePreviewPane=?,ShowMessagesInbound=?,CloseTicket=?,RouteToInbox=?,"
                "OutboxHoldTime=?,UseMarkAsRead=?,MarkAsReadSeconds=?,UseAutoFill=?,"
                "DefaultTicketBoxID=?,DefaultTicketDblClick=?,ReadReceipt=?,"
                "DeliveryConfirmation=? WHERE AgentID=?") == 100)
            Fail(__LINE__, CORVString(5u));
        transaction.Commit();

        if (m_request->m_sessions) {
            m_request->m_sessions->SetRefreshPending(agentId);
            if (m_request->m_agentSession && agentId == SessionAgentID())
                m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession,
                                                           m_request->m_statement);
        }
        return;
    }
    if (!IsPage(*m_request, "preferencesignatures")) return;

    if (m_action == "makedefault") {
        RequireAccess(kObjectAgent, agentId, 3);
        int32_t stored = 0;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(agentId);
        query.BindCol(stored, &len);
        query.Execute("SELECT DefaultSignatureID FROM Agents WHERE AgentID=?");
        if (query.Fetch() != 0) Fail(__LINE__, CORVString(5u));
        // Choosing the default again clears it.
        const int32_t chosen = len != SQL_NULL_DATA && stored == m_signatureId ? 0 : m_signatureId;
        query.Initialize(1, 0);
        query.BindParam(chosen);
        query.BindParam(agentId);
        if (query.Execute("UPDATE Agents SET DefaultSignatureID=? WHERE AgentID=?") == 100)
            Fail(__LINE__, CORVString(5u));
        InvalidateSignatures(true);
    } else if (m_action == "delete") {
        if (m_signatureId <= 0) return;
        TSignatures signature;
        if (!m_request->m_cache->m_Signatures.Find(m_signatureId, signature))
            Fail(__LINE__, CORVString(5u));
        if (signature.m_AgentID != 0)
            RequireAccess(kObjectAgent, signature.m_AgentID, 3);
        else
            RequireAccess(kObjectGroup, 0, 3);
        if (signature.Delete(query) == 100) Fail(__LINE__, CORVString(5u));
        InvalidateSignatures(true);
    }
}
