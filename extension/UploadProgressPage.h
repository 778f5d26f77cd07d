// CUploadProgressPage: how far an upload has come, polled by the uploading page, which may also
// cancel it.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CUploadProgressPage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;
};
