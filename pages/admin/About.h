// CAbout: the page "about": the product information of the web folder's "about.xml" with the
// installed version added.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CAbout : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;
};
