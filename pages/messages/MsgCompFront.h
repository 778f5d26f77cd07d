// The composer page's part of a save (domain/Composer.h): approval alerts and log lines through
// the engine.
#pragma once

#include <string>

#include "domain/Composer.h"

class CISAPIData;
class CXMLDataClass;

class CMsgCompFront : public domain::CComposerFront {
public:
    CMsgCompFront(CXMLDataClass& page, CISAPIData& request);

    void RaiseApprovalRequestAlert(int alertId, const std::string& text) override;
    void Log(const std::string& text) override;

private:
    CXMLDataClass& m_page;
    CISAPIData& m_request;
};
