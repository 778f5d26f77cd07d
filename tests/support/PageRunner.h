// Running one page in a test as the worker runs it: a fresh page object of the class on the
// prepared request, called through Serve with the access rule and variant of its page-table row,
// and any failure turned into its text ("" when the page ran through).
#pragma once

#include <string>

#include "foundation/Exceptions.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/PageMap.h"

class CISAPIData;

// The text of the exception in flight, for failure messages: "ORV <code>: <text>",
// "ODBC <code> <state>: <text>" or what() of anything else.
inline std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const ODBCError_t& e) {
        return std::string("ODBC ") + std::to_string(e.m_code) + " " + e.m_sqlState + ": " +
               e.m_message;
    } catch (const CORVException& e) {
        return "ORV " + std::to_string(e.m_code) + ": " + e.GetMessageText();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// "ORV <code>: <text> [<extra>]": the failure with the details a page attached.
inline std::string DescribeWithExtra() {
    try {
        throw;
    } catch (const CORVException& e) {
        return DescribeCurrentException() + " [" + e.m_extra.str() + "]";
    } catch (...) {
        return DescribeCurrentException();
    }
}

// "<code>: <text>" for a page's own refusal; anything else as DescribeCurrentException.
inline std::string DescribeCodeAndText() {
    try {
        throw;
    } catch (const CORVException& e) {
        return std::to_string(e.m_code) + ": " + e.GetMessageText();
    } catch (...) {
        return DescribeCurrentException();
    }
}

// What the worker's look-up gives the request's page beyond what a test sets: its row's access
// rule and the variant of the key as the URL spells it (Agent and the first variant for a page
// not in the table).
void ApplyPageTableRow(const CISAPIData& request, PageEntry_t& entry);

// What entry starts as for most pages: a rendered page's row.
inline PageEntry_t RenderedEntry() {
    PageEntry_t entry;
    entry.type = kOutputXSL;
    return entry;
}

// The one way a test runs a page: a fresh Page on request, served with entry as the caller set
// it plus its page-table row (ApplyPageTableRow); "" when it ran through, else what describe makes
// of the exception in flight (describe may rethrow what a test wants to see escape).
template <class Page, class Describe = std::string (*)()>
std::string ServePage(CISAPIData& request, PageEntry_t& entry,
                      Describe describe = DescribeCurrentException) {
    ApplyPageTableRow(request, entry);
    try {
        Page page(&request);
        page.Serve(entry);
    } catch (...) {
        return describe();
    }
    return "";
}

// entry starts as a rendered page's row with the table's access rule; the page may change it.
template <class Page>
std::string RunPageAsWorker(CISAPIData& request, PageEntry_t& entry) {
    entry = RenderedEntry();
    return ServePage<Page>(request, entry);
}
