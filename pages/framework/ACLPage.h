// CACLPage: the administrators' access-rights pages. "accessrights" and "objectrights" show or save
// the rights of one object; "accesscontrol" and "default_accesscontrol" show the rights of every
// default object and of every object with rights of its own.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CACLPage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ShowObjectRights();
    void ShowAllRights();
    void UpdateObjectRights();
    void ListDefaultACL(int objectTypeId);
    // Sets "Name" on the current element; types without item objects reset actualId to 0.
    void AddObjectName(int objectTypeId, int& actualId);

private:
    // One "AccessControlList" per object with its rights: the default objects, or (custom) the
    // objects with rights of their own.
    void ListObjectItems(bool custom);
    // One "AccessControlItem" with the names of its agent and group.
    void AddRightsItem(int aclId, int agentId, int groupId, int level);
    void ListDefaultACLs();
    void ListTicketCategories();
};
