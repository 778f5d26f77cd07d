// CAlert: the page "viewalert": one alert message with its body; opening it marks it read for
// its owner, and it can delete it.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CAlert : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    // Both take the agent who owns the alert.
    void View(int ownerId);
    void Delete(int ownerId);
    [[noreturn]] void ThrowInvalid() const;

    int m_id = 0;
    bool m_required = false;
};
