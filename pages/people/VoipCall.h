// CVoipCall: the page "voipcall": shows the numbers of a ticket's or contact's contacts with
// the agent's extensions, and on "dial" asks the telephony server to connect the call.
#pragma once

#include <string>
#include <vector>

#include "pages/framework/ContactNumbers.h"
#include "pages/framework/XMLDataClass.h"

// What the dial form posts: a negative number id asks for a new number of that type.
struct VoipDialRequest {
    int extensionId = 0;
    int numberId = 0;
    int dialingCodeId = 0;
    int contactId = 0;
    std::string numToDial;
};

class CVoipCall : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ShowDialForm();
    void WriteContactNumbers();
    void ReadDialForm();
    void Dial();

    // Connect and receive time-out of the exchange with the telephony server.
    int m_timeoutMs = 10000;

private:
    int m_agentId = 0;
    bool m_isTicket = false;
    int m_ticketId = 0;
    int m_contactId = 0;  // of the URL; the dial form names its own
    VoipDialRequest m_dial;
    std::vector<ContactWithAddress> m_contacts;
};

// The request lines of one exchange with a telephony server and its answer; exposed so the
// wire format can be tested without a page.
struct VoipExchange_t {
    std::string answer;
    std::string redirect;  // the location of a "302 Found" answer, "" when none
};
VoipExchange_t VoipExchange(const std::string& host, int port, const std::string& requestLine,
                            int timeoutMs);
