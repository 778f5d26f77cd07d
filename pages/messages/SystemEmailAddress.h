// CSystemEmailAddress: the administrators' page "systememailaddress" that shows and changes the
// sender address of mail the system sends itself (server parameter 34).
#pragma once

#include "pages/framework/XMLDataClass.h"

class CSystemEmailAddress : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;
};
