// Header and footer pages: list, show, insert, new version (retire and repoint) and retire of
// the versioned texts that ticket boxes put around their outgoing messages.
#include "pages/tickets/TicketBoxTextPage.h"

#include <strings.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/ListCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

void CTicketBoxTextPage::Fail(int code, const char* text) {
    ORV_THROW(code, text, 0, m_kind.exceptionName);
}

int CTicketBoxTextPage::Run(PageEntry_t& entry) {
    RequireAdmin();
    int id = 0;
    if (!m_request->GetURLInt("selectId", id, true)) {
        std::string selection;
        if (m_request->GetXMLFormString("selectId", selection, true)) {
            const std::vector<int> ids = ParseFormIdList(selection, "selectId");
            if (!ids.empty()) id = ids.front();
        }
    }
    std::string action;
    m_request->GetXMLFormString("Action", action, true);

    if (strcasecmp(m_request->PageName().c_str(), m_kind.editPage) != 0) {
        if (action == "delete")
            Retire(id);
        else
            List();
    } else if (m_request->IsXMLRequest()) {
        Save();
    } else {
        if (id == 0) entry.title = m_kind.newTitle;
        Show(entry, id);
    }
    return 0;
}

void CTicketBoxTextPage::List() {
    CODBCQuery& query = *m_request->m_statement;
    int32_t id = 0;
    char description[126] = {};
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindCol(id);
    query.BindCol(description, sizeof description, &len);
    const std::string sql = std::string("SELECT ") + m_kind.idColumn + ",Description FROM " +
                            m_kind.table + " WHERE IsDeleted=0 ORDER BY Description";
    query.Execute(sql.c_str());
    CXMLDocument& doc = PageDoc();
    while (query.Fetch() == 0) {
        if (len < 0) description[0] = '\0';
        doc.AddElement(m_kind.element, nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", id);
        doc.SetAttribute(doc.GetChild(), "Description", description);
    }
}

void CTicketBoxTextPage::Show(PageEntry_t&, int id) {
    std::string description;
    std::string text;
    if (id != 0) {
        CODBCQuery& query = *m_request->m_statement;
        const int32_t key = id;
        char desc[126] = {};
        SQLLEN descLen = 0;
        query.Initialize(1, 0);
        query.BindParam(key);
        query.BindCol(desc, sizeof desc, &descLen);
        // Retired versions are read too: a box may still name one.
        const std::string sql = std::string("SELECT Description,") + m_kind.textColumn + " FROM " +
                                m_kind.table + " WHERE " + m_kind.idColumn + "=?";
        query.Execute(sql.c_str());
        if (query.Fetch() != 0) Fail(771, CORVString(5u).c_str());
        char* raw = nullptr;
        int allocated = 0;
        SQLLEN textLen = 0;
        query.GetData(SQL_C_CHAR, &raw, &allocated, &textLen);
        std::unique_ptr<char, FreeDeleter> buffer(raw);
        if (descLen >= 0) description = desc;
        if (buffer && textLen >= 0) text = buffer.get();
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement(m_kind.element, nullptr, false, true);
    const int element = doc.GetChild();
    doc.SetAttribute(element, "ID", id);
    doc.SetAttribute(element, "Description", description);
    doc.SetElementData(element, "\n" + text, true);
    ListCached();
}

void CTicketBoxTextPage::CheckUnique(int id, const char* description) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t key = id;
    int32_t other = 0;
    query.Initialize(1, 0);
    std::string sql =
        std::string("SELECT ") + m_kind.idColumn + " FROM " + m_kind.table + " WHERE ";
    if (id != 0) {
        query.BindParam(key);
        sql += std::string(m_kind.idColumn) + "<>? AND ";
    }
    query.BindParam(description);
    query.BindCol(other);
    sql += "Description=? AND IsDeleted=0 ";
    query.Execute(sql.c_str());
    if (query.Fetch() == 0) ORV_THROW(1541, m_kind.uniqueText, 0, "Description");
}

void CTicketBoxTextPage::Save() {
    int oldId = 0;
    m_request->GetXMLFormInt("ID", oldId, false);
    char description[126] = {};
    m_request->GetXMLFormBuffer("DESCRIPTION", description, sizeof description - 1, false);
    std::string text;
    m_request->GetXMLFormString(m_kind.textField, text, false);

    CheckUnique(oldId, description);

    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(description);
    query.BindParamLongText(text.c_str());
    const std::string insert = std::string("INSERT INTO ") + m_kind.table + " (Description," +
                               m_kind.textColumn + ",IsDeleted) VALUES (?,?,0)";
    query.Execute(insert.c_str());
    const int32_t newId = query.GetLastInsertID();

    if (oldId != 0) {
        const int32_t old = oldId;
        query.Initialize(1, 0);
        query.BindParam(old);
        const std::string retire = std::string("UPDATE ") + m_kind.table +
                                   " SET IsDeleted=1 WHERE " + m_kind.idColumn + "=?";
        query.Execute(retire.c_str());

        query.Initialize(1, 0);
        query.BindParam(newId);
        query.BindParam(old);
        const std::string repoint = std::string("UPDATE TicketBoxes SET ") + m_kind.idColumn +
                                    "=? WHERE " + m_kind.idColumn + "=?";
        query.Execute(repoint.c_str());
    }
    MarkListStale();
}

void CTicketBoxTextPage::Retire(int id) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t key = id;
    query.Initialize(1, 0);
    query.BindParam(key);
    const std::string sql =
        std::string("UPDATE ") + m_kind.table + " SET IsDeleted=1 WHERE " + m_kind.idColumn + "=?";
    if (query.Execute(sql.c_str()) == 100 || query.GetRowCount() < 1)
        Fail(771, CORVString(5u).c_str());
    MarkListStale();
}

void CTicketBoxTextPage::MarkListStale() {
    m_request->m_cache->MarkStale(CachedList());
}
