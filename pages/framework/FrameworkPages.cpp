// The page table's rows of this area: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
#include "pages/framework/FrameworkPages.h"

#include "pages/framework/ACLPage.h"
#include "runtime/PageMap.h"

namespace {

const PageRow kPages[] = {
    {"accessrights", "CACLPage", MakePage<CACLPage>, 1, "accessrights.orv", "Access Rights", false,
     false, kOnAction, PageAccess::Admin},
    {"objectrights", "CACLPage", MakePage<CACLPage>, 1, "objectrights.orv", "Object Rights", false,
     false, kOnAction, PageAccess::Admin},
    {"accesscontrol", "CACLPage", MakePage<CACLPage>, 1, "accesscontrol.orv",
     "Custom Access Control", false, true, kOnAction, PageAccess::Admin},
    {"default_accesscontrol", "CACLPage", MakePage<CACLPage>, 1, "default_accesscontrol.orv",
     "Default Access Control", false, true, kOnAction, PageAccess::Admin},
};

}  // namespace

void RegisterFrameworkPages(CPageMap& pages) {
    pages.Register(kPages);
}
