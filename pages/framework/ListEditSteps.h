// One page class behind a list page and its edit page: the edit page saves the posted form or
// shows its row, the list page deletes the posted selection or lists. The four steps are named
// once, as a table, in place of the same branches in every such page.
//
//   static const CListEditSteps<CMyPage> kSteps{&CMyPage::List, &CMyPage::DeleteSelected,
//                                               &CMyPage::Show, &CMyPage::Save};
//   kSteps.Run(*this, "editmypage", *m_request, entry);
#pragma once

#include <string_view>

#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

template <class Page>
struct CListEditSteps {
    void (Page::*list)();
    void (Page::*deleteSelected)();
    void (Page::*show)(PageEntry_t& entry);
    void (Page::*save)();

    // editPage: the edit page's key, compared exactly; any other key is the list page.
    void Run(Page& page, std::string_view editPage, const CISAPIData& request,
             PageEntry_t& entry) const {
        const bool posted = request.IsXMLRequest();
        if (request.PageName() != editPage)
            (page.*(posted ? deleteSelected : list))();
        else if (posted)
            (page.*save)();
        else
            (page.*show)(entry);
    }
};
