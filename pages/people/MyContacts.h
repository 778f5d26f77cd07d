// CMyContacts: the page "mycontacts": an agent's private list of contacts, with adding by the
// contact's default address and removing.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CMyContacts : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void Add();
    void Remove();
    void List();

private:
    int m_agentId = 0;
};
