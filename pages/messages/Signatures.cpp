// Signatures of agents and groups: the lists, the edit form, saving with unique names and one
// default per owner and object, and deleting. The cached signature lists are flagged for
// reloading after each change.
#include "pages/messages/Signatures.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/records/Signatures.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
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

struct SignatureRow {
    int32_t id = 0;
    int32_t agentId = 0;
    int32_t groupId = 0;
    int32_t objectTypeId = 0;
    int32_t actualId = 0;
    std::string name;
    std::string signature;
    auto Columns() {
        return std::tie(id, agentId, groupId, objectTypeId, actualId, name, signature);
    }
};
const CStatement<SignatureRow(int32_t)> kOfGroup{
    "Signatures.OfGroup",
    "SELECT SignatureID,AgentID,GroupID,ObjectTypeID,ActualID,Name,Signature FROM "
    "Signatures WHERE GroupID=? ORDER BY Name"};
const CStatement<SignatureRow(int32_t, int32_t)> kOfAgent{
    "Signatures.OfAgent",
    "SELECT Signatures.SignatureID,Signatures.AgentID,Signatures.GroupID,"
    "Signatures.ObjectTypeID,Signatures.ActualID,Signatures.Name,Signatures.Signature "
    "FROM Signatures LEFT OUTER JOIN AgentGroupings ON Signatures.GroupID = "
    "AgentGroupings.GroupID WHERE Signatures.AgentID=? OR AgentGroupings.AgentID=? "
    "ORDER BY Signatures.GroupID, Signatures.AgentID, Signatures.Name"};
const CStatement<SignatureRow()> kAll{
    "Signatures.All",
    "SELECT Signatures.SignatureID,Signatures.AgentID,Signatures.GroupID,"
    "Signatures.ObjectTypeID,Signatures.ActualID,Signatures.Name,Signatures.Signature "
    "FROM Signatures LEFT OUTER JOIN Groups ON Signatures.GroupID = Groups.GroupID "
    "LEFT OUTER JOIN Agents ON Signatures.AgentID = Agents.AgentID "
    "ORDER BY Agents.Name, Groups.GroupName, Signatures.Name"};

// A name is unique and an object has one default signature per owner: [0] for agents, [1] for
// groups.
const CStatement<int32_t(std::string, int32_t, int32_t)> kNameTaken[] = {
    {"Signatures.AgentNameTaken",
     "SELECT SignatureID FROM Signatures WHERE Name=? AND SignatureID<>? AND AgentID=?"},
    {"Signatures.GroupNameTaken",
     "SELECT SignatureID FROM Signatures WHERE Name=? AND SignatureID<>? AND GroupID=?"},
};
const CStatement<int32_t(int32_t, int32_t, int32_t, int32_t)> kDefaultTaken[] = {
    {"Signatures.AgentDefaultTaken",
     "SELECT SignatureID FROM Signatures WHERE SignatureID<>? AND "
     "ObjectTypeID=? AND ActualID=? AND AgentID=?"},
    {"Signatures.GroupDefaultTaken",
     "SELECT SignatureID FROM Signatures WHERE SignatureID<>? AND "
     "ObjectTypeID=? AND ActualID=? AND GroupID=?"},
};

}  // namespace

int CSignatures::Run(PageEntry_t& entry) {
    if (!m_request->GetURLInt("selectId", m_id, true)) {
        std::string list;
        if (m_request->GetXMLFormString("selectId", list, true)) {
            // The first of the ticked signatures.
            const std::vector<int> ids = ParseFormIdList(list, "selectId");
            m_id = ids.empty() ? 0 : ids.front();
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
    {
        CXMLScope parameters(doc, "Parameters");
        parameters.Attr("GroupID", groupId);
        std::string name;
        GetGroupName(groupId, name);
        parameters.Attr("GroupName", name).Attr("AgentID", agentId);
        name.clear();
        GetAgentName(agentId, name);
        parameters.Attr("AgentName", name);
    }

    std::vector<SignatureRow> rows;
    if (groupId != 0) {
        RequireAccess(kObjectGroup, groupId, 2);
        rows = kOfGroup.All(Db(), groupId);
    } else if (agentId != 0) {
        RequireAccess(kObjectAgent, agentId, 2);
        rows = kOfAgent.All(Db(), agentId, agentId);
    } else {
        RequireAdmin();
        rows = kAll.All(Db());
    }
    for (const SignatureRow& row : rows) {
        CXMLScope signature(doc, row.groupId != 0 ? "GroupSignature" : "AgentSignature");
        signature.Attr("ID", row.id).Attr("AgentID", row.agentId);
        AddAgentNameAttrib("AgentName", row.agentId, "");
        signature.Attr("GroupID", row.groupId);
        AddGroupNameAttrib("GroupName", row.groupId);
        signature.Attr("Name", row.name)
            .Attr("ActualID", row.actualId)
            .Attr("ObjectTypeID", row.objectTypeId)
            .Text(row.signature, true);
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
    const int ownerId = group ? row.m_GroupID : row.m_AgentID;
    {
        CXMLScope owner(doc, "Signatures");
        owner.Attr("Type", group ? "Group" : "Agent").Attr("ID", ownerId);
        std::string name;
        if (group)
            GetGroupName(ownerId, name);
        else
            GetAgentName(ownerId, name);
        owner.Attr("Name", name);
        CXMLChild(doc, "Signature")
            .Attr("ID", row.m_SignatureID)
            .Attr("Name", row.m_Name)
            .Attr("ActualID", row.m_ActualID)
            .Attr("ObjectTypeID", row.m_ObjectTypeID)
            .Text(TextForEditor(row.m_Signature.c_str(), IsInternetExplorer(m_request)), true);
    }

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
    if (kNameTaken[group ? 1 : 0].One(Db(), row.m_Name, row.m_SignatureID, ownerId))
        FailInvalid(__LINE__, "Signature names must be unique", "Name");
    if (row.m_ObjectTypeID > 0 && row.m_ActualID > 0 &&
        kDefaultTaken[group ? 1 : 0].One(Db(), row.m_SignatureID, row.m_ObjectTypeID,
                                         row.m_ActualID, ownerId))
        FailInvalid(__LINE__, "Duplicate default signature detected", "Object");

    CODBCQuery& query = *m_request->m_statement;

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
