// CIPRanges: the administrators' pages of login address restrictions. "ipranges" shows and
// saves the ranges of one agent or group; "agent_ipaccess" and "group_ipaccess" list every
// range by agent or by group; "ipaccess" is the frame and writes nothing.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CIPRanges : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ShowRanges();
    void ListByAgent();
    void ListByGroup();
    void SaveRanges();

private:
    void ListAllRanges(bool byAgent);
};
