// CSessionInfo: the open sessions for an administrator, who can end one.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CSessionInfo : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;
};
