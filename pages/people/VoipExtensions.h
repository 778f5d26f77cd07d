// CVoipExtensions: an agent's telephone extensions ("voipextensions" lists and deletes,
// "voipextension" shows and saves one); the PIN is stored enciphered and never shown back.
#pragma once

#include "db/records/VoipExtensions.h"
#include "pages/framework/XMLDataClass.h"

class CVoipExtensions : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void RequireOwnerAccess(int agentId);
    void List();
    void Show();
    void ReadForm(bool update);
    void CheckDescription();
    void ApplyDefaultRule();
    void Delete();
    void WriteServers();

    int m_id = 0;
    int m_agentId = 0;
    TVoipExtensions m_row;
};
