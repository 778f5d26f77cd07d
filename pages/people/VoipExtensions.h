// CVoipExtensions: an agent's telephone extensions ("voipextensions" lists and deletes,
// "voipextension" shows and saves one); the PIN is stored enciphered and never shown back.
#pragma once

#include "pages/people/VoipServers.h"

class CVoipExtensions : public CVoipTablePage {
public:
    explicit CVoipExtensions(CISAPIData* request);

private:
    void RequireRights() override;
    void List() override;
    void Show() override;
    void Save(bool update) override;
    void Delete() override;
    void WriteServers();

    int m_agentId = 0;
};
