// CTicketBoxTextPage: the common work of the ticket-box header and footer pages. Both keep
// versioned named texts: an edit adds a new row, retires the old one and repoints the boxes.
#pragma once

#include <string>

#include "pages/framework/ListCache.h"
#include "pages/framework/XMLDataClass.h"

// What differs between the header and the footer table and their pages. The word names the
// pages, the table, its columns, the element and the texts (see TicketBoxTextPage.cpp).
struct TicketBoxTextKind_t {
    const char* word;       // "Footer"
    const char* textField;  // "FOOTERTEXT"
    CRefTable<IdTextRow_t> CListCache::*currentRows;
    void (CXMLDataClass::*listCurrent)();
};

class CTicketBoxTextPage : public CXMLDataClass {
public:
    static const TicketBoxTextKind_t kHeaders, kFooters;

    CTicketBoxTextPage(CISAPIData* request, const TicketBoxTextKind_t& kind)
        : CXMLDataClass(request), m_kind(kind), m_word(kind.word) {}

    int Run(PageEntry_t& entry) override;

private:
    void List();
    void Show(PageEntry_t& entry, int id);
    void Save();
    void Retire(int id);
    void MarkListStale();
    [[noreturn]] void Fail(int code, const char* text) const;
    CSqlBuilder Slots() const;
    std::string Element() const { return "TicketBox" + m_word; }

    const TicketBoxTextKind_t& m_kind;
    const std::string m_word;
};
