// CAlertConfig: the administrators' alert subscriptions: "alertconfiglist" lists every
// subscription and deletes selected ones, "alertconfig" shows one for editing and saves it.
#pragma once

#include <string>
#include <vector>

#include "db/records/Alerts.h"
#include "pages/framework/XMLDataClass.h"

class CAlertConfig : public CXMLDataClass {
public:
    explicit CAlertConfig(CISAPIData* request) : CXMLDataClass(request) {}

    int Run(PageEntry_t& entry) override;

    void List();
    void Edit();
    void Save();
    void DeleteSelected();

private:
    // The first id of the URL list "SelectID", 0 when absent.
    int SelectedId() const;
    void WriteEditXML(const TAlerts& row);

    std::vector<TAlerts> m_rows;
};
