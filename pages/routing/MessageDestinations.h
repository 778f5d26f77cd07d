// CMessageDestinations: the administrators' pages of the outgoing mail servers:
// "messagedestinations" lists them (delete, make default, send now), "messagedestination" shows,
// creates and saves one, and "deliveryfailures" lists the messages one of them failed to deliver
// and puts them back into the send queue.
#pragma once

#include <string>

#include "db/records/MessageDestinations.h"
#include "pages/framework/XMLDataClass.h"

class CMessageDestinations : public CXMLDataClass {
public:
    explicit CMessageDestinations(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    // Fills the record from the posted form, every field required, in a fixed order.
    void ReadForm();
    const TMessageDestinations& Row() const { return m_row; }

    void List();
    void Query(PageEntry_t& entry);
    void Insert();
    void Update();
    void Delete();
    void MakeDefault();
    void ListFailures();
    void RespoolSelected();
    void RespoolOlderThan();

private:
    void Edit();
    void FailuresPage();
    void ListPage();
    void SendMail();
    // Refuses the read form when another destination has its address, port and user.
    void CheckUnique();
    // Server parameter 10 := id, seen by this request at once.
    void SetDefault(int id);

    TMessageDestinations m_row;
    int m_id = 0;
    int m_defaultId = 0;
    bool m_defaultSet = false;
    std::string m_action;
    PageEntry_t* m_entry = nullptr;
};
