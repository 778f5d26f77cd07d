// The composer page's part of a save.
#include "pages/messages/MsgCompFront.h"

#include "pages/framework/XMLDataClass.h"
#include "runtime/ISAPIData.h"

namespace {
// Passes a save's callbacks on, alerts to the page and log lines to the request's engine under one
// fixed code. Page and request are held by reference and must outlive the object.
constexpr unsigned kEngineInfoCode = 0x13010000;
}  // namespace

CMsgCompFront::CMsgCompFront(CXMLDataClass& page, CISAPIData& request)
    : m_page(page), m_request(request) {}

void CMsgCompFront::RaiseApprovalRequestAlert(int alertId, const std::string& text) {
    m_page.RaiseApprovalRequestAlert(alertId, text.c_str());
}

void CMsgCompFront::Log(const std::string& text) {
    m_request.m_engine.Log(kEngineInfoCode, text.c_str());
}
