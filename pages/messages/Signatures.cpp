// Signatures of agents and groups: the lists, the edit form, saving with unique names and one
// default per owner and object, and deleting. The cached signature lists are flagged for
// reloading after each change.
#include "pages/messages/Signatures.h"

#include <strings.h>

#include <cstring>

#include "db/ODBCQuery.h"
#include "db/records/Signatures.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

constexpr int kObjectNone = 0;

[[noreturn]] void FailMissing(int line) {
    throw CORVException("Signatures", line, 771, CORVString(5u), 1, "");
}

[[noreturn]] void FailInvalid(int line, const char* message, const char* field) {
    throw CORVException("Signatures", line, 1541, message, 0, field);
}

}  // namespace

int CSignatures::Run(PageEntry_t& entry) {
    if (!m_request->GetURLInt("selectId", m_id, true)) {
        std::string list;
        if (m_request->GetXMLFormString("selectId", list, true)) {
            CORVString items(list);
            items.ResetListPos();
            if (!items.GetNextInt(m_id)) m_id = 0;
        }
    }
    std::string action;
    m_request->GetXMLFormString("Action", action, true);

    if (strcasecmp(m_request->PageName().c_str(), "editsignaturepref") != 0) {
        if (action == "delete")
            Delete();
        else
            List();
    } else if (m_request->IsXMLRequest()) {
        Save();
    } else {
        if (m_id == 0) entry.title = "New Signature";
        Show();
    }
    return 0;
}

bool CSignatures::IsInternetExplorer(const CISAPIData* request) {
    return request->m_browserSession &&
           request->m_browserSession->UserAgent.rfind("Internet.Explorer", 0) == 0;
}

std::string CSignatures::TextForEditor(const std::string& text, bool internetExplorer) {
    if (internetExplorer) return text;
    const size_t lt = text.find('<');
    if (lt != std::string::npos && text.find('>', lt) != std::string::npos) return text;
    CORVString html(text);
    html.TextToHtml();
    return html.str();
}

void CSignatures::RequireOwnerAccess(int agentId, int groupId, unsigned char level) {
    if (groupId != 0)
        RequireAccess(kObjectGroup, groupId, level);
    else
        RequireAccess(kObjectAgent, agentId, level);
}

void CSignatures::ListTicketObjects() {
    CXMLDocument& doc = PageDoc();
    ListTicketBoxNames(doc);
    std::string xml;
    m_request->m_cache->m_TicketCategoryNames.GetXML(xml);
    if (xml.empty()) xml = "<TicketCategoryNames/>";
    doc.AddSubDocument(xml, false, true);
}

void CSignatures::List() {
    int agentId = 0, groupId = 0;
    m_request->GetURLInt("AgentID", agentId, true);
    m_request->GetURLInt("GroupID", groupId, true);

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Parameters", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "GroupID", groupId);
    std::string name;
    GetGroupName(groupId, name);
    doc.SetAttribute(doc.GetCurrent(), "GroupName", name);
    doc.SetAttribute(doc.GetCurrent(), "AgentID", agentId);
    name.clear();
    GetAgentName(agentId, name);
    doc.SetAttribute(doc.GetCurrent(), "AgentName", name);
    doc.LeaveElement();

    CODBCQuery& query = *m_request->m_statement;
    const int32_t ownerId = groupId != 0 ? groupId : agentId;
    query.Initialize(1, 0);
    const char* sql;
    if (groupId != 0) {
        RequireAccess(kObjectGroup, groupId, 2);
        query.BindParam(ownerId);
        sql =
            "SELECT SignatureID,AgentID,GroupID,ObjectTypeID,ActualID,Name,Signature FROM "
            "Signatures WHERE GroupID=? ORDER BY Name";
    } else if (agentId != 0) {
        RequireAccess(kObjectAgent, agentId, 2);
        query.BindParam(ownerId);
        query.BindParam(ownerId);
        sql =
            "SELECT Signatures.SignatureID,Signatures.AgentID,Signatures.GroupID,"
            "Signatures.ObjectTypeID,Signatures.ActualID,Signatures.Name,Signatures.Signature "
            "FROM Signatures LEFT OUTER JOIN AgentGroupings ON Signatures.GroupID = "
            "AgentGroupings.GroupID WHERE Signatures.AgentID=? OR AgentGroupings.AgentID=? "
            "ORDER BY Signatures.GroupID, Signatures.AgentID, Signatures.Name";
    } else {
        RequireAdmin();
        sql =
            "SELECT Signatures.SignatureID,Signatures.AgentID,Signatures.GroupID,"
            "Signatures.ObjectTypeID,Signatures.ActualID,Signatures.Name,Signatures.Signature "
            "FROM Signatures LEFT OUTER JOIN Groups ON Signatures.GroupID = Groups.GroupID "
            "LEFT OUTER JOIN Agents ON Signatures.AgentID = Agents.AgentID "
            "ORDER BY Agents.Name, Groups.GroupName, Signatures.Name";
    }
    TSignatures row;
    query.BindCol(row.m_SignatureID, &row.m_SignatureIDLen);
    query.BindCol(row.m_AgentID, &row.m_AgentIDLen);
    query.BindCol(row.m_GroupID, &row.m_GroupIDLen);
    query.BindCol(row.m_ObjectTypeID, &row.m_ObjectTypeIDLen);
    query.BindCol(row.m_ActualID, &row.m_ActualIDLen);
    query.BindCol(row.m_Name, sizeof row.m_Name, &row.m_NameLen);
    query.Execute(sql);
    while (query.Fetch() == 0) {
        query.GetData(SQL_C_CHAR, &row.m_Signature.m_pBuf, &row.m_Signature.m_nAlloc,
                      &row.m_Signature.m_nLen);
        const bool group = row.m_GroupID != 0;
        doc.AddElement(group ? "GroupSignature" : "AgentSignature", nullptr, false, true);
        doc.EnterElement();
        const int e = doc.GetCurrent();
        doc.SetAttribute(e, "ID", row.m_SignatureID);
        doc.SetAttribute(e, "AgentID", row.m_AgentID);
        AddAgentNameAttrib("AgentName", row.m_AgentID, "");
        doc.SetAttribute(e, "GroupID", row.m_GroupID);
        AddGroupNameAttrib("GroupName", row.m_GroupID);
        doc.SetAttribute(e, "Name", row.m_Name);
        doc.SetAttribute(e, "ActualID", row.m_ActualID);
        doc.SetAttribute(e, "ObjectTypeID", row.m_ObjectTypeID);
        doc.SetElementData(
            e, row.m_Signature.m_nLen == SQL_NULL_DATA ? "" : row.m_Signature.c_str(), true);
        doc.LeaveElement();
    }
    ListTicketObjects();
}

void CSignatures::Show() {
    TSignatures row;
    if (m_id != 0) {
        row.m_SignatureID = m_id;
        if (row.Query(*m_request->m_statement) != 0) FailMissing(__LINE__);
        RequireOwnerAccess(row.m_AgentID, row.m_GroupID, 3);
    } else {
        int agentId = 0, groupId = 0;
        m_request->GetURLInt("AgentID", agentId, true);
        m_request->GetURLInt("GroupID", groupId, true);
        row.m_AgentID = agentId;
        row.m_GroupID = groupId;
    }
    int askGroup = 0;
    m_request->GetURLInt("Group", askGroup, true);
    const bool group = row.m_GroupID != 0 || askGroup != 0;

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Signatures", nullptr, false, true);
    doc.EnterElement();
    const int owner = doc.GetCurrent();
    doc.SetAttribute(owner, "Type", group ? "Group" : "Agent");
    const int ownerId = group ? row.m_GroupID : row.m_AgentID;
    doc.SetAttribute(owner, "ID", ownerId);
    std::string name;
    if (group)
        GetGroupName(ownerId, name);
    else
        GetAgentName(ownerId, name);
    doc.SetAttribute(owner, "Name", name);
    doc.AddElement("Signature", nullptr, false, true);
    const int e = doc.GetChild();
    doc.SetAttribute(e, "ID", row.m_SignatureID);
    doc.SetAttribute(e, "Name", row.m_Name);
    doc.SetAttribute(e, "ActualID", row.m_ActualID);
    doc.SetAttribute(e, "ObjectTypeID", row.m_ObjectTypeID);
    doc.SetElementData(e, TextForEditor(row.m_Signature.c_str(), IsInternetExplorer(m_request)),
                       true);
    doc.LeaveElement();

    if (m_id == 0 && ownerId == 0) {
        if (group)
            ListGroupNames();
        else
            ListAllAgentNames();
    }
    ListTicketObjects();
}

void CSignatures::Save() {
    TSignatures row;
    std::string text;
    m_request->GetXMLFormString("SignatureText", text, false);
    CORVString stored(text);
    stored.ConvertTempIdImages(false);
    row.m_Signature.Set(stored.str());
    m_request->GetXMLFormBuffer("Name", row.m_Name, sizeof row.m_Name, false);

    std::string type;
    m_request->GetXMLFormString("Type", type, false);
    int ownerId = 0;
    m_request->GetXMLFormInt("TypeID", ownerId, false);
    if (type == "Group")
        row.m_GroupID = ownerId;
    else if (type == "Agent")
        row.m_AgentID = ownerId;
    else
        FailMissing(__LINE__);
    int id = 0;
    m_request->GetXMLFormInt("ID", id, false);
    row.m_SignatureID = id;

    std::string tbOrTc;
    m_request->GetXMLFormString("TbOrTc", tbOrTc, false);
    int objectId = 0;
    if (tbOrTc == "Tb") {
        m_request->GetXMLFormInt("Tb", objectId, false);
        row.m_ObjectTypeID = kObjectTicketBox;
    } else {
        m_request->GetXMLFormInt("Tc", objectId, false);
        row.m_ObjectTypeID = kObjectTicketCategory;
    }
    if (objectId == 1)
        FailInvalid(__LINE__, "Default Signatures cannot be associated with Unassigned Objects",
                    "Unassigned Objects");
    if (objectId != 0) {
        row.m_ActualID = objectId;
    } else {
        row.m_ActualID = 0;
        row.m_ObjectTypeID = kObjectNone;
    }

    const bool group = row.m_GroupID != 0;
    CODBCQuery& query = *m_request->m_statement;
    const int32_t signatureId = row.m_SignatureID;
    int32_t found = 0;
    query.Initialize(1, 0);
    query.BindParam(row.m_Name);
    query.BindParam(signatureId);
    query.BindParam(ownerId);
    query.BindCol(found);
    query.Execute(group ? "SELECT SignatureID FROM Signatures WHERE Name=? AND SignatureID<>? AND "
                          "GroupID=?"
                        : "SELECT SignatureID FROM Signatures WHERE Name=? AND SignatureID<>? AND "
                          "AgentID=?");
    if (query.Fetch() == 0) FailInvalid(__LINE__, "Signature names must be unique", "Name");
    if (row.m_ObjectTypeID > 0 && row.m_ActualID > 0) {
        query.Initialize(1, 0);
        query.BindParam(signatureId);
        query.BindParam(row.m_ObjectTypeID);
        query.BindParam(row.m_ActualID);
        query.BindParam(ownerId);
        query.BindCol(found);
        query.Execute(group ? "SELECT SignatureID FROM Signatures WHERE SignatureID<>? AND "
                              "ObjectTypeID=? AND ActualID=? AND GroupID=?"
                            : "SELECT SignatureID FROM Signatures WHERE SignatureID<>? AND "
                              "ObjectTypeID=? AND ActualID=? AND AgentID=?");
        if (query.Fetch() == 0)
            FailInvalid(__LINE__, "Duplicate default signature detected", "Object");
    }

    if (row.m_SignatureID == 0) {
        if (ownerId == 0) FailMissing(__LINE__);
        RequireOwnerAccess(row.m_AgentID, row.m_GroupID, 3);
        row.Insert(query);
    } else {
        TSignatures stored;
        stored.m_SignatureID = row.m_SignatureID;
        if (stored.Query(query) != 0) FailMissing(__LINE__);
        RequireOwnerAccess(stored.m_AgentID, stored.m_GroupID, 3);
        if (ownerId == 0) FailMissing(__LINE__);
        RequireOwnerAccess(row.m_AgentID, row.m_GroupID, 3);
        if (row.Update(query) != 1) FailMissing(__LINE__);
    }
    InvalidateSignatures(false);
}

void CSignatures::Delete() {
    TSignatures row;
    if (!m_request->m_cache->m_Signatures.Find(m_id, row)) FailMissing(__LINE__);
    RequireOwnerAccess(row.m_AgentID, row.m_GroupID, 3);
    TSignatures target;
    target.m_SignatureID = m_id;
    if (target.Delete(*m_request->m_statement) != 1) FailMissing(__LINE__);
    InvalidateSignatures(false);
}
