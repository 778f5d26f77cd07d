// CLogConfig: the five logging pages of the administrators. "logconfig" edits what the system
// and the engine log and where; "showlogs" and "showlogdetails" list and show the engine's log
// files; "showdblogs" and "showdblogdetails" list, show, delete and export days of the database
// log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CLogConfig : public CXMLDataClass {
public:
    // One entry of a log as both views show it.
    struct LogEntryItem {
        std::string time;
        int32_t code = 0;
        std::string severity;
        std::string entryType;
        std::string message;
    };

    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ShowOptions();
    void SaveOptions();
    // Throws kErrSystem unless the folder is usable.
    static void CheckFolder(const std::string& folder);
    // "LogPath", else the folder of this program's own file; always ends in '/'.
    static std::string GetLogFolder();

    void ListLogFiles();
    void ShowLogFile(PageEntry_t& entry, const std::string& name);
    // Feeds a block of log-file text to the parser; false once the page is complete.
    bool ParseLogText(const char* text, size_t length);
    // "9:30:15" -> "09:30": hours and minutes of the file view's time filter.
    static std::string ReadTimeFilter(const std::string& text);
    bool IsAfterTime(const std::string& entryTime) const;
    void ComputePageStart();
    void WriteLogEntries();
    void DeleteLogFile(const std::string& name);
    void ListDbLogDays();
    void ShowDbLog(PageEntry_t& entry);
    void ReadTimeRange();
    void DeleteDbLogDay();
    void ExportDbLogDay();

    // Filter and paging of the views.
    bool m_sev[5] = {};  // by severity 1-4
    std::string m_entryTypeFilter;
    int m_component = 0;
    std::string m_time;
    int m_rowsPerPage = 25;
    int m_lineCount = 0;
    int m_currentPage = 1;
    int m_firstIndex = 0;
    int m_runningIndex = 0;
    bool m_counting = false;
    std::vector<LogEntryItem> m_entries;

    int m_serverId = 0;
    std::string m_logDate;
    int m_entryTypeId = 0;
    std::string m_startHr = "00", m_startMin = "00", m_startAmPm = "AM";
    std::string m_stopHr = "11", m_stopMin = "59", m_stopAmPm = "PM";

private:
    void DispatchLogs(PageEntry_t& entry, const std::string& action);
    // The actions on a log; each then sends the browser to a list of logs.
    void DeleteDbLogAndList(PageEntry_t& entry);
    void SaveDbLogAndList(PageEntry_t& entry);
    void DeleteLogFileAndList(PageEntry_t& entry, const std::string& name);
    std::string m_action;
    void ReadFilter();
    bool Passes(const LogEntryItem& item) const;
    // Counting or collecting one entry that passed the filter; false stops the parse.
    bool Take(const LogEntryItem& item);
    void WriteViewLists();
    int PageCount() const;

    // Parser state, kept between blocks.
    std::string m_field;
    int m_fieldNo = 0;
    bool m_inQuotes = false;
    LogEntryItem m_current;
};
