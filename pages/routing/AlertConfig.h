// CAlertConfig: the administrators' alert subscriptions: "alertconfiglist" lists every
// subscription and deletes selected ones, "alertconfig" shows one for editing and saves it.
#pragma once

#include "pages/framework/ListEditPage.h"

class CAlertConfig : public CListEditPage {
public:
    explicit CAlertConfig(CISAPIData* request) : CListEditPage(request) {}

private:
    // The forms post without an action.
    AdminTarget_t ReadTarget() override { return PostedTarget(); }
    // Deletes what is posted.
    bool RunListAction(std::string_view action) override;
    void Delete();
    void List() override;
    void Show() override;
    // Saves the posted subscription: a new one for ID 0.
    void Update() override;
};
