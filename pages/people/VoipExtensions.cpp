// Agents' telephone extensions: list, show, save with a description unique per agent and one
// default per agent, and delete. Only the agent or someone with edit rights on the agent may
// touch them.
#include "pages/people/VoipExtensions.h"

#include <cstring>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/people/VoipServers.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {
constexpr const char* kNoId = "An ID must be specified";
constexpr int kAgentObjectType = 1;
}  // namespace

void CVoipExtensions::RequireOwnerAccess(int agentId) {
    // The PIN is a secret of the agent: another agent needs edit rights on that agent.
    if (agentId != SessionAgentID() && !SessionIsAdmin())
        RequireAccess(kAgentObjectType, agentId, 3);
}

int CVoipExtensions::Run(PageEntry_t& entry) {
    m_id = VoipRowId(*m_request);
    const std::string action = VoipAction(*m_request);
    m_request->GetURLInt("AgentID", m_agentId, false);
    RequireOwnerAccess(m_agentId);
    if (m_request->PageName() != "voipextension") {
        if (action == "delete") {
            if (m_id == 0) ORV_THROW(771, kNoId, 0, "");
            Delete();
        }
        entry.title = "VOIP Extensions";
        List();
        return 0;
    }
    if (action == "insert" || action == "update") {
        const bool update = action == "update";
        if (update && m_id == 0) ORV_THROW(771, kNoId, 0, "");
        ReadForm(update);
        CheckDescription();
        m_row.m_VoipExtensionID = update ? m_id : 0;
        ApplyDefaultRule();
        if (update)
            m_row.Update(*m_request->m_statement);
        else
            m_row.Insert(*m_request->m_statement);
        return 0;
    }
    entry.title = m_id != 0 ? "Edit Voip Extension" : "New Voip Extension";
    Show();
    return 0;
}

void CVoipExtensions::ReadForm(bool update) {
    const CISAPIData& r = *m_request;
    std::string storedPin;
    if (update) {
        // The row must belong to the agent of the URL, whose access was checked.
        TVoipExtensions stored;
        stored.m_VoipExtensionID = m_id;
        if (stored.Query(*r.m_statement) != 0 || stored.m_AgentID != m_agentId)
            ORV_THROW(771, kNoId, 0, "");
        storedPin = stored.m_Pin;
    }
    m_row.m_AgentID = m_agentId;
    r.GetXMLFormBuffer("Description", m_row.m_Description, sizeof m_row.m_Description - 1, false);
    if (!m_row.m_Description[0])
        ORV_THROW(1541, "Please specify a description for the voip Extension", 0, "Description");
    int server = 0;
    r.GetXMLFormInt("VoipServerID", server, false);
    m_row.m_VoipServerID = server;
    r.GetXMLFormByte("IsEnabled", m_row.m_IsEnabled, false);
    r.GetXMLFormByte("IsDefault", m_row.m_IsDefault, false);
    int extension = 0;
    r.GetXMLFormInt("Extension", extension, true);
    if (extension <= 0)
        ORV_THROW(1541, "Please specify an Extension for the voip extension", 0, "Extension");
    m_row.m_Extension = extension;
    char pin[51] = {};
    r.GetXMLFormBuffer("Pin", pin, sizeof pin - 1, true);
    std::memcpy(m_row.m_Pin, pin, sizeof pin);
    StorePostedPassword(m_row.m_Pin, sizeof m_row.m_Pin, storedPin, "Pin");
}

void CVoipExtensions::CheckDescription() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_id, agent = m_agentId;
    int32_t other = 0;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(m_row.m_Description);
    q.BindParam(agent);
    q.BindCol(other);
    q.Execute(
        "SELECT VoipExtensionID FROM VoipExtensions WHERE VoipExtensionID<>? AND "
        "Description=? AND AgentID=?");
    if (q.Fetch() == 0)
        ORV_THROW(1540,
                  "A Voip Extension with that description already exists, please enter a unique "
                  "Description!",
                  0, "");
}

void CVoipExtensions::ApplyDefaultRule() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_row.m_VoipExtensionID, agent = m_agentId;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(agent);
    if (m_row.m_IsDefault) {
        q.Execute("UPDATE VoipExtensions SET IsDefault=0 WHERE VoipExtensionID<>? AND AgentID=? ");
        return;
    }
    int32_t other = 0;
    q.BindCol(other);
    q.Execute(
        "SELECT VoipExtensionID FROM VoipExtensions WHERE VoipExtensionID<>? AND "
        "IsDefault=1 AND AgentID=? ");
    if (q.Fetch() != 0) m_row.m_IsDefault = 1;
}

void CVoipExtensions::Delete() {
    // Bound to the agent of the URL so that no one deletes another agent's rows by id.
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_id, agent = m_agentId;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(agent);
    q.Execute("DELETE FROM VoipExtensions WHERE VoipExtensionID=? AND AgentID=?");
}

void CVoipExtensions::List() {
    CODBCQuery& q = *m_request->m_statement;
    TVoipExtensions row;
    const int32_t agent = m_agentId;
    q.Initialize(1, 0);
    q.BindParam(agent);
    q.BindCol(row.m_VoipExtensionID);
    q.BindCol(row.m_VoipServerID);
    q.BindCol(row.m_Description, sizeof row.m_Description);
    q.BindCol(row.m_Extension);
    q.BindCol(row.m_Pin, sizeof row.m_Pin);
    q.BindColBit(row.m_IsEnabled);
    q.BindColBit(row.m_IsDefault);
    q.Execute(
        "SELECT VoipExtensionID,VoipServerID,Description,Extension,Pin,IsEnabled,IsDefault "
        "FROM VoipExtensions WHERE AgentID=? ORDER BY IsDefault DESC,Description");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("VoipExtensions", nullptr, false, true);
    doc.EnterElement();
    while (q.Fetch() == 0) {
        doc.AddElement("Extension", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "ID", row.m_VoipExtensionID);
        doc.SetAttribute(e, "Description", row.m_Description);
        doc.SetAttribute(e, "IsEnabled", row.m_IsEnabled);
        doc.SetAttribute(e, "ServerID", row.m_VoipServerID);
        doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
        doc.SetAttribute(e, "Extension", row.m_Extension);
    }
    doc.LeaveElement();
    WriteServers();
}

void CVoipExtensions::WriteServers() {
    CODBCQuery& q = *m_request->m_statement;
    int32_t id = 0;
    char description[51] = {};
    q.Initialize(1, 0);
    q.BindCol(id);
    q.BindCol(description, sizeof description);
    q.Execute(
        "SELECT VoipServerID,Description FROM VoipServers ORDER BY IsDefault DESC,"
        "Description ");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("VoipServers", nullptr, false, true);
    doc.EnterElement();
    while (q.Fetch() == 0) {
        doc.AddElement("Server", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "VSID", id);
        doc.SetAttribute(doc.GetChild(), "Description", description);
    }
    doc.LeaveElement();
}

void CVoipExtensions::Show() {
    TVoipExtensions row;
    row.m_IsEnabled = 1;
    if (m_id > 0) {
        row.m_VoipExtensionID = m_id;
        if (row.Query(*m_request->m_statement) != 0 || row.m_AgentID != m_agentId)
            row = TVoipExtensions{};
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Extension", nullptr, false, true);
    const int e = doc.GetChild();
    doc.SetAttribute(e, "ID", row.m_VoipExtensionID);
    doc.SetAttribute(e, "Description", row.m_Description);
    doc.SetAttribute(e, "IsEnabled", row.m_IsEnabled);
    doc.SetAttribute(e, "ServerID", row.m_VoipServerID);
    doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
    doc.SetAttribute(e, "Extension", row.m_Extension);
    doc.SetAttribute(e, "Pin", PasswordForDisplay(row.m_Pin));
    WriteServers();
}
