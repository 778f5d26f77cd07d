// The virus-scanning settings page: what it shows, and what a save writes, in which order, and
// when it stops.
#include "pages/routing/VirusConfig.h"
#include "tests/virus/VirusFixture.h"

namespace {

// Posts and shows the virus-scanning settings, then checks the three places a save reaches: server
// parameters 11, 12, 35 and 36, the quarantine folder in the registry, and the notices sent to the
// engine. Form builds a complete set of fields and Save posts it; the tests also post partial
// forms to see which fields are required. A refused save must leave the parameters as they were.
class VirusConfig : public VirusPageTest {
protected:
    std::string Save(const std::string& form) {
        return Run<CVirusConfig>("/virusconfig.orv", "POSTXML=1", form);
    }
    std::string Folder() {
        std::string folder = "<none>";
        RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder",
                      folder);
        return folder;
    }
    static std::string Form(int enabled, int action, const std::string& folder, int unscannable,
                            int suspicious) {
        // The folder goes in unescaped, so it must not hold markup characters.
        return "<IsEnabled>" + std::to_string(enabled) + "</IsEnabled><VirusFoundAction>" +
               std::to_string(action) + "</VirusFoundAction><QuarantineFolder>" + folder +
               "</QuarantineFolder><UnscannableAction>" + std::to_string(unscannable) +
               "</UnscannableAction><SuspiciousAction>" + std::to_string(suspicious) +
               "</SuspiciousAction>";
    }
};

TEST_P(VirusConfig, ShowsTheStoredSettings) {
    // Parameters 35 and 36 get "3x" and an empty text, so the golden document also fixes what is
    // shown for values that are not plain numbers.
    w->Exec({"UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID=12",
             "UPDATE ServerParameters SET DataValue='2' WHERE ServerParameterID=11",
             "UPDATE ServerParameters SET DataValue='3x' WHERE ServerParameterID=35",
             "UPDATE ServerParameters SET DataValue='' WHERE ServerParameterID=36"});
    SetFolder("VirusScanner", "QuarantineFolder", "/srv/quarantine");
    ASSERT_EQ(Run<CVirusConfig>("/virusconfig.orv", ""), "");
    ExpectGolden(w->Xml(), "virus/virusconfig-show");
}

TEST_P(VirusConfig, InstalledNeedsAScannerNameOfTwoCharacters) {
    for (auto [name, installed] : {std::pair{"", "0"}, {"X", "0"}, {"AB", "1"}}) {
        virusEngine->scannerName = name;
        ASSERT_EQ(Run<CVirusConfig>("/VirusConfig.orv", ""), "");
        EXPECT_NE(w->Xml().find(std::string("Installed=\"") + installed + "\""), std::string::npos)
            << name << w->Xml();
    }
}

TEST_P(VirusConfig, SaveWritesEverySettingAndTellsTheEngine) {
    ASSERT_EQ(Save(Form(1, 2, root + "/quarantine", 3, 1)), "");
    EXPECT_EQ(Param(12), "1");
    EXPECT_EQ(Param(11), "2");
    EXPECT_EQ(Param(35), "3");
    EXPECT_EQ(Param(36), "1");
    EXPECT_EQ(Folder(), root + "/quarantine");
    EXPECT_EQ(virusEngine->notices, std::vector<int>{4});
    // A second request shows that the values come from storage, not from the posted form.
    ASSERT_EQ(Run<CVirusConfig>("/virusconfig.orv", ""), "");
    EXPECT_NE(w->Xml().find("Enable=\"1\" Action=\"2\""), std::string::npos) << w->Xml();
}

TEST_P(VirusConfig, QuarantineNeedsAnExistingFolder) {
    WriteFile("plain");
    // No folder, a missing one and a plain file are all refused alike.
    for (const std::string& folder : {std::string(""), root + "/missing", root + "/plain"}) {
        SCOPED_TRACE(folder);
        virusEngine->notices.clear();
        // No form here sends 7, so any write by the refused save would show. It is set again for
        // each folder.
        w->db.Exec("UPDATE ServerParameters SET DataValue='7' WHERE ServerParameterID IN (11,12)");
        EXPECT_EQ(Save(Form(1, 2, folder, 1, 1)),
                  "ORV 769: Quarantine folder does not exist. Please provide a valid folder "
                  "path.");
        // Nothing is saved, the switch included.
        EXPECT_EQ(Param(12), "7");
        EXPECT_EQ(Param(11), "7");
        EXPECT_TRUE(virusEngine->notices.empty());
    }
    // Only the virus action is checked against the folder.
    ASSERT_EQ(Save(Form(1, 0, root + "/missing", 2, 2)), "");
    EXPECT_EQ(Folder(), root + "/missing");
    EXPECT_EQ(Param(35), "2");
}

TEST_P(VirusConfig, DisablingChangesOnlyTheSwitch) {
    ASSERT_EQ(Save(Form(1, 1, "/x", 3, 3)), "");
    // With the switch at 0 the other fields may be left out; with 1 alone, RefusedRequests expects
    // ORV 1537.
    ASSERT_EQ(Save("<IsEnabled>0</IsEnabled>"), "");
    EXPECT_EQ(Param(12), "0");
    EXPECT_EQ(Param(11), "1");
    EXPECT_EQ(Param(36), "3");
    EXPECT_EQ(Folder(), "/x");
    // Switching off notifies the engine as well, so two saves give two notices.
    EXPECT_EQ(virusEngine->notices, (std::vector<int>{4, 4}));
}

TEST_P(VirusConfig, RefusedRequests) {
    EXPECT_EQ(Save("<VirusFoundAction>1</VirusFoundAction>").rfind("ORV 1537", 0), 0u);
    EXPECT_EQ(Save("<IsEnabled>1</IsEnabled>").rfind("ORV 1537", 0), 0u);
    // The second form asked for 1, so a 0 here means the switch was not written before the missing
    // fields were noticed.
    EXPECT_EQ(Param(12), "0");
    w->As(2, false, "dana");
    EXPECT_EQ(Run<CVirusConfig>("/virusconfig.orv", "").rfind("ORV 1283", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Db, VirusConfig, ADMIN_DB_KINDS);

}  // namespace
