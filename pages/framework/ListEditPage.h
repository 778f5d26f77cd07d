// The pair of pages over one table that most administration pages are: a list page that answers
// its actions and then lists, and an edit page that saves (or answers an action of its own) or
// shows one row. Every such page derives from CListEditPage; each reads its row and action once,
// in ReadTarget, and says what its actions do in action maps of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/Statement.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

class CListEditPage : public CXMLDataClass {
public:
    int Run(PageEntry_t& entry) override;

protected:
    using CXMLDataClass::CXMLDataClass;

    // The row and the action; by default as every administration form names them.
    virtual AdminTarget_t ReadTarget();
    // For forms that post without an action: a posted edit page saves ("update") and a posted
    // list page deletes its selection ("delete"); anything else shows.
    AdminTarget_t PostedTarget(int id = 0) const;
    // Pages beyond the list and the edit page (variants::ListEdit); false: not one of them.
    virtual bool RunOtherPage(PageVariant page);

    // The edit page: "insert" and "update" save; a page with more actions answers them first
    // and falls back on this. false: no action, the row is shown.
    virtual bool RunEditAction(std::string_view action);
    // A page whose Update stores a new row for id 0 needs no Insert of its own.
    virtual void Insert() { Update(); }
    virtual void Update() = 0;
    virtual void Show() = 0;

    // The list page's actions; true when the action was the whole answer, false when the list
    // follows.
    virtual bool RunListAction(std::string_view action) = 0;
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

    // Whether the page-table row being served is the given page of the class.
    bool OnPage(PageVariant page) const { return m_entry && m_entry->variant == page; }
    bool OnEditPage() const { return OnPage(variants::ListEdit::Edit); }
};
