// Telephony servers: list, show, save with a unique description and the one-default rule, and
// delete with the dialing codes and extensions that point at the server.
#include "pages/people/VoipServers.h"

#include <cstring>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

int VoipRowId(const CISAPIData& request) {
    int id = 0;
    if (request.GetURLInt("ID", id, true)) return id;
    if (request.GetXMLFormInt("ID", id, true)) return id;
    std::string list;
    if (!request.GetFormString("selectId", list, true) &&
        !request.GetXMLFormString("selectId", list, true))
        return 0;
    CORVString items(list);
    items.ResetListPos();
    return items.GetNextInt(id) ? id : 0;
}

std::string VoipAction(const CISAPIData& request) {
    std::string action;
    if (request.GetFormString("Action", action, true)) return action;
    if (request.GetXMLFormString("Action", action, true)) return action;
    return "list";
}

namespace {
constexpr const char* kNoId = "An ID must be specified";
}

int CVoipServers::Run(PageEntry_t& entry) {
    RequireAdmin();
    m_id = VoipRowId(*m_request);
    const std::string action = VoipAction(*m_request);
    if (m_request->PageName() != "voipserver") {
        if (action == "delete") {
            if (m_id == 0) ORV_THROW(771, kNoId, 0, "");
            Delete();
        }
        entry.title = "VOIP Servers";
        List();
        return 0;
    }
    if (action == "insert" || action == "update") {
        if (action == "update" && m_id == 0) ORV_THROW(771, kNoId, 0, "");
        ReadForm();
        CheckDescription();
        m_row.m_VoipServerID = action == "insert" ? 0 : m_id;
        ApplyDefaultRule();
        if (action == "insert")
            m_row.Insert(*m_request->m_statement);
        else
            m_row.Update(*m_request->m_statement);
        return 0;
    }
    entry.title = m_id != 0 ? "Edit Voip Server" : "New Voip Server";
    Show();
    return 0;
}

void CVoipServers::ReadForm() {
    const CISAPIData& r = *m_request;
    r.GetXMLFormBuffer("Description", m_row.m_Description, sizeof m_row.m_Description - 1, false);
    if (!m_row.m_Description[0])
        ORV_THROW(1541, "Please specify a description for the voip server", 0, "Description");
    r.GetXMLFormByte("IsEnabled", m_row.m_IsEnabled, false);
    r.GetXMLFormByte("IsDefault", m_row.m_IsDefault, false);
    int type = 0;
    r.GetXMLFormInt("VoipServerTypeID", type, true);
    m_row.m_VoipServerTypeID = type;
    r.GetXMLFormBuffer("Url", m_row.m_Url, sizeof m_row.m_Url - 1, false);
    if (!m_row.m_Url[0]) ORV_THROW(1541, "Please specify a Url for the voip server", 0, "Url");
    int port = 0;
    r.GetXMLFormInt("Port", port, false);
    m_row.m_Port = port;
}

void CVoipServers::CheckDescription() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_id;
    int32_t other = 0;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(m_row.m_Description);
    q.BindCol(other);
    q.Execute("SELECT VoipServerID FROM VoipServers WHERE VoipServerID<>? AND Description=?");
    if (q.Fetch() == 0)
        ORV_THROW(1540,
                  "A Voip Server with that description already exists, please enter a unique "
                  "Description!",
                  0, "");
}

void CVoipServers::ApplyDefaultRule() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_row.m_VoipServerID;
    q.Initialize(1, 0);
    q.BindParam(id);
    if (m_row.m_IsDefault) {
        q.Execute("UPDATE VoipServers SET IsDefault=0 WHERE VoipServerID<>? ");
        return;
    }
    int32_t other = 0;
    q.BindCol(other);
    q.Execute("SELECT VoipServerID FROM VoipServers WHERE VoipServerID<>? AND IsDefault=1 ");
    if (q.Fetch() != 0) m_row.m_IsDefault = 1;
}

void CVoipServers::Delete() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_id;
    for (const char* sql : {"DELETE FROM VoipDialingCodes WHERE VoipServerID=? ",
                            "DELETE FROM VoipExtensions WHERE VoipServerID=? ",
                            "DELETE FROM VoipServers WHERE VoipServerID=?"}) {
        q.Initialize(1, 0);
        q.BindParam(id);
        q.Execute(sql);
    }
}

void CVoipServers::List() {
    RequireAdmin();
    CODBCQuery& q = *m_request->m_statement;
    TVoipServers row;
    q.Initialize(1, 0);
    q.BindCol(row.m_VoipServerID);
    q.BindCol(row.m_VoipServerTypeID);
    q.BindCol(row.m_Description, sizeof row.m_Description);
    q.BindCol(row.m_Url, sizeof row.m_Url);
    q.BindCol(row.m_Port);
    q.BindColBit(row.m_IsEnabled);
    q.BindColBit(row.m_IsDefault);
    q.Execute(
        "SELECT VoipServerID,VoipServerTypeID,Description,Url,Port,IsEnabled,IsDefault "
        "FROM VoipServers ORDER BY IsDefault DESC,Description ");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("VoipServers", nullptr, false, true);
    doc.EnterElement();
    while (q.Fetch() == 0) {
        doc.AddElement("Server", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "ID", row.m_VoipServerID);
        doc.SetAttribute(e, "Description", row.m_Description);
        doc.SetAttribute(e, "IsEnabled", row.m_IsEnabled);
        doc.SetAttribute(e, "TypeID", row.m_VoipServerTypeID);
        doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
        doc.SetAttribute(e, "Url", row.m_Url);
        doc.SetAttribute(e, "Port", row.m_Port);
    }
    doc.LeaveElement();
    WriteServerTypes();
}

void CVoipServers::WriteServerTypes() {
    CODBCQuery& q = *m_request->m_statement;
    int32_t id = 0;
    char description[256] = {};
    q.Initialize(1, 0);
    q.BindCol(id);
    q.BindCol(description, sizeof description);
    q.Execute("SELECT VoipServerTypeID,Description FROM VoipServerTypes ORDER BY Description");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("VoipServerTypes", nullptr, false, true);
    doc.EnterElement();
    while (q.Fetch() == 0) {
        doc.AddElement("Type", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "VSTID", id);
        doc.SetAttribute(doc.GetChild(), "Description", description);
    }
    doc.LeaveElement();
}

void CVoipServers::Show() {
    TVoipServers row;
    row.m_IsEnabled = 1;
    if (m_id > 0) {
        row.m_VoipServerID = m_id;
        if (row.Query(*m_request->m_statement) != 0) row = TVoipServers{};
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Server", nullptr, false, true);
    const int e = doc.GetChild();
    doc.SetAttribute(e, "ID", row.m_VoipServerID);
    doc.SetAttribute(e, "Description", row.m_Description);
    doc.SetAttribute(e, "IsEnabled", row.m_IsEnabled);
    doc.SetAttribute(e, "TypeID", row.m_VoipServerTypeID);
    doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
    doc.SetAttribute(e, "Url", row.m_Url);
    doc.SetAttribute(e, "Port", row.m_Port);
    WriteServerTypes();
}
