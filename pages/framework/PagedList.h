// CPagedList: the base of the list pages that show one page of rows at a time. It reads the
// requested page, knows the rows per page of the logged-in agent, clamps the page once the item
// count is known and writes the "Page" element the stylesheets draw the navigation from.
#pragma once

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
    // "Page" with Current, Count and OpenItems under the page document's current element.
    void WritePageInfo();

    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pageCount; }
    int ItemCount() const { return m_itemCount; }
    // 1-based, inclusive; the last row is not cut to the item count.
    int FirstRow() const { return m_firstRow; }
    int LastRow() const { return m_lastRow; }

protected:
    int m_currentPage = 1;
    int m_pageCount = 0;
    int m_itemCount = 0;
    int m_firstRow = 0;
    int m_lastRow = 0;
};
