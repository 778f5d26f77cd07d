// CSecuritySettings: the administrator page "securitysettings" that switches HTTPS-only access
// and the lock of a session to the client address it began from.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CSecuritySettings : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;
};
