// The preference pages: who may open them, the general settings with the default column set
// (made on first show, required on save), the style-sheet refresh signal, and the signature
// default and delete actions with their rights.
#include "pages/people/Agents.h"
#include "tests/agents/PeopleFixture.h"

namespace {

class PreferencePages : public PeoplePages {
protected:
    // The general form with every field; values are the same number unless given in extra,
    // which replaces the field of that name.
    static std::string GeneralForm(int styleSheet, const std::string& extra = "") {
        std::string form = Field("ReplyQuotedPrefix", "#") +
                           Field("StyleSheetID", std::to_string(styleSheet)) +
                           Field("MaxReportRowsPerPage", "40") + Field("OutboxHoldTime", "30") +
                           Field("txtMarkMsgRead", "9") + Field("DefaultTicketBoxID", "7") +
                           Field("TicketDblClick", "1") + Field("ReadReceipt", "1") +
                           Field("DeliveryConfirmation", "1") + Field("CloseTicketAfterSend", "0") +
                           Field("AutoRouteToInbox", "1");
        for (const char* bit :
             {"QuoteMsgInReply", "ForceSpellCheck", "SignatureTopReply", "NewMessageFormat",
              "UseAutoFill", "UsePreviewPane", "ShowMessages", "chkMarkMsgRead"})
            form += Field(bit, "0");
        for (const char* column : CAgents::kViewColumns)
            form += Field(column, std::string(column) == "ShowOwner" ? "1" : "0");
        return extra + form;
    }

    std::string Post(const char* path, const std::string& query, const std::string& form) {
        return Run<CAgents>(path, "POSTXML=1&" + query, form);
    }

    int ViewRows(int agentId) {
        return Count(
            "SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewTypeID=9 AND "
            "AgentID=" +
            std::to_string(agentId));
    }
};

TEST_P(PreferencePages, ChangeRightsOnTheAgentAreRequired) {
    // Eli may change Dana (level 3 on Dana's object), Dana may not change Eli.
    w.Exec({"UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=102",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,3,102)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
            "(3,0,2,103)"});
    w.As(3, false, "Eli");
    EXPECT_EQ(Run<CAgents>("/apreferences.orv", "selectId=2"), "");
    EXPECT_EQ(entry.title, "Preferences for Dana");
    w.As(2, false, "Dana");
    for (const char* path : {"/apreferences.orv", "/preferencegeneral.orv",
                             "/preferencesignatures.orv", "/agentpreferences.orv"}) {
        const std::string result = Run<CAgents>(path, "selectId=3");
        EXPECT_NE(result.find("ORV 1283"), std::string::npos) << path << ": " << result;
    }
    // A post to a frame page checks rights and changes nothing.
    w.As(1, true, "Administrator");
    EXPECT_EQ(Post("/agentpreferences.orv", "selectId=3", GeneralForm(2)), "");
    EXPECT_EQ(ViewRows(3), 0);
}

// Until the agent saves it, his default column set is every column: showing the page writes
// nothing, and the first save stores the set.
TEST_P(PreferencePages, GeneralPageShowsEveryColumnUntilTheFirstSaveStoresTheSet) {
    w.Exec(
        {"UPDATE Agents SET UseIM=1, StyleSheetID=1, ReplyQuotedPrefix='>', "
         "MaxReportRowsPerPage=25 WHERE AgentID=2"});
    ASSERT_EQ(Run<CAgents>("/preferencegeneral.orv", "selectId=2"), "");
    EXPECT_EQ(entry.title.find("Preferences for"), std::string::npos)
        << "only the frame page loads the name, so no other page titles itself with it";
    EXPECT_EQ(ViewRows(2), 0);
    ExpectGolden(w.Xml() + w.request.m_scriptDoc.Text(), "agents/preferencegeneral");

    ASSERT_EQ(Post("/preferencegeneral.orv", "selectId=2", GeneralForm(2)), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Agents WHERE AgentID=2 AND StyleSheetID=2 AND "
                    "ReplyQuotedPrefix='#' AND MaxReportRowsPerPage=40 AND OutboxHoldTime=30 AND "
                    "MarkAsReadSeconds=9 AND DefaultTicketBoxID=7 AND CloseTicket=0 AND "
                    "RouteToInbox=1 AND QuoteMsgInReply=0 AND UseIM=1"),
              1)
        << "every field saved, the messenger switch left alone";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketBoxViews WHERE AgentID=2 AND "
                    "TicketBoxViewTypeID=9 AND ShowOwner=1 AND ShowState=0 AND ShowTicketBox=0"),
              1);
    // A missing field is refused before anything is written.
    const std::string result =
        Post("/preferencegeneral.orv", "selectId=2",
             GeneralForm(3).erase(0, Field("ReplyQuotedPrefix", "#").size()));
    EXPECT_NE(result.find("ORV 1537"), std::string::npos) << result;
    EXPECT_EQ(Count("SELECT StyleSheetID FROM Agents WHERE AgentID=2"), 2);
}

TEST_P(PreferencePages, OnlyOwnNewStyleSheetAsksForARefresh) {
    for (int agentId : {2, 3}) {
        w.As(agentId, true, "");
        ASSERT_EQ(Run<CAgents>("/preferencegeneral.orv", "selectId=" + std::to_string(agentId)),
                  "");
    }
    struct Case {
        int self;
        int agent;
        int styleSheet;
        bool refresh;
    } cases[] = {{2, 2, 3, true}, {2, 2, 3, false}, {2, 3, 2, false}};
    for (const Case& c : cases) {
        w.As(c.self, true, "");
        ASSERT_EQ(Post("/preferencegeneral.orv", "selectId=" + std::to_string(c.agent),
                       GeneralForm(c.styleSheet)),
                  "");
        EXPECT_EQ(w.Xml().find("<Refresh") != std::string::npos, c.refresh)
            << c.self << " saves " << c.agent << ": " << w.Xml();
    }
}

TEST_P(PreferencePages, SignatureDefaultAndDeleteFollowTheirRights) {
    w.Exec(
        {"INSERT INTO Signatures (SignatureID,GroupID,AgentID,ObjectTypeID,ActualID,Name,"
         "Signature) VALUES (40,0,2,0,0,'Dana','-- Dana')",
         "INSERT INTO Signatures (SignatureID,GroupID,AgentID,ObjectTypeID,ActualID,Name,"
         "Signature) VALUES (41,3,0,0,0,'Support','-- Support')",
         // Dana may change herself and holds level 3 on her group.
         "UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=102",
         "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,3,102)",
         "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
         "(2,0,3,113)"});
    w.As(2, false, "Dana");
    auto act = [&](const char* action, int signature) {
        return Post("/preferencesignatures.orv", "SelectID=2",
                    Field("Action", action) + Field("SelectID", std::to_string(signature)));
    };
    ASSERT_EQ(act("makedefault", 41), "");
    EXPECT_EQ(Count("SELECT DefaultSignatureID FROM Agents WHERE AgentID=2"), 41);
    ASSERT_EQ(act("makedefault", 41), "") << "the default chosen again";
    EXPECT_EQ(Count("SELECT DefaultSignatureID FROM Agents WHERE AgentID=2"), 0);
    ASSERT_EQ(act("makedefault", 40), "");
    EXPECT_EQ(Count("SELECT DefaultSignatureID FROM Agents WHERE AgentID=2"), 40);

    // Deleting the group's signature needs level 4 on the group.
    EXPECT_NE(act("delete", 41).find("ORV 1283"), std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Signatures WHERE SignatureID=41"), 1);
    EXPECT_NE(act("delete", 99).find("ORV 771"), std::string::npos);

    // Her own one goes; the default keeps naming it.
    ASSERT_EQ(act("delete", 40), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Signatures WHERE SignatureID=40"), 0);
    EXPECT_EQ(Count("SELECT DefaultSignatureID FROM Agents WHERE AgentID=2"), 40);

    ASSERT_EQ(Run<CAgents>("/preferencesignatures.orv", "selectId=2"), "");
    EXPECT_NE(w.Xml().find("<Signature ID=\"41\" Name=\"Support (Support)\""), std::string::npos)
        << w.Xml();
    EXPECT_NE(w.Xml().find("<TicketCategoryNames>"), std::string::npos);
}

PEOPLE_TEST_SUITE(PreferencePages);

}  // namespace
