// CMessageSources: the administrators' pages of the mail accounts the engine collects from:
// "messagesources" lists them (delete, collect now) and "messagesource" shows, creates and saves
// one.
#pragma once

#include <string_view>

#include "pages/framework/ListEditPage.h"

class CMessageSources : public CListEditPage {
public:
    explicit CMessageSources(CISAPIData* request);

private:
    bool RunListAction(std::string_view action) override;
    void List() override;
    void Show() override;
    void Insert() override;
    void Update() override;
    void Delete();
    void CheckMail();
    // Inserts (id 0) or updates the posted source.
    void Save(int id);
};
