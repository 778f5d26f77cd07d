// The key tables pages dispatch through: page keys arrive in the URL's letter case, so a key
// matches whatever its case, but only whole.
#include <gtest/gtest.h>

#include <string>

#include "pages/framework/ActionMap.h"

namespace {

struct Probe {
    std::string ran;
    void List() { ran = "list"; }
    void Edit() { ran = "edit"; }
    void Titled(std::string& title) {
        ran = "titled";
        title = "Edit";
    }
};

TEST(KeyTables, KeysMatchWholeAndWithoutRegardToCase) {
    const CKeyMap<int> keys{{"server", 1}, {"servers", 2}};
    const struct {
        const char* key;
        int expected;  // 0: no entry
    } cases[] = {
        {"server", 1},  {"SERVER", 1}, {"Servers", 2}, {"serv", 0},
        {"serverx", 0}, {"", 0},       {"server ", 0},
    };
    for (const auto& c : cases) {
        const int* found = keys.Find(c.key);
        EXPECT_EQ(found ? *found : 0, c.expected) << '"' << c.key << '"';
    }
    // A key is compared by its length, not up to a NUL.
    EXPECT_EQ(keys.Find(std::string_view("server\0s", 8)), nullptr);
}

TEST(KeyTables, ActionMapRunsTheKeysHandlerWithItsArguments) {
    const CActionMap<Probe> actions{{"list", &Probe::List}, {"edit", &Probe::Edit}};
    Probe probe;
    EXPECT_TRUE(actions.Dispatch(probe, "EDIT"));
    EXPECT_EQ(probe.ran, "edit");
    probe.ran.clear();
    EXPECT_FALSE(actions.Dispatch(probe, "delete"));
    EXPECT_EQ(probe.ran, "");
    EXPECT_EQ(actions.Find("List"), &Probe::List);

    const CActionMap<Probe, std::string&> pages{{"editserver", &Probe::Titled}};
    std::string title = "Servers";
    EXPECT_TRUE(pages.Dispatch(probe, "EditServer", title));
    EXPECT_EQ(title, "Edit");  // passed by reference, not copied
    EXPECT_FALSE(pages.Dispatch(probe, "servers", title));
}

}  // namespace
