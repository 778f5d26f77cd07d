// What a page does for each value of its "Action" field, as a table of member functions in place
// of a chain of comparisons. The values compare case-insensitively.
//
//   const CActionMap<CGroups> kEditActions{
//       {"update", &CGroups::Update},
//       {"insert", &CGroups::Insert},
//   };
//   if (!kEditActions.Run(*this, action)) Show(entry);
#pragma once

#include <strings.h>

#include <initializer_list>
#include <string_view>
#include <vector>

template <class Page>
class CActionMap {
public:
    using Handler = void (Page::*)();
    struct Action {
        const char* name;
        Handler handler;
    };

    CActionMap(std::initializer_list<Action> actions) : m_actions(actions) {}

    // The handler of action, or nullptr when the page has none for it.
    Handler Find(std::string_view action) const {
        for (const Action& entry : m_actions)
            if (action.size() == std::char_traits<char>::length(entry.name) &&
                strncasecmp(entry.name, action.data(), action.size()) == 0)
                return entry.handler;
        return nullptr;
    }

    // Runs the handler of action on page; false when there is none.
    bool Run(Page& page, std::string_view action) const {
        const Handler handler = Find(action);
        if (!handler) return false;
        (page.*handler)();
        return true;
    }

private:
    std::vector<Action> m_actions;
};
