// CContactSearch: the pages "contactsearch" (the form) and "contactsearchresults" (the matching
// live contacts, at most a given number), the deletion of contacts, and the choice of the
// contact that a merge source is folded into.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CContactSearch : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ReadCriteria();
    void Search();
    void Delete();

    // The text criteria in the order their conditions stand in the search.
    enum Criterion : int {
        kName,
        kEmail,
        kCompany,
        kWebsite,
        kAddress,
        kCity,
        kState,
        kCountry,
        kZip,
        kPersonalData,
        kCriterionCount
    };

private:
    std::string m_text[kCriterionCount];
    bool m_exact[kCriterionCount] = {};
    int m_ownerId = 0;
    int m_maxLines = 0;
    int m_personalDataType = 0;
    int m_mergeSourceId = 0;
};
