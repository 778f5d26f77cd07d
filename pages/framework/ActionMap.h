// What a page does for each value of its "Action" field, as a table in place of a chain of
// comparisons. Actions compare case-insensitively. A page that serves several keys does not look
// at its key: its page-table row names its variant (PageVariant, runtime/PageMap.h).
//
//   const CActionMap<CGroups> kEditActions{
//       {"update", &CGroups::Update},
//       {"insert", &CGroups::Insert},
//   };
//   if (!kEditActions.Dispatch(*this, action)) Show(entry);
//
// Handlers may take arguments that every handler of the table needs (the page entry, say):
// CActionMap<CServers, PageEntry_t&>, run as kActions.Dispatch(*this, action, entry). Where an
// action picks data rather than a member function, CKeyMap maps it to any value, and Find gives a
// pointer to it or nullptr.
#pragma once

#include <strings.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <class Value>
class CKeyMap {
public:
    struct Entry {
        const char* key;
        Value value;
    };

    CKeyMap(std::initializer_list<Entry> entries) : m_entries(entries) {}

    // The value of key, or nullptr when the table has none for it.
    const Value* Find(std::string_view key) const {
        for (const Entry& entry : m_entries)
            if (key.size() == std::char_traits<char>::length(entry.key) &&
                strncasecmp(entry.key, key.data(), key.size()) == 0)
                return &entry.value;
        return nullptr;
    }

private:
    std::vector<Entry> m_entries;
};

template <class Page, class... Args>
class CActionMap {
public:
    using Handler = void (Page::*)(Args...);
    using Action = typename CKeyMap<Handler>::Entry;

    CActionMap(std::initializer_list<Action> actions) : m_handlers(actions) {}

    // The handler of action, or nullptr when the page has none for it.
    Handler Find(std::string_view action) const {
        const Handler* handler = m_handlers.Find(action);
        return handler ? *handler : nullptr;
    }

    // Runs the handler of action on page; false when there is none.
    bool Dispatch(Page& page, std::string_view action, Args... args) const {
        const Handler handler = Find(action);
        if (!handler) return false;
        (page.*handler)(std::forward<Args>(args)...);
        return true;
    }

private:
    CKeyMap<Handler> m_handlers;
};
