// CGroups: the administrators' group pages. "groups" lists groups with their members and
// deletes one; "editgroup" shows, inserts and updates one group with its members.
#pragma once

#include <string>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CGroups : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void List();
    void Query();
    void GenerateXML();
    void ReadForm();
    // Insert and Update save the posted form (they read it first).
    void Insert();
    void Update();
    void Delete();

    // The group as shown and saved.
    struct Group {
        int id = 0;
        std::string name;
        bool isEscalation = false;
        bool useEscTicketBox = false;
        int assignToTicketBoxId = 0;
        std::vector<int> members;  // live agents, each once
    };

private:
    // Group and access-rights caches, and every agent session, after a membership change.
    void Refresh();

    Group m_group;
};
