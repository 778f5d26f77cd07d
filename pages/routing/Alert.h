// CAlert: the page "viewalert": one alert message with its body; opening it marks it read for
// its owner, and it can delete it.
#pragma once

#include "db/records/AlertMsgs.h"
#include "pages/framework/XMLDataClass.h"

class CAlert : public CXMLDataClass {
public:
    explicit CAlert(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void View();
    void Delete();
    void WriteXML();

private:
    // Reads the row of m_id; an id that names no alert throws 771.
    void Load();
    [[noreturn]] void ThrowInvalid(int line) const;

    TAlertMsgs m_row;
    int m_id = 0;
    bool m_required = false;
};
