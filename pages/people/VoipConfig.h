// CVoipConfig: the administrators' switch of the telephony integration ("voipconfig").
#pragma once

#include "pages/framework/XMLDataClass.h"

class CVoipConfig : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;
    void Update();
};
