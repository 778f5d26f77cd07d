// The fragment builder of the cached lists and the cutting of their texts.
#include "pages/framework/CachedLists.h"

#include <cstring>

#include "foundation/BaseUtils.h"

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
