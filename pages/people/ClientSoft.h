// CClientSoft: the page "clientsoft", which tells the telephony plug-in the plug-in version the
// server expects. Its failures reach the plug-in in the page's own answer, not as an HTML page.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CClientSoft : public CXMLDataClass {
public:
    explicit CClientSoft(CISAPIData* request);

    int Run(PageEntry_t& entry) override;
};
