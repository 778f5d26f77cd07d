// CVoipServers: the administrators' pages of telephony servers ("voipservers" lists and
// deletes, "voipserver" shows and saves one), keeping exactly one default server.
#pragma once

#include "db/records/VoipServers.h"
#include "pages/framework/XMLDataClass.h"

class CVoipServers : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void List();
    void Show();
    void ReadForm();
    void CheckDescription();
    void ApplyDefaultRule();
    void Delete();
    void WriteServerTypes();

    int m_id = 0;
    TVoipServers m_row;
};

// Shared by the VoIP pages: the row id ("ID" of the URL, of the XML form, or the first of
// "selectId") and the action ("list" when absent).
int VoipRowId(const CISAPIData& request);
std::string VoipAction(const CISAPIData& request);
