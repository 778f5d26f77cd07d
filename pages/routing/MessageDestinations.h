// CMessageDestinations: the administrators' pages of the outgoing mail servers:
// "messagedestinations" lists them (delete, make default, send now), "messagedestination" shows,
// creates and saves one, and "deliveryfailures" lists the messages one of them failed to deliver
// and puts them back into the send queue.
#pragma once

#include <string>
#include <string_view>

#include "pages/framework/ListEditPage.h"

class CMessageDestinations : public CListEditPage {
public:
    explicit CMessageDestinations(CISAPIData* request);

    // The posted form: every field required, read in a fixed order.
    struct Form {
        std::string serverAddress;
        unsigned char useSMTPAuth = 0;
        std::string authUser;
        std::string authPass;
        int smtpPort = 0;
        unsigned char isActive = 0;
        int connTimeoutSecs = 0;
        int processFreqMins = 0;
        int maxOutboundMsgSize = 0;
        int maxSendRetryHours = 0;
        std::string description;
        int serverId = 0;
        unsigned char isSSL = 0;
        int sslMode = 0;
        int officeHours = 0;
    };
    void ReadForm();
    const Form& Row() const { return m_form; }

private:
    bool RunOtherPage(PageVariant page) override;
    bool RunListAction(std::string_view action) override;
    void List() override;
    void Show() override;
    void Insert() override;
    void Update() override;
    void Delete();
    void MakeDefault();
    void SendMail();
    void FailuresPage();
    void ListFailures();
    void RespoolSelected();
    void RespoolOlderThan();
    // Refuses the read form when another destination has its address, port and user.
    void CheckUnique();
    // SP_DEFAULT_DESTINATION := id, seen by this request at once.
    void SetDefault(int id);

    Form m_form;
    int m_defaultId = 0;
    bool m_defaultSet = false;
};
