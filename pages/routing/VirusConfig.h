// CVirusConfig: the administrator page "virusconfig": whether attachments and bodies are
// scanned, what happens to infected, unscannable and suspicious files, and where quarantined
// files go.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CVirusConfig : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    // "virusconfig": shows the settings, or saves the posted ones.
    void Configure();
    void LoadSettings();
    void SaveSettings();
    void GenerateXML();

private:
    int m_enabled = 0;
    int m_virusAction = 0;
    int m_unscannableAction = 0;
    int m_suspiciousAction = 0;
    std::string m_quarantineFolder;
};
