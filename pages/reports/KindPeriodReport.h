// CKindPeriodReport: the shared options of the per-period reports that count or average over all
// tickets or messages or over one ticket box, ticket category or agent (kind chosen by the text
// "type"), with the "Include Auto Responses" check box.
#pragma once

#include <string>

#include "pages/reports/Reports.h"

class CKindPeriodReport : public CReport {
public:
    enum Kind : int { kByTicketBox = 0, kByCategory = 1, kByAgent = 2 };

    // What differs between the pages: titles and subtitle suffixes by kind, the help page and
    // the head of the value column.
    struct Texts {
        const char* titles[3];
        const char* helpPath;
        const char* suffixes[3];
        const char* valueHead;
    };

    CKindPeriodReport(CISAPIData* request, const Texts& texts);

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;

    // "All ..." for every object, else the object's name (or "Unknown ...") and the page's
    // suffix; then the date range.
    void WriteKindSubTitle();
    // The column heads: the period's "Date" and the page's value.
    void WriteColumns();
    // The table of an average report: the subtitle, the empty Results and the column heads, then
    // per period the statement's average over the chosen object (KindFilter with zeroMeansAll;
    // slots hold the page's own) in hours, of which unitsPerHour of the average's units make one.
    void WriteAverages(const PeriodStatement& statement, const SqlText (&filters)[3],
                       CSqlBuilder slots, int unitsPerHour);

    // The access check of the chosen object and the page's filter for it: {filter}{id} get
    // the kind's condition and the id, or stay empty for all objects. zeroMeansAll: an id of 0
    // or below stands for all objects (administrators only); otherwise only -1 does, and any
    // other id is checked and filtered as given.
    void KindFilter(CSqlBuilder& slots, const SqlText (&filters)[3], bool zeroMeansAll);

    const Texts& m_texts;
    Kind m_kind = kByAgent;
    bool m_includeAuto = false;
    int m_objectId = -1;
    std::string m_title;
};
