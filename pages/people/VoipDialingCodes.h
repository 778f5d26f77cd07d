// CVoipDialingCodes: the administrators' pages of a telephony server's dialing codes
// ("voipdialingcodes" lists and deletes, "voipdialingcode" shows and saves one).
#pragma once

#include "pages/people/VoipServers.h"

class CVoipDialingCodes : public CVoipTablePage {
public:
    explicit CVoipDialingCodes(CISAPIData* request);

private:
    int RequireServerId();
    void List() override;
    void Show() override;
    void Save(bool update) override;
    void Delete() override;
};
