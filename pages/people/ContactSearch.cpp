// Contact search: the form, the search over live contacts by any mix of criteria (each value
// bound, LIKE texts escaped so that wildcards in them match literally), and contact deletion.
#include "pages/people/ContactSearch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/Contact.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/people/ContactSearch.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Runs the contact search page, from the posted form to the result items. The table pairs each
// text criterion with its exact-match switch and the name of the operator slot it fills in the
// SQL. Run first settles the merge source, then dispatches to Search or Delete, and writes the
// data for an empty form when neither action was asked for. ReadCriteria copies the form into
// members, which Search turns into pairs of switch and value for a single statement. The table,
// those members and the Criterion enum share one index, so their orders must agree.
struct CriterionDef {
    std::string CriteriaForm::*text;
    int CriteriaForm::*exact;
    const char* slot;  // of the comparison: "=" for an exact match, else " LIKE "
};

// Rows must stand in the order of CContactSearch::Criterion: the loops fill by position, while
// Search reads back by name, as in on[kCity]. A row out of place would bind one field's text to
// another field's condition.
const CriterionDef kCriteria[CContactSearch::kCriterionCount] = {
    {&CriteriaForm::name, &CriteriaForm::nameExact, "name"},
    {&CriteriaForm::email, &CriteriaForm::emailExact, "email"},
    {&CriteriaForm::company, &CriteriaForm::companyExact, "company"},
    {&CriteriaForm::website, &CriteriaForm::websiteExact, "website"},
    {&CriteriaForm::address, &CriteriaForm::addressExact, "address"},
    {&CriteriaForm::city, &CriteriaForm::cityExact, "city"},
    {&CriteriaForm::state, &CriteriaForm::stateExact, "state"},
    {&CriteriaForm::country, &CriteriaForm::countryExact, "country"},
    {&CriteriaForm::zip, &CriteriaForm::zipExact, "zip"},
    {&CriteriaForm::data, &CriteriaForm::dataExact, "data"},
};

// A criterion's switch (1: applies) and its value, as the search statement binds them.
using Flag = int32_t;
using Value = std::string;

}  // namespace

int CContactSearch::Run(PageEntry_t&) {
    const std::string action =
        (m_request->IsXMLRequest() ? kXmlAction : kUrlAction).Read(*m_request).action;
    const MergeForm merge = kMergeForm.Read(*m_request);
    // A posted "merge" wins over "source", even when it is 0, and with neither the member keeps
    // its value. So merge 0 with source 7 gives 0, which means no merge.
    m_mergeSourceId = merge.merge.value_or(merge.source.value_or(m_mergeSourceId));

    CXMLDocument& doc = PageDoc();
    // The name lookup is also the check that the source exists. It runs before the dispatch, so an
    // unknown id stops a search or a deletion before it starts.
    if (m_mergeSourceId != 0) {
        const std::optional<std::string> source = kContactName.One(Db(), m_mergeSourceId);
        if (!source) {
            CORVString text;
            text.Format("Invalid Merge Source ContactID (%d)", m_mergeSourceId);
            ORV_THROW(kErrInvalid, text, 1, "");
        }
        CXMLChild(doc, "Merge").Attr("SourceID", m_mergeSourceId).Attr("SourceName", *source);
    }

    static const CActionMap<CContactSearch> kActions{
        {"search", &CContactSearch::Search},
        {"delete", &CContactSearch::Delete},
    };
    if (!kActions.Dispatch(*this, action)) {
        CXMLChild(doc, "Parameters").Attr("MaxRecs", SessionRowsPerPage());
        ListAllAgentNames();
        ListPersonalDataTypes();
    }
    return 0;
}

void CContactSearch::ReadCriteria() {
    const CriteriaForm criteria = kCriteriaForm.Read(*m_request);
    for (int i = 0; i < kCriterionCount; ++i) {
        m_text[i] = criteria.*kCriteria[i].text;
        m_exact[i] = criteria.*kCriteria[i].exact != 0;
    }
    const FilterTail tail = kFilterTail.Read(*m_request);
    m_personalDataType = tail.personalDataType;
    m_ownerId = tail.ownerId;
    m_maxLines = ReadMaxLines(false, 0);
}

void CContactSearch::Search() {
    domain::CContact::Require(Actor(), kAccessView);
    ReadCriteria();

    CSqlBuilder slots;
    // Asks for one row beyond the limit, so that a surplus can be noticed without a separate
    // count: with a limit of 50, 51 rows are requested.
    slots.Integer("top", m_maxLines + 1);
    Flag on[kCriterionCount] = {};
    Value value[kCriterionCount];
    for (int i = 0; i < kCriterionCount; ++i) {
        // The operator slot is filled even for a blank criterion, because the statement text holds
        // all the comparisons; the switch left at 0 is what turns one off. A blank text marked
        // exact is therefore skipped too, not matched against empty columns.
        slots.Text(kCriteria[i].slot, m_exact[i] ? kEquals : kLike);
        if (m_text[i].empty()) continue;
        on[i] = 1;
        value[i] = m_text[i];
        if (!m_exact[i]) {
            // Wildcards typed into the form match themselves only.
            CORVString pattern(value[i]);
            pattern.EscapeLikePattern();
            // The outer wildcards go on after the escaping, otherwise they would be escaped as
            // well and match only literal percent signs.
            value[i] = "%" + pattern.str() + "%";
        }
    }
    // Arguments are bound by position and must follow the statement's parameters. The address
    // value goes in twice, and the personal data type with its own switch stands between the
    // personal data switch and its value.
    const std::vector<ResultRow> rows =
        kSearch.All(Db(), slots, Flag{m_mergeSourceId > 0}, m_mergeSourceId, Flag{m_ownerId > 0},
                    m_ownerId, on[kName], value[kName], on[kEmail], value[kEmail], on[kCompany],
                    value[kCompany], on[kWebsite], value[kWebsite], on[kAddress], value[kAddress],
                    value[kAddress], on[kCity], value[kCity], on[kState], value[kState],
                    on[kCountry], value[kCountry], on[kZip], value[kZip], on[kPersonalData],
                    Flag{m_personalDataType > 0}, m_personalDataType, value[kPersonalData]);

    CXMLDocument& doc = PageDoc();
    int shown = 0;
    for (const ResultRow& row : rows) {
        // The surplus row only ends the loop and is not written: with a limit of 2 and 3 rows, the
        // third makes shown 3 and breaks.
        if (++shown > m_maxLines) break;
        const bool hasName = !row.name.empty();
        const bool hasEmail = !row.email.empty();
        CXMLScope item(doc, "Item");
        // HasName and HasEmail let the page tell a real value from the bracketed placeholder text
        // written below.
        item.Attr("ID", row.id)
            .Attr("NoteCount", row.noteCount)
            .Attr("HasName", hasName ? 1 : 0)
            .Attr("HasEmail", hasEmail ? 1 : 0);
        CXMLChild(doc, "Name").Text(hasName ? row.name : "[No name defined]", true);
        CXMLChild(doc, "DefaultEmail")
            .Text(hasEmail ? row.email : "[No default email address defined]", true);
    }
    // Exactly as many rows as the limit gives no "More" element; only the surplus row does.
    if (static_cast<int>(rows.size()) > m_maxLines) {
        CORVString text;
        text.Format("Maxium search result count reached (%d).", m_maxLines);
        CXMLChild(doc, "More").Attr("Description", text.c_str());
    }
}

void CContactSearch::Delete() {
    domain::CContact::Require(Actor(), kAccessDelete);
    const std::string selection = kSelectField.Read(*m_request).selection;
    bool refreshed = false;
    // Every item is a contact id (the results page posts them so).
    for (int contactId : ParseFormIdList(selection, "SelectID")) {
        domain::CContact(Actor(), contactId).Delete();
        // "Refresh" is written once, after the first deletion that returns, so an empty selection
        // writes none.
        if (!refreshed) {
            CXMLChild(PageDoc(), "Refresh");
            refreshed = true;
        }
    }
}
