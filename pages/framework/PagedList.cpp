// Paging arithmetic of the list pages.
#include "pages/framework/PagedList.h"

#include "foundation/XMLDocument.h"
#include "pages/framework/PagedList.sql.h"
#include "runtime/ISAPIData.h"

// Turns a requested page number into a clamped page and an inclusive, 1-based row range. The
// constructor sets the range before the item count is known. SetItemCount may move it back, so it
// has to run before the rows are fetched and before WritePageInfo, whose Count would otherwise
// still be 0.
CPagedList::CPagedList(CISAPIData* request) : CXMLDataClass(request) {
    SetCurrentPage(kPageForm.Read(*m_request).page);
}

void CPagedList::SetCurrentPage(int page) {
    const int rows = SessionRowsPerPage();
    m_currentPage = page < 1 ? 1 : page;
    // Pages far beyond any list must not overflow the row numbers.
    const long long last = static_cast<long long>(m_currentPage) * rows;
    // With 25 rows per page the highest page is 2147483647 / 25 = 85899345, so m_lastRow still
    // fits an int.
    if (last > 0x7FFFFFFF) m_currentPage = 0x7FFFFFFF / rows;
    m_firstRow = m_currentPage == 1 ? 1 : (m_currentPage - 1) * rows + 1;
    m_lastRow = m_currentPage * rows;
}

void CPagedList::SetItemCount(int itemCount) {
    const int rows = SessionRowsPerPage();
    m_itemCount = itemCount;
    const int quotient = itemCount / rows;
    // 51 items at 25 rows give 2 full pages plus 1, so 3; 50 give 2.
    if (quotient == 0)
        m_pageCount = 1;
    else
        m_pageCount = quotient + (itemCount % rows != 0 ? 1 : 0);
    if (m_currentPage > m_pageCount && !m_keepPageBeyondEnd) SetCurrentPage(m_pageCount);
}

void CPagedList::WritePageInfo(bool withOpenItems) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Page", nullptr, false, true);
    const int page = doc.GetChild();
    doc.SetAttribute(page, "Current", m_currentPage);
    doc.SetAttribute(page, "Count", m_pageCount);
    if (withOpenItems) doc.SetAttribute(page, "OpenItems", m_itemCount);
}
