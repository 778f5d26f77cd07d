// CStdRespCategories: the pages of the standard-response area that list, name and delete the
// categories responses are filed in ("standardresponses", "stdrespcategories",
// "standardresponse_menu", "liststdrespcategories", "editstdrespcategory").
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CStdRespCategories : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void EditPage();
    void ListPage();
    void List();
    void Show();
    void Save();
    void Delete();

    std::string m_action;
    int m_id = 0;
    unsigned char m_level = 0;
    int m_refresh = 0;
};
