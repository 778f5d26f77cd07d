// CColumns: the column editor "editcolumns": which standard columns and custom ticket fields a
// ticket-box view lists, or whether it follows the agent's default column set.
#pragma once

#include <vector>

#include "domain/TBVInfo.h"
#include "pages/framework/XMLDataClass.h"

class CColumns : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    struct FieldSetting_t {
        int32_t viewID;
        int32_t fieldID;
        unsigned char show;
    };

private:
    void Show();
    void ReadForm();
    void Save();
    // Only the view's owner, or an agent with change rights on that owner, edits its columns.
    void CheckViewOwner(int ownerID);

    domain::CTBVInfo m_view;
    std::vector<FieldSetting_t> m_fields;
};
