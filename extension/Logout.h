// CLogout: ends the browser's session; the agent is logged out when it was his last one.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CLogout : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;
};
