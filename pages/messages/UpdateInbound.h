// CUpdateInbound: the "updateinbound" page, with which the message scripts flag an inbound message
// read or unread for the agent.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CUpdateInbound : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    // Flags URL parameter msgID read or unread (beenRead) where the agent may read it; answers
    // complete "true" or "false" and never fails.
    int Run(PageEntry_t& entry) override;
};
