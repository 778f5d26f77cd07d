// The page table, loaded once for the tests that run pages.
#include "tests/support/PageRunner.h"

#include "extension/PageClasses.h"
#include "runtime/ISAPIData.h"

void ApplyPageTableRow(const CISAPIData& request, PageEntry_t& entry) {
    static const CPageMap pages = [] {
        CPageMap map;
        RegisterPages(map);
        return map;
    }();
    PageEntry_t row;
    pages.Find(request.PageName(), row);
    entry.access = row.access;
    entry.variant = row.variant;
}
