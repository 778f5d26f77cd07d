// CCustomTicketBoxViews: the folder page "customticketboxviews": lists, creates and deletes the
// folders of an agent's box.
#pragma once

#include <string>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CCustomTicketBoxViews : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    // The ids of a comma list, read strictly: a damaged list is refused with kErrInvalid.
    static std::vector<int> ParseFolderIds(const std::string& text);

private:
    void ListFolders(unsigned char level);
    void AddFolder();
    void DeleteFolders();

    int m_agentID = 0;
};
