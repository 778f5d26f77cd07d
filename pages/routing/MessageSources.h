// CMessageSources: the administrators' pages of the mail accounts the engine collects from:
// "messagesources" lists them (delete, collect now) and "messagesource" shows, creates and saves
// one.
#pragma once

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
    void ReadForm();
    // The stored (enciphered) password of the row with m_id; "" when the row is missing.
    std::string StoredPassword();
    void WriteEditXML();
    void AddSourceTextElement(const char* name, const char* text, bool forEditing);

    TMessageSources m_row;
    int m_id = 0;
};
