// CAlertList: the page "alertlist": one agent's alert inbox, shown through an alert view of
// that agent a page at a time, newest first, with deletion of selected or of all alerts.
#pragma once

#include <string>

#include "domain/TBVInfo.h"
#include "pages/framework/PagedList.h"

class CAlertList : public CPagedList {
public:
    using CPagedList::CPagedList;

    int Run(PageEntry_t& entry) override;

    void DeleteAll();
    // The alerts of the listed agent among the comma list of ids, in statements of 25 ids.
    void DeleteSelected(const std::string& ids);
    void List();

private:
    void DeleteAllAction();
    void DeleteSelectedAction();
    int ListedAgent() const { return m_view.m_AgentBoxID; }

    domain::CTBVInfo m_view;
    unsigned char m_accessLevel = 0;
    int m_unread = 0;
};
