// CViewResults: the stored results of a scheduled report: the list of a schedule's results, one
// result rebuilt as a report page or as "report.csv" (also kept as the result's file), and the
// delete of listed results. Agents
// other than administrators reach only the results of schedules they own.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/XMLDataClass.h"
#include "pages/reports/CsvFile.h"

class CViewResults : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    ~CViewResults() override = default;

    int Run(PageEntry_t& entry) override;

    // A stored result: its schedule, outcome, file and dates (NULL dates stay unknown).
    struct Result {
        int32_t scheduleId = 0;
        int32_t code = 0;
        std::string file;
        std::optional<TIMESTAMP_STRUCT> ran, from, to;
        auto Columns() { return std::tie(scheduleId, code, file, ran, from, to); }
    };
    // What a result's page needs of its schedule.
    struct Schedule {
        std::string description;
        int32_t reportId = 0;
        int32_t ownerId = 0;
        int32_t targetId = 0;
        int32_t sumPeriod = 0;
        int32_t ticketStateId = 0;
        auto Columns() {
            return std::tie(description, reportId, ownerId, targetId, sumPeriod, ticketStateId);
        }
    };
    // One stored line: two texts and eleven numbers.
    struct Line {
        std::string col1, col2;
        int32_t col3 = 0, col4 = 0, col5 = 0, col6 = 0, col7 = 0, col8 = 0, col9 = 0, col10 = 0,
                col11 = 0, col12 = 0, col13 = 0;
        auto Columns() {
            return std::tie(col1, col2, col3, col4, col5, col6, col7, col8, col9, col10, col11,
                            col12, col13);
        }
    };

    void CreateTempFile(PageEntry_t& entry);
    void ListResults();
    void ShowDetails(PageEntry_t& entry);
    // Reads the result, its schedule, report kind and lines, for the agent who may see it.
    void LoadResult(int resultId);
    // Keeps the result as the CSV that its download sends, in a new file of the folder (a path
    // of this host) named after the schedule and result; the file's name. Throws when the folder
    // does not take it, leaving no file behind.
    std::string SaveCsvIn(const std::string& folder, int resultId);
    void WriteHeader();
    void WriteRows();
    void DeleteResults();
    void WriteFile(const std::string& text);

    int m_resultId = 0;
    Result m_result;
    Schedule m_schedule;
    int m_reportType = 0;
    int m_reportObject = 0;
    std::vector<Line> m_rows;
    bool m_csvMode = false;

private:
    // Throws access denied unless the schedule's owner is the agent or he is an administrator.
    void RequireScheduleOwner(int scheduleId);

    CCsvFile m_csv;
};
