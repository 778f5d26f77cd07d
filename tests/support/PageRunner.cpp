// The page table, loaded once for the tests that run pages.
#include "tests/support/PageRunner.h"

#include "extension/PageTable.h"
#include "runtime/ISAPIData.h"

PageAccess PageTableAccess(const CISAPIData& request) {
    static const CPageMap pages = [] {
        CPageMap map;
        RegisterPages(map);
        return map;
    }();
    PageEntry_t row;
    return pages.Find(request.PageName(), row) ? row.access : PageAccess::Agent;
}
