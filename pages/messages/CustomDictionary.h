// CCustomDictionary: the page "customdictionary" lists, adds and removes the words of one
// agent's custom dictionary, or of the shared one (agent id 0) that administrators keep.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CCustomDictionary : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void List(unsigned char level);
    void Insert();
    void Delete();

    int m_agentId = 0;
};
