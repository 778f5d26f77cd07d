// The page registry: CPageMap maps each page key (the URL's last segment without ".orv", upper-
// cased) to a PageEntry_t saying how the request is answered. Filled once at start-up from the
// tables of rows each pages area and the extension register (PageRow), read-only afterwards, so
// workers look up without a lock.
#pragma once

#include <cstddef>
#include <map>
#include <new>
#include <span>
#include <string>

class CXMLDataClass;
class CISAPIData;

// Creates one page object with the request object; null when memory is exhausted.
using PageFactory = void (*)(CXMLDataClass*& page, CISAPIData* request);

template <class Page>
void MakePage(CXMLDataClass*& page, CISAPIData* request);

// Output types of a registry row.
enum : int {
    kOutputNone = 0,      // empty entry: "not found"
    kOutputXSL = 1,       // rendered page
    kOutputRedirect = 2,  // redirect to path
    kOutputFile = 3,      // file download of path
    kOutputTempFile = 4,  // as 3, then the file is deleted
    kOutputNothing = 5,   // the page answered itself
    kOutputXML = 6,       // the output document as raw XML
};

// Who may open a page, where the page has one fixed rule: any logged-in agent (the page checks
// rights on its objects itself) or administrators only. Checked before the page runs.
enum class PageAccess : unsigned char { Agent, Admin };

// What a GET of a page may change, as its page-table row declares it. The request guard asks a
// GET that may change something for the session's request token, as it asks every other method
// (runtime/RequestGuard.h). A row has no default: each declares its own, and a test requests
// every page by GET without a token and finds every table unchanged.
class GetChanges {
public:
    // No GET of the page changes anything, whatever its parameters.
    static constexpr GetChanges Nothing() { return GetChanges(false, ""); }
    // Every GET of the page changes something; the pages' links to it carry the token.
    static constexpr GetChanges Always() { return GetChanges(true, ""); }
    // A GET changes something when its URL carries one of these parameters (a comma list; names
    // in any case). A switch named "Action" changes with any value but the ones that only show
    // (CRequestGuard::IsShowingAction).
    static constexpr GetChanges On(const char* switches) { return GetChanges(false, switches); }

    bool EveryGet() const { return m_always; }
    const char* Switches() const { return m_switches; }

private:
    constexpr GetChanges(bool always, const char* switches)
        : m_always(always), m_switches(switches) {}

    bool m_always;
    const char* m_switches;
};

// What a GET may change, as most rows say it.
inline constexpr GetChanges kReads = GetChanges::Nothing();
inline constexpr GetChanges kChanges = GetChanges::Always();
inline constexpr GetChanges kOnAction = GetChanges::On("Action");
// Opening a composer takes the ticket's edit lock and keeps unsaved rows for the message being
// written: the links and buttons that open one carry the token.
inline constexpr GetChanges kComposer = GetChanges::Always();

// One row of the page table as an area declares it.
struct PageRow {
    const char* key;
    const char* pageClass;  // documentation and tests; nullptr for stylesheet-only pages
    PageFactory factory;
    int type;
    const char* stylesheet;  // the path of the entry
    const char* title;
    bool allowXML;
    bool lastPage;
    GetChanges get;  // no default: each page says what its GET may change
    PageAccess access = PageAccess::Agent;
};

// One registry row. A value type: each call hands the page's Run a copy it may change.
struct PageEntry_t {
    int type = 0;
    std::string path;      // stylesheet (1), redirect URL (2) or file (3, 4)
    std::string fileName;  // offered download name (3, 4)
    PageFactory factory = nullptr;
    bool allowXML = false;  // "OutputXML" may turn the rendered page into its raw XML
    std::string title;      // page title (1) or content type (3, 4)
    bool lastPage = false;  // a rendered answer becomes the browser session's last page
    PageAccess access = PageAccess::Agent;
    GetChanges get = GetChanges::Nothing();

    // Type 1 with the four fields; fileName and lastPage stay as they are.
    void Set(const char* title, const char* path, PageFactory factory, bool allowXML);
    void SetRedirect(const char* url, const char* fileName = nullptr, int unused = 0);
    void SetFileDownload(const char* path, const char* fileName);
    void SetTempFileDownload(const char* path, const char* fileName);
};

class CPageMap {
public:
    static constexpr size_t kMaxKey = 31;

    virtual ~CPageMap() = default;

    // The key is upper-cased and cut to 31 characters; a row stored under it is replaced.
    void Insert(const char* key, const PageEntry_t& row);
    // Inserts each row of a table; extension/PageTable.h registers every page of the system.
    void Register(std::span<const PageRow> rows);
    // out (empty on entry) becomes a copy of the request's row; an XML-posted request gets type 6
    // whether or not its key is registered.
    void Lookup(CISAPIData& request, PageEntry_t& out) const;
    // The same for a page name as the request object holds it; false when not registered.
    bool Find(const std::string& pageName, PageEntry_t& out) const;
    size_t Size() const { return m_pages.size(); }
    // Calls visit(key, row) for every row, in key order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [key, row] : m_pages) visit(key, row);
    }

    // "/app/TicketList.orv.bak" -> "TICKETLIST".
    static std::string KeyOf(const std::string& pageName);

private:
    std::map<std::string, PageEntry_t> m_pages;
};

template <class Page>
void MakePage(CXMLDataClass*& page, CISAPIData* request) {
    page = new (std::nothrow) Page(request);
}
