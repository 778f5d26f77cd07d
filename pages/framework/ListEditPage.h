// The pair of administrators' pages over one table: a list page that answers its actions and then
// lists, and an edit page that inserts, updates (and answers any more actions of its own) or
// shows one row. Both read their row and action from the request the same way, once, here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/Statement.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/PageMap.h"

class CListEditPage : public CXMLDataClass {
public:
    int Run(PageEntry_t& entry) override;

protected:
    // editKey: the page name of the edit page; any other name is the list page, unless
    // RunOtherPage takes it.
    CListEditPage(CISAPIData* request, const char* editKey)
        : CXMLDataClass(request), m_editKey(editKey) {}

    virtual AdminTarget_t ReadTarget();
    // Pages beyond the list and the edit page; false: not one of them.
    virtual bool RunOtherPage(std::string_view page);

    virtual void Insert() = 0;
    virtual void Update() = 0;
    // Edit-page actions beyond insert and update; false: not one of them.
    virtual bool RunEditAction(std::string_view action);
    virtual void Show() = 0;

    // The list page's actions, each answered before the list is written.
    virtual void RunListAction(std::string_view action) = 0;
    virtual void List() = 0;

    // The edit page's row: the stored one (nullopt when it is gone), or for id 0 a new row of
    // Row's defaults under the page title newTitle.
    template <class Row>
    std::optional<Row> StoredOrNew(const CStatement<Row(int32_t)>& one, const char* newTitle) {
        if (m_id != 0) return one.One(Db(), m_id);
        m_entry->title = newTitle;
        return Row{};
    }

    int m_id = 0;
    std::string m_action;
    PageEntry_t* m_entry = nullptr;

private:
    void EditPage();
    void ListPage();

    const char* m_editKey;
};
