// CPersonalDataTypes: the administrators' pages "personaldatatypes" (the list, and deleting)
// and "editpersonaldatatype" (the form, and saving) of the kinds of personal data that
// contacts can carry. Built-in types are never listed, renamed or deleted here.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CPersonalDataTypes : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void List();
    void Edit(PageEntry_t& entry);
    void Save();
    void Delete();
};
