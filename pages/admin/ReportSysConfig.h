// CReportSysConfig: two administrator pages. "reportsysconfig" lists the installation's settings
// (server parameters in words, configuration values, program versions) as rows or as the CSV
// download "Report.csv"; "effectiverights" shows the level one agent or group holds on an object.
#pragma once

#include <map>
#include <string>

#include "pages/framework/XMLDataClass.h"

class CReportSysConfig : public CXMLDataClass {
public:
    // Refuses non-administrators (kErrAccessDenied) before anything else.
    explicit CReportSysConfig(CISAPIData* request);
    ~CReportSysConfig() override;

    int Run(PageEntry_t& entry) override;

    void WriteConfiguration(PageEntry_t& entry);
    // "PWD=x;Server=y" -> "PWD=********; Server=y": every password-like key is masked.
    static std::string MaskConnectionString(const std::string& text);
    // The parts of this system whose versions the report lists.
    enum class Component { kHost, kExtension, kSchema, kEngine };
    // The version of one part as it reports itself: the host through its server software
    // name, the extension from its build, the database schema as setup recorded it, the engine
    // through its provider; "N/A" where the part does not say.
    void GetComponentVersion(Component part, std::string& out) const;
    // The shown value of a server parameter; false for parameters the report leaves out.
    // Parameter 10 (a destination id) is resolved by the page itself.
    static bool DecodeParameter(int id, const std::string& stored, std::string& shown);

    void ComputeEffectiveRights();
    void WriteEffectiveRights();
    // The action "show": the level of the posted agent or group on the posted object.
    void ShowEffectiveRights();

    int m_AgentID = 0;
    int m_GroupID = 0;
    int m_AgentGroup = 0;
    int m_ObjectID = 0;
    int m_AgentOID = 0;
    int m_GroupOID = 0;
    int m_TicketBoxID = 0;
    int m_TicketCategoryID = 0;
    int m_Level = 0;
    bool m_LevelShown = false;
    bool m_CsvMode = false;

private:
    using Lines = std::map<std::string, std::string>;
    void CollectParameters(Lines& lines);
    void CollectFurtherLines(Lines& lines);
    void WriteCsv(const Lines& lines);
    // The action "download": the configuration goes to a temporary file sent as "Report.csv".
    void StartDownload(PageEntry_t& entry);
    void DropTempFile();

    std::string m_tempPath;
    int m_tempFile = -1;
};
