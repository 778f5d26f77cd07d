// CSystemEmailAddress: the administrators' page "systememailaddress" that shows and changes the
// sender address of mail the system sends itself (SP_SYSTEM_EMAIL).
#pragma once

#include "pages/framework/XMLDataClass.h"

class CSystemEmailAddress : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;
};
