// CGroups: the administrators' group pages. "groups" lists groups with their members and
// deletes one; "editgroup" shows, inserts and updates one group with its members.
#pragma once

#include <string>
#include <vector>

#include "pages/framework/ListEditPage.h"

class CGroups : public CListEditPage {
public:
    explicit CGroups(CISAPIData* request) : CListEditPage(request) {}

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
    AdminTarget_t ReadTarget() override;
    bool RunListAction(std::string_view action) override;
    void List() override;
    void Show() override;
    // Insert and Update save the posted form (they read it first).
    void Insert() override;
    void Update() override;
    void Delete();

    void Query();
    void GenerateXML();
    void ReadForm();
    // Group and access-rights caches, and every agent session, after a membership change.
    void Refresh();

    Group m_group;
};
