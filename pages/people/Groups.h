// CGroups: the administrators' group pages. "groups" lists groups with their members and
// deletes one; "editgroup" shows, inserts and updates one group with its members.
#pragma once

#include <vector>

#include "db/records/Groups.h"
#include "pages/framework/XMLDataClass.h"

class CGroups : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void List();
    void Query();
    void GenerateXML();
    void ReadForm();
    void Insert();
    void Update();
    void Delete();

private:
    // Group and access-rights caches, and every agent session, after a membership change.
    void Refresh();

    TGroups m_group;
    std::vector<int> m_members;
};
