// Custom dictionary words: listing with the caller's access level, adding a word once per
// dictionary, and deleting posted entries in batches limited to the page's dictionary.
#include "pages/messages/CustomDictionary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/CustomDictionary.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr size_t kDeleteBatch = 25;

}  // namespace

int CCustomDictionary::Run(PageEntry_t&) {
    m_request->GetURLInt("AgentID", m_agentId, false);
    std::string action;
    m_request->GetXMLFormString("action", action, true);
    const bool change = action == "insert" || action == "delete";

    unsigned char level = 4;
    if (m_agentId == 0)
        RequireAdmin();
    else
        level = RequireAccess(kObjectAgent, m_agentId, change ? 3 : 2);

    if (action == "insert")
        Insert();
    else if (action == "delete")
        Delete();
    else
        List(level);
    return 0;
}

void CCustomDictionary::List(unsigned char level) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Access", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Level", int(level));

    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    int32_t agentId = m_agentId;
    query.BindParam(agentId);
    TCustomDictionary row;
    query.BindCol(row.m_CustomDictionaryID, &row.m_CustomDictionaryIDLen);
    query.BindCol(row.m_Word, sizeof row.m_Word, &row.m_WordLen);
    query.Execute("SELECT CustomDictionaryID, Word FROM CustomDictionary WHERE AgentID=?");
    while (query.Fetch() == 0) {
        doc.AddElement("CUSTOM_ENTRY", nullptr, false, true);
        doc.EnterElement();
        doc.SetAttribute(doc.GetCurrent(), "ID", row.m_CustomDictionaryID);
        doc.AddElement("WORD", row.m_WordLen == SQL_NULL_DATA ? "" : row.m_Word, false, true);
        doc.LeaveElement();
    }
}

void CCustomDictionary::Insert() {
    TCustomDictionary row;
    m_request->GetXMLFormBuffer("WORD", row.m_Word, sizeof row.m_Word, false);
    row.m_AgentID = m_agentId;

    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    int32_t agentId = m_agentId;
    query.BindParam(agentId);
    query.BindParam(row.m_Word);
    int32_t found = 0;
    SQLLEN foundLen = 0;
    query.BindCol(found, &foundLen);
    query.Execute("SELECT CustomDictionaryID FROM CustomDictionary WHERE AgentID=? AND Word=?");
    const bool exists = query.Fetch() == 0;
    query.Reset(true);
    if (exists)
        throw CORVException("CustomDictionary", __LINE__, 1541,
                            "The specified word already exists in the custom dictionary", 0,
                            "WORD");
    row.Insert(query);
}

void CCustomDictionary::Delete() {
    std::string list;
    m_request->GetXMLFormString("selectID", list, false);
    std::vector<int32_t> ids;
    CORVString items(list);
    items.ResetListPos();
    int id = 0;
    while (items.GetNextInt(id)) ids.push_back(id);

    CODBCQuery& query = *m_request->m_statement;
    CDbTransaction transaction(query);
    for (size_t first = 0; first < ids.size(); first += kDeleteBatch) {
        const size_t count = std::min(kDeleteBatch, ids.size() - first);
        std::string sql =
            "DELETE FROM CustomDictionary WHERE AgentID=? AND CustomDictionaryID IN (";
        for (size_t i = 0; i < count; ++i) sql += i ? ",?" : "?";
        sql += ")";
        query.Initialize(1, 0);
        int32_t agentId = m_agentId;
        query.BindParam(agentId);
        for (size_t i = 0; i < count; ++i) query.BindParam(ids[first + i]);
        query.Execute(sql.c_str());
        query.Reset(true);
    }
    transaction.Commit();
}
