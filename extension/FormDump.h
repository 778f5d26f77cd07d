// CFormDump: shows what a request carried, every form field and URL parameter.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CFormDump : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;
};
