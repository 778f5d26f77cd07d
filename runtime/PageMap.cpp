// The page registry's rows and look-up: keys are upper-cased, cut to 31 characters and taken from
// the URL's last segment up to its first '.'.
#include "runtime/PageMap.h"

#include <cctype>
#include <iterator>
#include <set>
#include <string_view>

#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"
#include "runtime/ISAPIData.h"

void PageEntry_t::Set(const char* newTitle, const char* newPath, PageFactory newFactory,
                      bool newAllowXML) {
    type = kOutputXSL;
    title = newTitle ? newTitle : "";
    path = newPath ? newPath : "";
    factory = newFactory;
    allowXML = newAllowXML;
}

// A null name keeps the fileName already there, whereas SetFileDownload empties it. Title and
// factory stay as they were.
void PageEntry_t::SetRedirect(const char* url, const char* name, int) {
    type = kOutputRedirect;
    path = url ? url : "";
    if (name) fileName = name;
}

void PageEntry_t::SetFileDownload(const char* filePath, const char* name) {
    type = kOutputFile;
    path = filePath ? filePath : "";
    fileName = name ? name : "";
    title = "application/octet-stream";
}

void PageEntry_t::SetTempFileDownload(const char* filePath, const char* name) {
    SetFileDownload(filePath, name);
    // This must follow the call above, which sets the type to kOutputFile.
    type = kOutputTempFile;
}

const char* PageAreaName(PageArea area) {
    // In the order of the enumeration.
    static constexpr const char* kNames[] = {"None",    "Framework", "Routing",
                                             "People",  "Messages",  "Tickets",
                                             "Reports", "Admin",     "Extension"};
    // The assertion catches a missing or extra name, but not two names in the wrong order.
    static_assert(std::size(kNames) == static_cast<size_t>(PageArea::Extension) + 1);
    return kNames[static_cast<size_t>(area)];
}

void CPageMap::RegisterClasses(PageArea area, std::span<const PageClass> classes) {
    // A name registered twice in one area keeps the later factory.
    for (const PageClass& page : classes) m_classes[{area, page.name}] = page.factory;
}

// RegisterClasses must have run for each area before this. Rows are inserted as they pass, so a
// throw leaves the earlier ones in the registry; the second loop then looks for classes that no
// row claimed.
void CPageMap::Build(std::span<const PageRow> rows) {
    std::set<std::pair<PageArea, std::string>> served;
    for (const auto& [id, details] : rows) {
        PageFactory factory = nullptr;
        if (id.pageClass) {
            auto it = m_classes.find({id.area, id.pageClass});
            if (it == m_classes.end())
                ORV_THROW(kErrInvalid,
                          "The page table's row \"" + std::string(id.key) + "\" names class " +
                              id.pageClass + " of area " + PageAreaName(id.area) +
                              ", which that area does not register",
                          1, "");
            factory = it->second;
            served.insert(it->first);
        } else if (id.area != PageArea::None) {
            ORV_THROW(kErrInvalid,
                      "The page table's row \"" + std::string(id.key) +
                          "\" names no class but area " + PageAreaName(id.area),
                      1, "");
        }
        if (id.output < kOutputXSL || id.output > kOutputTempFile)
            ORV_THROW(kErrInvalid,
                      "The page table's row \"" + std::string(id.key) + "\" has output type " +
                          std::to_string(id.output) + ", not 1 to 4",
                      1, "");
        PageEntry_t entry;
        entry.Set(details.title, id.stylesheet, factory, details.allowXML);
        // Set has just made the type kOutputXSL, so the row's own type has to come after it.
        entry.type = id.output;
        entry.lastPage = details.lastPage;
        entry.access = details.access;
        entry.get = details.get;
        entry.variant = details.variant;
        entry.worker = details.worker;
        Insert(id.key, entry, details.otherCase);
    }
    for (const auto& [page, factory] : m_classes)
        if (!served.contains(page))
            ORV_THROW(kErrInvalid,
                      "Class " + page.second + ", registered by area " + PageAreaName(page.first) +
                          ", serves no row of the page table",
                      1, "");
}

namespace {

// "/app/TicketList.orv.bak" -> "TicketList": the key as the URL spells it, whole.
std::string_view SpelledKey(std::string_view pageName) {
    // The path goes first, so a dot in an earlier segment does no harm: "/a.b/TicketList.orv"
    // gives "TicketList". Without a dot, find returns npos and substr keeps the rest.
    const size_t slash = pageName.rfind('/');
    if (slash != std::string_view::npos) pageName.remove_prefix(slash + 1);
    return pageName.substr(0, pageName.find('.'));
}

}  // namespace

void CPageMap::Insert(const char* key, const PageEntry_t& row,
                      std::optional<PageVariant> otherCase) {
    const char* spelled = key ? key : "";
    // The map key is normalised, but the spelling is kept as given, because Find needs the
    // letters' case to choose between variant and otherCase.
    m_pages[KeyOf(spelled)] = {row, spelled, otherCase};
}

std::string CPageMap::KeyOf(const std::string& pageName) {
    return AsciiUpper(SpelledKey(pageName).substr(0, kMaxKey));
}

bool CPageMap::Find(const std::string& pageName, PageEntry_t& out) const {
    auto it = m_pages.find(KeyOf(pageName));
    // A miss leaves out untouched; Lookup relies on that to keep an empty entry at type 0, "not
    // found".
    if (it == m_pages.end()) return false;
    const Page& page = it->second;
    out = page.entry;
    // The comparison is exact: for a row written "ticketlist", the URL "TicketList" gets the other
    // variant when the row has one.
    if (page.otherCase && SpelledKey(pageName) != page.spelled) out.variant = *page.otherCase;
    return true;
}

WorkerRule CPageMap::RuleFor(const std::string& pageName) const {
    const std::string key = KeyOf(pageName);
    // The key loses one character at a time, so the first hit is the longest. "SessionTicklerNow"
    // starts at 17 characters and reaches a row "sessiontickler" at 14. An empty name skips the
    // loop and gets the default rule.
    for (size_t length = key.size(); length > 0; --length) {
        auto it = m_pages.find(key.substr(0, length));
        if (it != m_pages.end()) return it->second.entry.worker;
    }
    return {};
}

void CPageMap::Lookup(CISAPIData& request, PageEntry_t& out) const {
    // Find replaces the whole entry, so the XML type is set after it. Its result is not needed: an
    // XML request gets kOutputXML with or without a row.
    Find(request.PageName(), out);
    if (request.IsXMLRequest()) out.type = kOutputXML;
}
