// CPagedList: the base of the list pages that show one page of rows at a time. It reads the
// requested page, knows the rows per page of the logged-in agent, clamps the page once the item
// count is known and writes the "Page" element the stylesheets draw the navigation from.
#pragma once

#include <type_traits>
#include <vector>

#include "db/Statement.h"
#include "pages/framework/XMLDataClass.h"

class CPagedList : public CXMLDataClass {
public:
    // The page comes from the URL parameter "CurrentPage" (page 1 when absent or below 1).
    explicit CPagedList(CISAPIData* request);

    // Page 1 for values below 1; first and last row follow.
    void SetCurrentPage(int page);
    // Stores the count, computes the page count (an empty list has one page) and moves a page
    // beyond the end to the last page.
    void SetItemCount(int itemCount);
    // "Page" with Current, Count and (unless left out) OpenItems under the page document's
    // current element.
    void WritePageInfo(bool withOpenItems = true);

    // One page of a query's rows. count gives the item count (SetItemCount); rows reads the page
    // through its slots "{first}" (0-based offset of the page's first row) and "{count}" (rows
    // per page), typically "... ORDER BY ... LIMIT {count} OFFSET {first}". count gets the same
    // slots, less the two, so both may name the same table or column.
    template <class Row, class... Params>
    std::vector<Row> FetchPage(const CStatement<int32_t(Params...)>& count,
                               const CStatement<Row(Params...)>& rows, CSqlBuilder slots,
                               const std::type_identity_t<Params>&... params) {
        SetItemCount(count.One(Db(), slots, params...).value_or(0));
        slots.Integer("first", static_cast<long long>(m_firstRow) - 1)
            .Integer("count", m_lastRow - m_firstRow + 1);
        return rows.All(Db(), slots, params...);
    }
    // The sample fill of those slots, for declaring a page statement.
    static CSqlBuilder PageSample() {
        return CSqlBuilder().Integer("first", 0).Integer("count", 25);
    }

    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pageCount; }
    int ItemCount() const { return m_itemCount; }
    // 1-based, inclusive; the last row is not cut to the item count.
    int FirstRow() const { return m_firstRow; }
    int LastRow() const { return m_lastRow; }

protected:
    // A page beyond the last stays as asked (shown empty) instead of moving to the last page.
    bool m_keepPageBeyondEnd = false;
    int m_currentPage = 1;
    int m_pageCount = 0;
    int m_itemCount = 0;
    int m_firstRow = 0;
    int m_lastRow = 0;
};
