// The page classes of this area, registered by name: the page table (runtime/PageTable.cpp) says
// which keys each serves.
#include "pages/framework/FrameworkPages.h"

#include "pages/framework/ACLPage.h"
#include "runtime/PageMap.h"

namespace {

const PageClass kClasses[] = {
    PAGE_CLASS(CACLPage),
};

}  // namespace

void RegisterFrameworkPages(CPageMap& pages) {
    pages.RegisterClasses(PageArea::Framework, kClasses);
}
