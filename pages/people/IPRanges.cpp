// The login address restrictions. Addresses are kept as 32-bit numbers, first part in the
// highest byte, in a signed column: 128.0.0.0 and above are stored as negative numbers.
#include "pages/people/IPRanges.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr const char* kSource = "pages/people/IPRanges.cpp";

[[noreturn]] void Fail(int line) {
    throw CORVException(kSource, line, 771, CORVString(5u), 1, "");
}

std::string Dotted(int32_t address) {
    char text[16];
    IPToString(static_cast<DWORD>(address), text);
    return text;
}

int32_t Stored(const std::string& dotted) {
    return static_cast<int32_t>(StringToIP(dotted));
}

// Adds "IPRange" (ID, LowerRange, UpperRange) as the next child of the current element.
void AddRange(CXMLDocument& doc, int32_t id, int32_t lower, int32_t upper) {
    doc.AddElement("IPRange", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", id);
    doc.SetAttribute(doc.GetChild(), "LowerRange", Dotted(lower));
    doc.SetAttribute(doc.GetChild(), "UpperRange", Dotted(upper));
}

}  // namespace

int CIPRanges::Run(PageEntry_t&) {
    RequireAdmin();
    std::string action;
    m_request->GetXMLFormString("action", action, true);
    // Only the key as the menu writes it shows and saves; other spellings reach the lists.
    if (m_request->PageName() == "ipranges") {
        if (action == "update")
            SaveRanges();
        else
            ShowRanges();
    } else {
        ListAllRanges();
    }
    return 0;
}

void CIPRanges::ShowRanges() {
    int agentId = 0, groupId = 0;
    m_request->GetURLInt("agentID", agentId, true);
    m_request->GetURLInt("groupID", groupId, true);
    CXMLDocument& doc = PageDoc();

    if ((agentId != 0) == (groupId != 0)) {
        ListGroupNames();
        ListAllAgentNames();
        doc.SetAttribute(doc.GetChild(), "MaxID", 0);
        return;
    }

    const bool forAgent = agentId != 0;
    const int32_t owner = forAgent ? agentId : groupId;
    std::string name;
    if (forAgent)
        GetAgentName(owner, name);
    else
        GetGroupName(owner, name);
    doc.AddElement("IPRanges", nullptr, false, true);
    doc.EnterElement();
    const int list = doc.GetCurrent();
    doc.SetAttribute(list, "Type", forAgent ? "Agent" : "Group");
    doc.SetAttribute(list, "ID", owner);
    doc.SetAttribute(list, "Name", name);

    CODBCQuery& query = *m_request->m_statement;
    TIPRanges& r = m_range;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(owner);
    query.BindCol(r.m_IPRangeID, &len);
    query.BindCol(r.m_AgentID, &len);
    query.BindCol(r.m_GroupID, &len);
    query.BindCol(r.m_LowerRange, &len);
    query.BindCol(r.m_UpperRange, &len);
    query.Execute(forAgent ? "SELECT IPRangeID,AgentID,GroupID,LowerRange,UpperRange FROM "
                             "IPRanges WHERE GroupID=0 AND AgentID=? ORDER BY AgentID"
                           : "SELECT IPRangeID,AgentID,GroupID,LowerRange,UpperRange FROM "
                             "IPRanges WHERE AgentID=0 AND GroupID=? ORDER BY GroupID");
    int maxId = 0;
    while (query.Fetch() == 0) {
        AddRange(doc, r.m_IPRangeID, r.m_LowerRange, r.m_UpperRange);
        if (r.m_IPRangeID + 1 > maxId) maxId = r.m_IPRangeID + 1;
    }
    doc.LeaveElement();
    doc.SetAttribute(list, "MaxID", maxId);
}

void CIPRanges::ListAllRanges() {
    const char* page = m_request->PageName().c_str();
    const bool byAgent = strcasecmp(page, "agent_ipaccess") == 0;
    if (!byAgent && strcasecmp(page, "group_ipaccess") != 0) return;

    CXMLDocument& doc = PageDoc();
    doc.SavePosition("ranges");
    CODBCQuery& query = *m_request->m_statement;
    TIPRanges& r = m_range;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindCol(r.m_IPRangeID, &len);
    query.BindCol(r.m_AgentID, &len);
    query.BindCol(r.m_GroupID, &len);
    query.BindCol(r.m_LowerRange, &len);
    query.BindCol(r.m_UpperRange, &len);
    query.Execute(byAgent ? "SELECT IPRangeID,IPRanges.AgentID,GroupID,LowerRange,UpperRange FROM "
                            "IPRanges INNER JOIN Agents on IPRanges.AgentID = Agents.AgentID "
                            "WHERE GroupID=0 AND Agents.IsDeleted=0 ORDER BY Agents.Name"
                          : "SELECT IPRangeID,AgentID,IPRanges.GroupID,LowerRange,UpperRange FROM "
                            "IPRanges INNER JOIN Groups ON IPRanges.GroupID=Groups.GroupID WHERE "
                            "AgentID=0 AND Groups.IsDeleted=0 ORDER BY Groups.GroupName");
    bool open = false;
    int32_t previous = 0;
    while (query.Fetch() == 0) {
        const int32_t owner = byAgent ? r.m_AgentID : r.m_GroupID;
        if (!open || owner != previous) {
            if (open) doc.LeaveElement();
            std::string name;
            if (byAgent)
                GetAgentName(owner, name);
            else
                GetGroupName(owner, name);
            doc.AddElement(byAgent ? "Agent" : "Group", nullptr, false, true);
            doc.EnterElement();
            doc.SetAttribute(doc.GetCurrent(), "ID", owner);
            doc.SetAttribute(doc.GetCurrent(), "Name", name);
            open = true;
            previous = owner;
        }
        AddRange(doc, r.m_IPRangeID, r.m_LowerRange, r.m_UpperRange);
    }
    doc.RestorePosition("ranges");
}

void CIPRanges::SaveRanges() {
    CISAPIData& req = *m_request;
    int agentId = 0, groupId = 0;
    // Rows numbered at or above maxId are new ones from the browser. A form that names its
    // owner directly carries no boundary: then every row whose id the owner has is kept.
    int maxId = INT_MAX;
    if (!req.GetXMLFormInt("AgentID", agentId, true) &&
        !req.GetXMLFormInt("GroupID", groupId, true)) {
        int id = 0;
        std::string type;
        req.GetXMLFormInt("ID", id, false);
        req.GetXMLFormInt("MaxID", maxId, false);
        req.GetXMLFormString("Type", type, false);
        if (type == "Agent")
            agentId = id;
        else if (type == "Group")
            groupId = id;
        else
            Fail(__LINE__);
    }
    if (agentId <= 0 && groupId <= 0) Fail(__LINE__);

    std::string list;
    req.GetXMLFormString("IDCollection", list, false);
    std::vector<TIPRanges> rows;
    char name[32];
    for (int n : ParseFormIdList(list, "IDCollection")) {
        std::string lower, upper;
        std::snprintf(name, sizeof name, "LowerRange%d", n);
        const bool hasLower = req.GetXMLFormString(name, lower, true);
        std::snprintf(name, sizeof name, "UpperRange%d", n);
        const bool hasUpper = req.GetXMLFormString(name, upper, true);
        if (!hasLower || !hasUpper) continue;
        TIPRanges row;
        row.m_IPRangeID = n;
        row.m_AgentID = agentId;
        row.m_GroupID = groupId;
        row.m_LowerRange = Stored(lower);
        row.m_UpperRange = Stored(upper);
        rows.push_back(row);
    }

    CODBCQuery& query = *m_request->m_statement;
    const int32_t agentParam = agentId, groupParam = groupId;
    std::set<int32_t> stored;
    int32_t storedId = 0;
    SQLLEN len = 0;
    CDbTransaction transaction(query);
    query.Initialize(1, 0);
    query.BindParam(agentParam);
    query.BindParam(groupParam);
    query.BindCol(storedId, &len);
    query.Execute("SELECT IPRangeID FROM IPRanges WHERE AgentID=? AND GroupID=?");
    while (query.Fetch() == 0) stored.insert(storedId);

    std::set<int32_t> kept;
    for (const TIPRanges& row : rows) kept.insert(row.m_IPRangeID);
    for (int32_t id : stored) {
        if (kept.count(id)) continue;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute("DELETE FROM IPRanges WHERE IPRangeID=?");
    }
    for (TIPRanges& row : rows) {
        if (stored.count(row.m_IPRangeID) && row.m_IPRangeID < maxId)
            row.Update(query);
        else
            row.Insert(query);
    }
    transaction.Commit();
}
