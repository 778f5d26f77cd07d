// The page registry's rows and look-up: keys are upper-cased, cut to 31 characters and taken from
// the URL's last segment up to its first '.'.
#include "runtime/PageMap.h"

#include <cctype>
#include <iterator>
#include <set>
#include <string_view>

#include "foundation/Exceptions.h"
#include "runtime/ISAPIData.h"

void PageEntry_t::Set(const char* newTitle, const char* newPath, PageFactory newFactory,
                      bool newAllowXML) {
    type = kOutputXSL;
    title = newTitle ? newTitle : "";
    path = newPath ? newPath : "";
    factory = newFactory;
    allowXML = newAllowXML;
}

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
    type = kOutputTempFile;
}

const char* PageAreaName(PageArea area) {
    // In the order of the enumeration.
    static constexpr const char* kNames[] = {"None",    "Framework", "Routing",
                                             "People",  "Messages",  "Tickets",
                                             "Reports", "Admin",     "Extension"};
    static_assert(std::size(kNames) == static_cast<size_t>(PageArea::Extension) + 1);
    return kNames[static_cast<size_t>(area)];
}

void CPageMap::RegisterClasses(PageArea area, std::span<const PageClass> classes) {
    for (const PageClass& page : classes) m_classes[{area, page.name}] = page.factory;
}

void CPageMap::Build(std::span<const PageRow> rows) {
    std::set<std::pair<PageArea, std::string>> served;
    for (const PageRow& row : rows) {
        PageFactory factory = nullptr;
        if (row.pageClass) {
            auto it = m_classes.find({row.area, row.pageClass});
            if (it == m_classes.end())
                ORV_THROW(kErrInvalid,
                          "The page table's row \"" + std::string(row.key) + "\" names class " +
                              row.pageClass + " of area " + PageAreaName(row.area) +
                              ", which that area does not register",
                          1, "");
            factory = it->second;
            served.insert(it->first);
        } else if (row.area != PageArea::None) {
            ORV_THROW(kErrInvalid,
                      "The page table's row \"" + std::string(row.key) +
                          "\" names no class but area " + PageAreaName(row.area),
                      1, "");
        }
        PageEntry_t entry;
        entry.Set(row.title, row.stylesheet, factory, row.allowXML);
        entry.type = row.output;
        entry.lastPage = row.lastPage;
        entry.access = row.access;
        entry.get = row.get;
        entry.variant = row.variant;
        m_pages[KeyOf(row.key)] = {entry, row.key, row.otherCase};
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
    const size_t slash = pageName.rfind('/');
    if (slash != std::string_view::npos) pageName.remove_prefix(slash + 1);
    return pageName.substr(0, pageName.find('.'));
}

}  // namespace

void CPageMap::Insert(const char* key, const PageEntry_t& row) {
    const char* spelled = key ? key : "";
    m_pages[KeyOf(spelled)] = {row, spelled, std::nullopt};
}

std::string CPageMap::KeyOf(const std::string& pageName) {
    std::string key(SpelledKey(pageName).substr(0, kMaxKey));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool CPageMap::Find(const std::string& pageName, PageEntry_t& out) const {
    auto it = m_pages.find(KeyOf(pageName));
    if (it == m_pages.end()) return false;
    const Page& page = it->second;
    out = page.entry;
    if (page.otherCase && SpelledKey(pageName) != page.spelled) out.variant = *page.otherCase;
    return true;
}

void CPageMap::Lookup(CISAPIData& request, PageEntry_t& out) const {
    Find(request.PageName(), out);
    if (request.IsXMLRequest()) out.type = kOutputXML;
}
