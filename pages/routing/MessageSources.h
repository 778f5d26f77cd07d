// CMessageSources: the administrators' pages of the mail accounts the engine collects from:
// "messagesources" lists them (delete, collect now) and "messagesource" shows, creates and saves
// one.
#pragma once

#include <string>

#include "db/records/MessageSources.h"
#include "pages/framework/XMLDataClass.h"

class CMessageSources : public CXMLDataClass {
public:
    explicit CMessageSources(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void List();
    void Query(PageEntry_t& entry);
    void Insert();
    void Update();
    void Delete();

private:
    void Edit();
    void ListPage();
    void CheckMail();
    void ReadForm();
    // Inserts (id 0) or updates the posted source.
    void Save(int id);

    TMessageSources m_row;  // the posted form
    int m_id = 0;
    std::string m_action;
    PageEntry_t* m_entry = nullptr;
};
