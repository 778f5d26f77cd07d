// CAlertConfig: the administrators' alert subscriptions: "alertconfiglist" lists every
// subscription and deletes selected ones, "alertconfig" shows one for editing and saves it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CAlertConfig : public CXMLDataClass {
public:
    explicit CAlertConfig(CISAPIData* request) : CXMLDataClass(request) {}

    int Run(PageEntry_t& entry) override;

    void List();
    void Edit();
    void Save();
    void DeleteSelected();

    // One subscription, in the order its statements select it.
    struct Alert {
        int32_t id = 0;
        int32_t eventId = 0;
        int32_t methodId = 0;
        int32_t agentId = 0;
        int32_t groupId = 0;
        int32_t ticketBoxId = 0;
        std::string emailAddress;
        std::string fromEmailAddress;
        auto Columns() {
            return std::tie(id, eventId, methodId, agentId, groupId, ticketBoxId, emailAddress,
                            fromEmailAddress);
        }
    };

private:
    void ListPage();
    void EditPage();
    // The first id of the URL list "SelectID", 0 when absent.
    int SelectedId() const;
    void WriteEditXML(const Alert& row);
};
