// CAlertConfig: the administrators' alert subscriptions: "alertconfiglist" lists every
// subscription and deletes selected ones, "alertconfig" shows one for editing and saves it.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CAlertConfig : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    // Deletes what is posted, else lists.
    void ListPage();
    void List();
    void Edit();
    void Save();
};
