// CPersonalDataTypes: the administrators' pages "personaldatatypes" (the list, and deleting)
// and "editpersonaldatatype" (the form, and saving) of the kinds of personal data that
// contacts can carry. Built-in types are never listed, renamed or deleted here.
#pragma once

#include "pages/framework/ListEditPage.h"

class CPersonalDataTypes : public CListEditPage {
public:
    explicit CPersonalDataTypes(CISAPIData* request) : CListEditPage(request) {}

private:
    AdminTarget_t ReadTarget() override { return PostedTarget(); }
    bool RunListAction(std::string_view action) override;
    void Delete();
    void List() override;
    void Show() override;
    // Saves the posted type: a new one for ID 0.
    void Update() override;
};
