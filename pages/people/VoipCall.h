// CVoipCall: the page "voipcall": shows the numbers of a ticket's or contact's contacts with
// the agent's extensions, and on "dial" asks the telephony server to connect the call.
#pragma once

#include <string>
#include <vector>

#include "foundation/ORVString.h"
#include "pages/framework/ContactNumbers.h"
#include "pages/framework/XMLDataClass.h"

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
    void LoadContacts();
    void StoreNumber();

    int m_agentId = 0;
    int m_contactId = 0;
    int m_ticketId = 0;
    bool m_isTicket = false;
    int m_extensionId = 0;
    int m_extension = 0;
    std::string m_pin;
    int m_numberId = 0;
    int m_dialingCodeId = 0;
    std::string m_numToDial;
    CORVString m_host;
    int m_port = 0;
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
