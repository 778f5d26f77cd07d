// CTicketBoxTextPage: the common work of the ticket-box header and footer pages. Both keep
// versioned named texts: an edit adds a new row, retires the old one and repoints the boxes.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CCachedList;

// What differs between the header and the footer table and their pages.
struct TicketBoxTextKind_t {
    const char* listPage;       // "ticketboxfooters"
    const char* editPage;       // "editticketboxfooter"
    const char* table;          // "TicketBoxFooters"
    const char* idColumn;       // "FooterID"
    const char* textColumn;     // "Footer"
    const char* textField;      // "FOOTERTEXT"
    const char* element;        // "TicketBoxFooter"
    const char* uniqueText;     // "TicketBox Footer names must be unique"
    const char* newTitle;       // "New TicketBox Footer"
    const char* exceptionName;  // "TicketBoxFooters"
};

class CTicketBoxTextPage : public CXMLDataClass {
public:
    CTicketBoxTextPage(CISAPIData* request, const TicketBoxTextKind_t& kind)
        : CXMLDataClass(request), m_kind(kind) {}

    int Run(PageEntry_t& entry) override;

protected:
    // The cached list of current rows, and the page's own lister of it.
    virtual CCachedList& CachedList() = 0;
    virtual void ListCached() = 0;

private:
    void List();
    void Show(PageEntry_t& entry, int id);
    void Save();
    void Retire(int id);
    void MarkListStale();

    const TicketBoxTextKind_t& m_kind;
};
