// The page registry: CPageMap maps each page key (the URL's last segment without ".orv", upper-
// cased) to a PageEntry_t saying how the request is answered. Filled once at start-up from the
// page table (runtime/PageTable.cpp), whose rows name their classes, and the classes each pages
// area and the extension register by name; read-only afterwards, so workers look up without a
// lock.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

class CXMLDataClass;
class CISAPIData;

// Creates one page object with the request object, owned by the caller; null when memory is
// exhausted.
using PageFactory = std::unique_ptr<CXMLDataClass> (*)(CISAPIData* request);

template <class Page>
std::unique_ptr<CXMLDataClass> MakePage(CISAPIData* request);

// The part of the product whose code serves a page. Runtime knows the areas, not their classes:
// each area registers its own classes by name (CPageMap::RegisterClasses).
enum class PageArea : unsigned char {
    None,  // a page that is only its stylesheet
    Framework,
    Routing,
    People,
    Messages,
    Tickets,
    Reports,
    Admin,
    Extension,
};

const char* PageAreaName(PageArea area);

// A page class as its area registers it: the name the page table's rows use, and its factory.
struct PageClass {
    const char* name;
    PageFactory factory;
};

// {"CGroups", MakePage<CGroups>}: the name cannot drift from the class it makes.
// clang-format off
#define PAGE_CLASS(Class) PageClass{#Class, MakePage<Class>}
// clang-format on

// Which of its pages a row is, for a class that serves several keys: the enumeration of such a
// class's pages is in runtime/PageVariants.h, each of its rows names one, and the page reads it
// from the row it is run with (PageEntry_t::variant) instead of looking at the URL. A class
// behind one key leaves it at its first value.
class PageVariant {
public:
    constexpr PageVariant() = default;
    template <class Enum>
    requires std::is_enum_v<Enum>
    constexpr PageVariant(Enum value) : m_value(static_cast<unsigned char>(value)) {}

    template <class Enum>
    requires std::is_enum_v<Enum>
    constexpr Enum As() const { return static_cast<Enum>(m_value); }
    constexpr bool operator==(const PageVariant&) const = default;

private:
    unsigned char m_value = 0;
};

// Output types of a registry row; a page-table row names one of kOutputXSL to kOutputTempFile.
enum PageOutput : int {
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

// What a request for a page gets while database maintenance holds the database.
enum class DuringMaintenance : unsigned char {
    Notice,  // the maintenance notice instead of the page
    Page,    // the page, as at any other time: logging out, keeping the session alive
    // The page, and the worker does not connect to the database for it when its connection is
    // closed: the status page of the maintenance itself.
    PageWithoutConnecting,
};

// What the worker does for a page before any page object runs, as the page's row says it. A row's
// rule holds for every longer name that begins with its key as well: the worker takes the rule of
// the longest key a name begins with (CPageMap::RuleFor), so "SessionTicklerNow" is the keep-alive
// probe too and "logouts" is answered during maintenance like "logout".
struct WorkerRule {
    DuringMaintenance maintenance = DuringMaintenance::Notice;
    // The session keep-alive probe of the pages' scripts: the worker answers it itself, for a
    // session or none, and never sets a cookie.
    bool keepAlive = false;
    // A page the desktop clients open with the credentials in the URL and a contact's "email":
    // the login keeps the address for the agent's next new-contact form.
    bool keepsContactEmail = false;
};

// Which page a row is, written positionally at the head of every row:
// {"key", "CClass" or nullptr, area, output type, "stylesheet"}.
struct PageIdentity {
    const char* key;
    const char* pageClass;  // nullptr for a page that is only its stylesheet
    PageArea area;          // the area that registers pageClass; None without a class
    // kOutputXSL a rendered page, kOutputRedirect a redirect, kOutputFile a file download,
    // kOutputTempFile the same, then the file is deleted; CPageMap::Build refuses the others.
    PageOutput output;
    const char* stylesheet;  // the path of the entry
};

// How a row's page is answered, written with designated initializers: a field left out takes the
// default here, but for get, which every row must give.
struct PageDetails {
    PageVariant variant = {};  // which of its class's pages the row is
    // The page a URL gets that spells the key in other letters' case than the row does, where a
    // class has always served such a spelling as another of its pages (the registry itself
    // matches keys in any case); unset: the row's own variant.
    std::optional<PageVariant> otherCase = {};
    const char* title = nullptr;
    bool allowXML = false;  // "OutputXML" may turn the rendered page into its raw XML
    bool lastPage = false;  // a rendered answer becomes the browser session's last page
    GetChanges get;         // no default: each page says what its GET may change
    PageAccess access = PageAccess::Agent;
    WorkerRule worker = {};  // what the worker does before the page runs
};

// One row of the page table: {{"key", ..., "stylesheet"}, {.title = ..., .get = ...}}.
struct PageRow {
    PageIdentity id;
    PageDetails details;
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
    PageVariant variant;  // of the key as the request spells it
    WorkerRule worker;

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
    // otherCase: the variant of a URL that spells the key otherwise (PageDetails::otherCase).
    void Insert(const char* key, const PageEntry_t& row,
                std::optional<PageVariant> otherCase = std::nullopt);
    // Records the classes an area serves; Build gives them to the rows that name them.
    void RegisterClasses(PageArea area, std::span<const PageClass> classes);
    // Inserts each row of the table with the factory of its class. Throws, naming the key and the
    // class, when a row's class is not registered by the row's area, and naming the class when a
    // registered class serves no row: a table and its classes that disagree never start.
    // extension/PageClasses.h registers every class of the system and builds the page table.
    void Build(std::span<const PageRow> rows);
    // out (empty on entry) becomes a copy of the request's row, with the variant of the key as
    // the URL spells it (PageRow::otherCase); an XML-posted request gets type 6 whether or not its
    // key is registered.
    void Lookup(CISAPIData& request, PageEntry_t& out) const;
    // The same for a page name as the request object holds it; false when not registered.
    bool Find(const std::string& pageName, PageEntry_t& out) const;
    // The worker's rule for a page name: the rule of the row with the longest key the name begins
    // with (its own row, when it has one; letters' case aside); the default rule without one.
    WorkerRule RuleFor(const std::string& pageName) const;
    size_t Size() const { return m_pages.size(); }
    // Calls visit(key, row) for every row, in key order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [key, page] : m_pages) visit(key, page.entry);
    }

    // "/app/TicketList.orv.bak" -> "TICKETLIST".
    static std::string KeyOf(const std::string& pageName);

private:
    struct Page {
        PageEntry_t entry;
        std::string spelled;  // the key as the table writes it
        std::optional<PageVariant> otherCase;
    };
    std::map<std::string, Page> m_pages;
    std::map<std::pair<PageArea, std::string>, PageFactory> m_classes;
};

template <class Page>
std::unique_ptr<CXMLDataClass> MakePage(CISAPIData* request) {
    return std::unique_ptr<CXMLDataClass>(new (std::nothrow) Page(request));
}
