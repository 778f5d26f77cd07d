// CVoipDialingCodes: the administrators' pages of a telephony server's dialing codes
// ("voipdialingcodes" lists and deletes, "voipdialingcode" shows and saves one).
#pragma once

#include "db/records/VoipDialingCodes.h"
#include "pages/framework/XMLDataClass.h"

class CVoipDialingCodes : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    int RequireServerId();
    void List();
    void Show();
    void ReadForm();
    void CheckDescription();
    void ApplyDefaultRule();
    void Delete();

    int m_id = 0;
    TVoipDialingCodes m_row;
};
