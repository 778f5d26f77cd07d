// CContactSearch: the pages "contactsearch" (the form) and "contactsearchresults" (the matching
// live contacts, at most a given number), the deletion of contacts, and the choice of the
// contact that a merge source is folded into.
#pragma once

#include <deque>
#include <string>

#include "pages/framework/XMLDataClass.h"

class CContactSearch : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ReadCriteria();
    // The condition over Contacts; its values are bound to the page's statement in placeholder
    // order, so the statement must be initialised first and kept until it runs.
    void BuildWhere(std::string& out);
    void Search();
    void Delete();

    // The text criteria in the order their conditions are appended.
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
    const char* BindText(std::string text);

    std::string m_text[kCriterionCount];
    bool m_exact[kCriterionCount] = {};
    int m_ownerId = 0;
    int m_maxLines = 0;
    int m_personalDataType = 0;
    int m_mergeSourceId = 0;
    // Bound values: they must stay where they are until the statement has run.
    std::deque<std::string> m_boundTexts;
    int32_t m_boundInts[3] = {};
};
