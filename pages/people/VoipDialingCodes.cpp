// Dialing codes of a telephony server: list, show, save with a description unique per server
// and one default per server, and delete.
#include "pages/people/VoipDialingCodes.h"

#include <string>

#include "db/ODBCQuery.h"
#include "db/records/VoipServers.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/people/VoipServers.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {
constexpr const char* kNoId = "An ID must be specified";
}

int CVoipDialingCodes::Run(PageEntry_t& entry) {
    RequireAdmin();
    m_id = VoipRowId(*m_request);
    const std::string action = VoipAction(*m_request);
    if (m_request->PageName() != "voipdialingcode") {
        if (action == "delete") {
            if (m_id == 0) ORV_THROW(771, kNoId, 0, "");
            const int32_t id = m_id;
            CODBCQuery& q = *m_request->m_statement;
            q.Initialize(1, 0);
            q.BindParam(id);
            q.Execute("DELETE FROM VoipDialingCodes WHERE VoipDialingCodeID=?");
        }
        entry.title = "VOIP Dial Codes";
        List();
        return 0;
    }
    if (action == "insert" || action == "update") {
        if (action == "update" && m_id == 0) ORV_THROW(771, kNoId, 0, "");
        ReadForm();
        CheckDescription();
        m_row.m_VoipDialingCodeID = action == "insert" ? 0 : m_id;
        ApplyDefaultRule();
        if (action == "insert")
            m_row.Insert(*m_request->m_statement);
        else
            m_row.Update(*m_request->m_statement);
        return 0;
    }
    entry.title = m_id != 0 ? "Edit Voip Dial Code" : "New Voip Dial Code";
    Show();
    return 0;
}

int CVoipDialingCodes::RequireServerId() {
    int vsid = 0;
    if (!m_request->GetURLInt("VSID", vsid, true)) ORV_THROW(771, kNoId, 0, "");
    return vsid;
}

void CVoipDialingCodes::ReadForm() {
    const CISAPIData& r = *m_request;
    r.GetXMLFormBuffer("Description", m_row.m_Description, sizeof m_row.m_Description - 1, false);
    if (!m_row.m_Description[0])
        ORV_THROW(1541, "Please specify a description for the dialing code", 0, "Description");
    int server = 0;
    r.GetXMLFormInt("VoipServerID", server, false);
    m_row.m_VoipServerID = server;
    r.GetXMLFormByte("IsEnabled", m_row.m_IsEnabled, false);
    r.GetXMLFormByte("IsDefault", m_row.m_IsDefault, false);
    r.GetXMLFormBuffer("DialingCode", m_row.m_DialingCode, sizeof m_row.m_DialingCode - 1, false);
}

void CVoipDialingCodes::CheckDescription() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_id, server = m_row.m_VoipServerID;
    int32_t other = 0;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(m_row.m_Description);
    q.BindParam(server);
    q.BindCol(other);
    q.Execute(
        "SELECT VoipDialingCodeID FROM VoipDialingCodes WHERE VoipDialingCodeID<>? AND "
        "Description=? AND VoipServerID=? ");
    if (q.Fetch() == 0)
        ORV_THROW(1540,
                  "A Voip Dialing Code with that description already exists, please enter a "
                  "unique Description!",
                  0, "");
}

void CVoipDialingCodes::ApplyDefaultRule() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_row.m_VoipDialingCodeID, server = m_row.m_VoipServerID;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(server);
    if (m_row.m_IsDefault) {
        q.Execute(
            "UPDATE VoipDialingCodes SET IsDefault=0 WHERE VoipDialingCodeID<>? AND "
            "VoipServerID=? ");
        return;
    }
    int32_t other = 0;
    q.BindCol(other);
    q.Execute(
        "SELECT VoipDialingCodeID FROM VoipDialingCodes WHERE VoipDialingCodeID<>? AND "
        "IsDefault=1 AND VoipServerID=? ");
    if (q.Fetch() != 0) m_row.m_IsDefault = 1;
}

void CVoipDialingCodes::List() {
    RequireAdmin();
    const int32_t vsid = RequireServerId();
    TVoipServers server;
    server.m_VoipServerID = vsid;
    CODBCQuery& q = *m_request->m_statement;
    if (server.Query(q) != 0) server.m_Description[0] = '\0';

    TVoipDialingCodes row;
    q.Initialize(1, 0);
    q.BindParam(vsid);
    q.BindCol(row.m_VoipDialingCodeID);
    q.BindCol(row.m_Description, sizeof row.m_Description);
    q.BindCol(row.m_DialingCode, sizeof row.m_DialingCode);
    q.BindColBit(row.m_IsEnabled);
    q.BindColBit(row.m_IsDefault);
    q.Execute(
        "SELECT VoipDialingCodeID,Description,DialingCode,IsEnabled,IsDefault FROM "
        "VoipDialingCodes WHERE VoipServerID=? ORDER BY IsDefault DESC,Description ");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("VoipDialingCodes", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "VSID", vsid);
    doc.SetAttribute(doc.GetChild(), "ServerDescription", server.m_Description);
    doc.EnterElement();
    while (q.Fetch() == 0) {
        doc.AddElement("DialingCode", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "ID", row.m_VoipDialingCodeID);
        doc.SetAttribute(e, "Description", row.m_Description);
        doc.SetAttribute(e, "IsEnabled", row.m_IsEnabled);
        doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
        doc.SetAttribute(e, "DialingCode", row.m_DialingCode);
    }
    doc.LeaveElement();
}

void CVoipDialingCodes::Show() {
    TVoipDialingCodes row;
    row.m_IsEnabled = 1;
    row.m_VoipServerID = RequireServerId();
    if (m_id > 0) {
        row.m_VoipDialingCodeID = m_id;
        if (row.Query(*m_request->m_statement) != 0) row = TVoipDialingCodes{};
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("DialingCode", nullptr, false, true);
    const int e = doc.GetChild();
    doc.SetAttribute(e, "ID", row.m_VoipDialingCodeID);
    doc.SetAttribute(e, "VSID", row.m_VoipServerID);
    doc.SetAttribute(e, "Description", row.m_Description);
    doc.SetAttribute(e, "IsEnabled", row.m_IsEnabled);
    doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
    doc.SetAttribute(e, "DialingCode", row.m_DialingCode);
}
