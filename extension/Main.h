// CMain: the frame pages "main" and "tidewell", which hold the application's panes; the right
// pane shows the page named by "rightpane", or for "main" the page the browser saw last.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CMain : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;

    // True for a relative URL of one of this system's pages ("name.orv", optionally with a
    // query), the only thing a frame of the application may be pointed at.
    static bool IsOwnPageURL(const std::string& url);
};
