// The page registry's rows and look-up: keys are upper-cased, cut to 31 characters and taken from
// the URL's last segment up to its first '.'.
#include "runtime/PageMap.h"

#include <cctype>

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

void CPageMap::Register(std::span<const PageRow> rows) {
    for (const PageRow& row : rows) {
        PageEntry_t entry;
        entry.Set(row.title, row.stylesheet, row.factory, row.allowXML);
        entry.type = row.type;
        entry.lastPage = row.lastPage;
        entry.access = row.access;
        entry.get = row.get;
        Insert(row.key, entry);
    }
}

void CPageMap::Insert(const char* key, const PageEntry_t& row) {
    std::string upper;
    for (const char* p = key ? key : ""; *p && upper.size() < kMaxKey; ++p)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    m_pages[upper] = row;
}

std::string CPageMap::KeyOf(const std::string& pageName) {
    size_t start = pageName.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    std::string key;
    for (size_t i = start; i < pageName.size() && pageName[i] != '.' && key.size() < kMaxKey; ++i)
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(pageName[i])));
    return key;
}

bool CPageMap::Find(const std::string& pageName, PageEntry_t& out) const {
    auto it = m_pages.find(KeyOf(pageName));
    if (it == m_pages.end()) return false;
    out = it->second;
    return true;
}

void CPageMap::Lookup(CISAPIData& request, PageEntry_t& out) const {
    Find(request.PageName(), out);
    if (request.IsXMLRequest()) out.type = kOutputXML;
}
