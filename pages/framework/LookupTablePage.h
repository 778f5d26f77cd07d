// CLookupTablePage: the administrators' pages of a table of named rows (owners, categories,
// fields). Two page keys share a class: the list page shows every row and deletes the rows posted
// in "SELECTID"; the edit page (the rows of variants::ListEdit::Edit) shows one row by its URL
// "ID" and saves the posted "Description" (ID 0: a new row). A name another row already has is
// refused.
//
// A page gives its table (statements, element names, texts) and what its rows need beyond a name:
//
//   class CTicketBoxOwners : public CLookupTablePage {
//   public:
//       explicit CTicketBoxOwners(CISAPIData* request) : CLookupTablePage(request, kOwners) {}
//   private:
//       void DeleteOne(int id) override;
//       void Changed() override { InvalidateTicketBoxOwners(false); }
//   };
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "db/Statement.h"
#include "foundation/ErrorCodes.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ListEditPage.h"

struct LookupRow {
    int32_t id = 0;
    std::string description;
    auto Columns() { return std::tie(id, description); }
};

struct LookupTable {
    const char* source;       // the page class, named in its errors
    const char* listElement;  // the list page's element, one rowElement per row inside
    const char* rowElement;
    const char* newTitle;    // the edit page's title for a new row
    const char* existsText;  // the name is taken by another row
    const char* goneText;    // the row to rename is gone (or built in)
    bool showId;             // the edit page's element carries the ID too
    TextLimit descriptionLimit;

    // The rows in list order; the name of one row; another row of that name; the rename
    // (a changed-row count other than 1 says goneText).
    const CStatement<LookupRow()>& list;
    const CStatement<std::string(int32_t)>& description;
    const CStatement<int32_t(int32_t, std::string)>& otherNamed;
    const CStatement<void(std::string, int32_t)>& rename;
    // The insert of a row that is only its name; a table whose rows need more overrides Add.
    const CStatement<void(std::string)>* add = nullptr;
};

class CLookupTablePage : public CListEditPage {
public:
    CLookupTablePage(CISAPIData* request, const LookupTable& table)
        : CListEditPage(request), m_table(table) {}

protected:
    // A new row of that name; returns its id.
    virtual int Add(const std::string& description);
    // Deletes one posted row, or throws when the table's rules keep it.
    virtual void DeleteOne(int id) = 0;
    // Throws when the row's name may not change; checked after the name is found free.
    virtual void CheckRename(int /*id*/) {}
    // More of the edit page: shown after the row's element, saved after its name.
    virtual void ShowMore(int /*id*/) {}
    virtual void SaveMore(int /*id*/) {}
    // After every save and delete (cached lists).
    virtual void Changed() {}

    [[noreturn]] void Fail(int code, const char* text) const;

private:
    // The forms post without an action.
    AdminTarget_t ReadTarget() final { return PostedTarget(); }
    bool RunListAction(std::string_view action) final;
    // Deletes every posted row.
    void Delete();
    void List() final;
    void Show() final;
    // Saves the posted name: a new row for ID 0.
    void Update() final;

    const LookupTable& m_table;
};
