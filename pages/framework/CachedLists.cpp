// The fragment builder of the cached lists and the cutting of their texts.
#include "pages/framework/CachedLists.h"

#include <cstring>

#include "db/ODBCQuery.h"

CFragment::CFragment(const char* root) {
    m_doc.AddElement(root);
    m_doc.SavePosition("top");
}

int CFragment::Add(const char* element, bool first) {
    if (!first) {
        m_doc.AddElement(element, nullptr, false, true);
        return m_doc.GetChild();
    }
    m_doc.SavePosition("tail");
    m_doc.RestorePosition("top");
    m_doc.AddElement(element, nullptr, true, true);
    const int added = m_doc.GetChild();
    m_doc.RestorePosition("tail");
    return added;
}

void CopyCut(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n < text.size()) {
        // Step back to the lead byte of a character that would be split.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string CutText(std::string_view text, size_t bytes) {
    size_t n = text.size() < bytes ? text.size() : bytes;
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}
