// CVoipServers: the administrators' pages of telephony servers ("voipservers" lists and
// deletes, "voipserver" shows and saves one), keeping exactly one default server.
// CVoipTablePage: the list/edit shape the VoIP setting pages share.
#pragma once

#include <cstdint>
#include <string>

#include "db/Statement.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ListEditPage.h"

// The fields a dialing code's and an extension's form start with, read in this order.
struct VoipRowForm {
    std::string description;
    int serverId = 0;
    bool enabled = false;
    bool isDefault = false;
};
void ReadVoipRowHead(const CISAPIData& request, VoipRowForm& form);
// The shared head, then the page's own fields.
template <class Form>
Form ReadVoipRowForm(const CISAPIData& request, const CFormFields<Form>& rest) {
    Form form{};
    ReadVoipRowHead(request, form);
    rest.ReadInto(request, form);
    return form;
}

struct VoipPageTexts {
    const char* listTitle;
    const char* editTitle;
    const char* newTitle;
    const char* taken;  // the description is another row's (kErrConflict)
};

// What the save rules of a VoIP table ask of it within a scope (a server, an agent, or the whole
// table): another row of that description, clearing the others' default, another default row.
template <class... Scope>
struct VoipSaveRules {
    const CStatement<int32_t(int32_t, std::string, Scope...)>& otherNamed;
    const CStatement<void(int32_t, Scope...)>& clearDefault;
    const CStatement<int32_t(int32_t, Scope...)>& otherDefault;
};

// The list page deletes the posted row ("delete") and lists; the edit page saves ("insert",
// "update") or shows the row of "ID" (0: a new one). Delete and update need an id (kErrInvalid).
class CVoipTablePage : public CListEditPage {
public:
    CVoipTablePage(CISAPIData* request, const VoipPageTexts& texts)
        : CListEditPage(request), m_texts(texts) {}

protected:
    // Rights that depend on the row's scope, checked before anything is read or written; the
    // administrators' tables need none here, their page-table rows say so.
    virtual void RequireRights() {}
    virtual void Save(bool update) = 0;
    virtual void Delete() = 0;

    // The rules of every save, within the row's scope: a description another row has is refused;
    // a row saved as default takes that from the others, and a row saved as not default stays
    // the default when no other row is. Returns whether the saved row is the default.
    template <class... Scope>
    bool ApplySaveRules(bool update, const std::string& description, bool isDefault,
                        const VoipSaveRules<Scope...>& rules, const Scope&... scope) {
        if (rules.otherNamed.One(Db(), m_id, description, scope...)) RefuseTakenDescription();
        const int32_t id = update ? m_id : 0;
        if (isDefault) {
            rules.clearDefault.Execute(Db(), id, scope...);
            return true;
        }
        return !rules.otherDefault.One(Db(), id, scope...).has_value();
    }

private:
    AdminTarget_t ReadTarget() final;
    bool RunListAction(std::string_view action) final;
    // The list's delete, of the row chosen (which must be named).
    void DeleteChosen();
    bool RunEditAction(std::string_view action) final;
    void Insert() final { Save(false); }
    void Update() final;
    [[noreturn]] void RefuseTakenDescription() const;

    const VoipPageTexts& m_texts;
};

class CVoipServers : public CVoipTablePage {
public:
    explicit CVoipServers(CISAPIData* request);

private:
    void List() override;
    void Show() override;
    void Save(bool update) override;
    void Delete() override;
    void WriteServerTypes();
};
