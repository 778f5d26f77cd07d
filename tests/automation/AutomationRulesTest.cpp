// The automation rule pages (age and watermark alerts, automatic messages and responses): unit
// conversion, saves that rewrite the engine's counters, duplicates, counter resets, deletions
// with their sent rows and the default rule, the documents of list and edit, on each database.
#include "pages/routing/AgeAlerts.h"
#include "pages/routing/AutoMessages.h"
#include "pages/routing/AutoResponses.h"
#include "pages/routing/WmAlerts.h"
#include "tests/alerts/AlertsFixture.h"
#include "tests/support/Golden.h"

namespace {

// Sends whole requests to the four automation rule pages and checks the error text they return and
// the rows or XML they leave behind. The form builders make a complete post, so a test varies only
// what it is about. Posted marks the query as a form post, and Run passes query and form to the
// page and returns an empty string on success. Tests then read the tables with Count, Str or
// db.Text, or the page's document with EditAttr. All of this shares the one w, and each test first
// calls w.As to set the user.
class AutomationPages : public AlertPages {
protected:
    // Group goes with AlertToTypeID 1: a save stores its 3 in AlertToID, which
    // SaveRewritesCountersAndEngineColumns checks.
    static std::string AlertTarget() {
        return Field("AlertOnTypeID", "0") + Field("AlertOnTbID", "7") + Field("AlertMethod", "1") +
               Field("AlertToTypeID", "1") + Field("Group", "3");
    }
    // The value is counted in the unit: 0 for minutes, 1 for hours, 2 for days, so 3 with unit 2
    // means 3 * 1440 = 4320 minutes. NoAlertIfRepliedTo is not posted, as a browser leaves out an
    // unticked box, and the save then stores 0 for it.
    static std::string AgeForm(const std::string& description, int value, int unit) {
        return Field("Description", description) + Field("IsEnabled", "1") +
               Field("ThresholdMins", std::to_string(value)) +
               Field("ThresholdFreq", std::to_string(unit)) + AlertTarget();
    }
    // The delay of 3 in unit 1 is three hours, stored as 180 minutes, and SendToTcID 4 ends up in
    // SendToID. The reply-to fields are filled whatever sendFrom is, so a test can see whether the
    // page keeps or drops them.
    static std::string SendForm(const std::string& description, int sendFrom) {
        return Field("Description", description) + Field("IsEnabled", "1") +
               Field("SendToTypeID", "1") + Field("SendToTcID", "4") + Field("WhenToSendVal", "3") +
               Field("WhenToSendFreq", "1") + Field("WhenToSendTypeID", "1") +
               Field("SrToSendID", "0") + Field("SendFromTypeID", std::to_string(sendFrom)) +
               Field("ReplyToAddress", "help@example.com") + Field("ReplyToName", "Help") +
               Field("SendToPercent", "50");
    }
    static std::string MessageForm(const std::string& description, int sendFrom) {
        return SendForm(description, sendFrom) + Field("CreateNewTicket", "1") +
               Field("OwnerID", "2") + Field("TicketBoxID", "8") + Field("TicketCategoryID", "0");
    }
    static std::string ResponseForm(const std::string& description, int sendFrom) {
        return SendForm(description, sendFrom) + Field("AutoReplyQuoteMsg", "1") +
               Field("AutoReplyCloseTicket", "0") + Field("AutoReplyInTicket", "1") +
               Field("HeaderID", "0") + Field("FooterID", "0") + Field("FooterLocation", "1");
    }
    // The query of an XML-form post.
    static std::string Posted(const std::string& query) {
        // An empty query gives a post without an ID, which is how the list pages are sent their
        // deletions.
        return query.empty() ? "POSTXML=1" : "POSTXML=1&" + query;
    }
    // Reads the first column of the first row. The buffer starts zeroed, so a fetch that brings no
    // row yields an empty string. It has room for 255 bytes and a terminator, which is why the
    // tests of long texts read with w.db.Text.
    std::string Str(const std::string& sql) {
        char buffer[256] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w.db.Query();
        q.Initialize(1, 0);
        q.BindCol(buffer, sizeof buffer, &len);
        q.Execute(sql.c_str());
        q.Fetch();
        return buffer;
    }
    // Parses the document in w.Xml() and reads the attribute from the first child of its first
    // element. If either element is missing the result is an empty string, the same as for an
    // empty attribute.
    std::string EditAttr(const char* attribute) {
        CXMLDocument doc;
        doc.SetDocument(w.Xml().c_str());
        return doc.FindElement() && doc.FindChildElement() ? doc.GetChildAttribute(attribute) : "";
    }
};

// The table holds minutes and the edit page divides them back by the stored unit, so 3 days go in
// as 4320 and come out as 3.
TEST_P(AutomationPages, ThresholdIsStoredInMinutesAndShownInItsUnit) {
    w.As(1, true, "Administrator");
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", Posted("ID=0"), AgeForm("Slow", 3, 2)));
    EXPECT_EQ(4320, w.Count("SELECT ThresholdMins FROM AgeAlerts WHERE Description='Slow'"));
    // The creator is the user set by w.As, here agent 1.
    EXPECT_EQ(1, w.Count("SELECT CreatedByID FROM AgeAlerts WHERE Description='Slow'"));
    const int id = w.Count("SELECT AgeAlertID FROM AgeAlerts WHERE Description='Slow'");
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", "ID=" + std::to_string(id)));
    EXPECT_EQ("3", EditAttr("ThresholdMins"));
    EXPECT_EQ("2", EditAttr("ThresholdFreq"));

    // 100 minutes shown in hours is 100 / 60 = 1: the page drops the remainder and does not round
    // to 2. The update needs no WHERE, as the table has this one row.
    w.Exec({"UPDATE AgeAlerts SET ThresholdMins=100, ThresholdFreq=1"});
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", "ID=" + std::to_string(id)));
    EXPECT_EQ("1", EditAttr("ThresholdMins"));
}

TEST_P(AutomationPages, SaveRewritesCountersAndEngineColumns) {
    w.As(1, true, "Administrator");
    // The counters, the watermark status and NoAlertIfRepliedTo all start above zero and the last
    // editor is agent 2, so a save that left any of them alone would fail the checks below.
    w.Exec(
        {"INSERT INTO AgeAlerts (AgeAlertID,Description,HitCount,ThresholdMins,ThresholdFreq,"
         "IsEnabled,NoAlertIfRepliedTo,AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,"
         "AlertMethodID,EmailAddress,FromEmailAddress,CreatedByID,EditedByID) VALUES "
         "(5,'Old',12,5,0,1,1,0,7,0,2,1,'','',2,2)",
         "INSERT INTO WaterMarkAlerts (WaterMarkAlertID,Description,HitCount,LowWaterMark,"
         "HighWaterMark,IsEnabled,SendLowAlert,AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,"
         "AlertMethodID,EmailAddress,FromEmailAddress,CreatedByID,EditedByID,WaterMarkStatus) "
         "VALUES (5,'Mark',12,1,9,1,1,0,7,0,2,1,'','',2,2,2)",
         "INSERT INTO AutoMessages (AutoMessageID,Description,HitCount,FailCount,TotalCount,"
         "SendToTypeID,SendToID,IsEnabled,WhenToSendVal,WhenToSendFreq,WhenToSendTypeID,"
         "SrToSendID,SendFromTypeID,CreateNewTicket,ReplyToAddress,ReplyToName,OwnerID,"
         "TicketBoxID,TicketCategoryID,CreatedByID,EditedByID,SendToPercent) VALUES "
         "(5,'Msg',12,4,20,0,7,1,60,1,1,0,0,0,'','',0,0,0,2,2,100)"});
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", Posted("ID=5"), AgeForm("Old", 5, 0)));
    // One query covers both columns: neither is negative, so the sum is 0 only if each is 0.
    // Before the save it was 12 + 1 = 13.
    EXPECT_EQ(0, w.Count("SELECT HitCount+NoAlertIfRepliedTo FROM AgeAlerts WHERE AgeAlertID=5"));
    EXPECT_EQ(1, w.Count("SELECT EditedByID FROM AgeAlerts WHERE AgeAlertID=5"));
    // AlertToID was seeded as 2; the 3 comes from the Group field of AlertTarget.
    EXPECT_EQ(3, w.Count("SELECT AlertToID FROM AgeAlerts WHERE AgeAlertID=5"));

    const std::string mark = Field("Description", "Mark") + Field("IsEnabled", "1") +
                             Field("LowWaterMark", "2") + Field("HighWaterMark", "8") +
                             Field("SendLowAlert", "0") + AlertTarget();
    ASSERT_EQ("", Run<CWmAlerts>("/editwmalert.orv", Posted("ID=5"), mark));
    // The watermark status goes back to 0 along with the hit count, from 12 + 2 = 14 before the
    // save.
    EXPECT_EQ(0, w.Count("SELECT HitCount+WaterMarkStatus FROM WaterMarkAlerts"));

    ASSERT_EQ("",
              Run<CAutoMessages>("/editautomessage.orv", Posted("ID=5"), MessageForm("Msg", 0)));
    // All three counters are cleared together, from 12 + 4 + 20 = 36.
    EXPECT_EQ(0, w.Count("SELECT HitCount+FailCount+TotalCount FROM AutoMessages"));
    // The posted 3 in unit 1 becomes 3 * 60 = 180 minutes, replacing the seeded 60.
    EXPECT_EQ(180, w.Count("SELECT WhenToSendVal FROM AutoMessages"));
    EXPECT_EQ(4, w.Count("SELECT SendToID FROM AutoMessages"));
    // Automatic messages keep their reply-to fields whatever the sender.
    EXPECT_EQ("help@example.com", Str("SELECT ReplyToAddress FROM AutoMessages"));

    // A rule that vanished meanwhile is reported, not silently re-created.
    EXPECT_EQ("ORV 1540: Unable to edit the auto message, it may no longer exist.",
              Run<CAutoMessages>("/editautomessage.orv", Posted("ID=99"), MessageForm("Other", 0)));
}

// Both forms post the same address and name and differ only in SendFromTypeID: with 1 the page
// stores both fields empty, with 2 it keeps them.
TEST_P(AutomationPages, ResponseReplyToOnlyFromSetAddress) {
    w.As(1, true, "Administrator");
    ASSERT_EQ("",
              Run<CAutoResponses>("/editautoresponse.orv", Posted("ID=0"), ResponseForm("A", 1)));
    EXPECT_EQ("", Str("SELECT ReplyToAddress FROM AutoResponses WHERE Description='A'"));
    EXPECT_EQ("", Str("SELECT ReplyToName FROM AutoResponses WHERE Description='A'"));
    ASSERT_EQ("",
              Run<CAutoResponses>("/editautoresponse.orv", Posted("ID=0"), ResponseForm("B", 2)));
    EXPECT_EQ("Help", Str("SELECT ReplyToName FROM AutoResponses WHERE Description='B'"));
}

// Each typed text of a rule holds its column's 255 characters of any script (a 130-letter
// Cyrillic description was once refused as "not valid"); one character more is refused naming
// the field.
TEST_P(AutomationPages, TextsOfEveryScriptAreKeptWholeOrRefused) {
    w.As(1, true, "Administrator");
    std::string cyrillic;
    // Each letter takes two bytes in UTF-8, so the text is 130 characters but 260 bytes. A limit
    // counted in bytes would refuse it.
    for (int i = 0; i < 130; ++i) cyrillic += "\xD0\x91";
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", Posted("ID=0"), AgeForm(cyrillic, 1, 0)));
    EXPECT_EQ(w.db.Text("SELECT Description FROM AgeAlerts"), cyrillic);
    // Swaps the standard reply-to name for the given one. The searched field has to match what
    // SendForm writes, letter for letter: if that name changes there, find returns npos and
    // replace throws.
    auto named = [](const char* description, const std::string& name) {
        std::string form = MessageForm(description, 0);
        const std::string help = Field("ReplyToName", "Help");
        return form.replace(form.find(help), help.size(), Field("ReplyToName", name));
    };
    // Exactly at the limit, so it must be stored whole; the 256 characters used further down are
    // the first length refused.
    const std::string name = MixedText(255);
    ASSERT_EQ("", Run<CAutoMessages>("/editautomessage.orv", Posted("ID=0"), named("Whole", name)));
    EXPECT_EQ(w.db.Text("SELECT ReplyToName FROM AutoMessages WHERE Description='Whole'"), name);
    EXPECT_EQ("ORV 1539: \"Description\" may hold at most 255 characters; 256 were entered.",
              Run<CAgeAlerts>("/editagealert.orv", Posted("ID=0"), AgeForm(MixedText(256), 1, 0)));
    EXPECT_EQ(
        "ORV 1539: \"Reply-to name\" may hold at most 255 characters; 256 were entered.",
        Run<CAutoMessages>("/editautomessage.orv", Posted("ID=0"), named("Long", MixedText(256))));
}

// A name is compared with the other rules and not with the rule being saved, so a rule can be
// saved again under its own name.
TEST_P(AutomationPages, DuplicateDescriptionRefusedButOwnNameKept) {
    w.As(1, true, "Administrator");
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", Posted("ID=0"), AgeForm("One", 1, 0)));
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", Posted("ID=0"), AgeForm("Two", 1, 0)));
    const int two = w.Count("SELECT AgeAlertID FROM AgeAlerts WHERE Description='Two'");
    // Renaming Two to One collides with another row.
    EXPECT_EQ("ORV 1540: That age alert already exists!",
              Run<CAgeAlerts>("/editagealert.orv", Posted("ID=" + std::to_string(two)),
                              AgeForm("One", 1, 0)));
    // With ID 0 there is no own row to leave out, so the existing Two counts as a duplicate.
    EXPECT_EQ("ORV 1540: That age alert already exists!",
              Run<CAgeAlerts>("/editagealert.orv", Posted("ID=0"), AgeForm("Two", 1, 0)));
    // The threshold changes along with the unchanged name, which proves that the save wrote the
    // row and did not merely report success.
    EXPECT_EQ("", Run<CAgeAlerts>("/editagealert.orv", Posted("ID=" + std::to_string(two)),
                                  AgeForm("Two", 9, 0)));
    EXPECT_EQ(9, w.Count("SELECT ThresholdMins FROM AgeAlerts WHERE Description='Two'"));
    // Neither refused save left a row behind.
    EXPECT_EQ(2, w.Count("SELECT COUNT(*) FROM AgeAlerts"));
}

// Texts in any script come back exactly, on the edit page and in the list; the limit of a text
// is its column's characters.
TEST_P(AutomationPages, TextsKeepEveryCharacter) {
    w.As(1, true, "Administrator");
    std::string full;
    for (int i = 0; i < 255; ++i) full += "Ж";  // 510 bytes, the column's 255 characters
    const std::string texts[] = {"Счёт €12 — “срочно”", "‘quoted’ «Служба»", full};
    for (const std::string& text : texts) {
        ASSERT_EQ("",
                  Run<CAutoMessages>("/editautomessage.orv", Posted("ID=0"), MessageForm(text, 0)));
        // The row just added is found by the highest ID.
        const int id = w.Count("SELECT MAX(AutoMessageID) FROM AutoMessages");
        ASSERT_EQ("", Run<CAutoMessages>("/editautomessage.orv", "ID=" + std::to_string(id)));
        EXPECT_EQ(text, EditAttr("Description"));
    }
    ASSERT_EQ("", Run<CAutoMessages>("/automessages.orv", ""));
    // The raw search works because these texts hold no character that XML would escape: their
    // quotes are typographic ones. A text with an ampersand or a straight quote would have to be
    // compared through the parser.
    for (const std::string& text : texts)
        EXPECT_NE(w.Xml().find("Description=\"" + text + "\""), std::string::npos) << text;
    // rfind with position 0 looks only at the start of the string, so a result of 0 means that the
    // message begins with this code. The text is one character over the limit, 256 in all.
    EXPECT_EQ(0u,
              Run<CAutoMessages>("/editautomessage.orv", Posted("ID=0"), MessageForm(full + "Ж", 0))
                  .rfind("ORV 1539", 0));
}

// Each bad form has to stop with its own code before anything is written. The overflow case is
// 2000000 days * 1440 = 2,880,000,000 minutes, beyond the 2,147,483,647 a 32-bit integer holds.
TEST_P(AutomationPages, FormErrors) {
    w.As(1, true, "Administrator");
    struct Case {
        std::string query, form, prefix;
    } cases[] = {
        {"ID=0", Field("Description", "x"), "ORV 1537"},             // fields missing
        {"", AgeForm("x", 1, 0), "ORV 1536"},                        // URL ID missing
        {"ID=0", AgeForm(std::string(256, 'd'), 1, 0), "ORV 1539"},  // too long, not cut
        {"ID=0", AgeForm("x", 2000000, 2), "ORV 1541"},              // minutes overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(0u,
                  Run<CAgeAlerts>("/editagealert.orv", Posted(c.query), c.form).rfind(c.prefix, 0))
            << c.prefix;
    // None of the refused forms may have left a row.
    EXPECT_EQ(0, w.Count("SELECT COUNT(*) FROM AgeAlerts"));
    // Agent 2 is set with the flag that is true for the administrator turned off, and is refused
    // even the plain list.
    w.As(2, false, "dana");
    EXPECT_EQ(0u, Run<CAgeAlerts>("/agealerts.orv", "").rfind("ORV 1283", 0));
}

// The same post goes first to the list address and then to the edit address; only the second may
// clear the counters, which start at 3 + 1 + 8 = 12.
TEST_P(AutomationPages, ResetClearsCountersOnEditKeyOnly) {
    w.As(1, true, "Administrator");
    w.Exec(
        {"INSERT INTO AutoResponses (AutoResponseID,Description,HitCount,FailCount,TotalCount,"
         "SendToTypeID,SendToID,IsEnabled,WhenToSendVal,WhenToSendFreq,WhenToSendTypeID,"
         "SrToSendID,AutoReplyQuoteMsg,AutoReplyCloseTicket,AutoReplyInTicket,HeaderID,"
         "FooterID,FooterLocation,SendFromTypeID,ReplyToAddress,ReplyToName,CreatedByID,"
         "EditedByID,SendToPercent) VALUES "
         "(6,'R',3,1,8,0,7,1,60,1,1,0,1,0,1,0,0,0,0,'','',2,2,100)"});
    // On the list key the action is ignored: the page lists.
    ASSERT_EQ("", Post<CAutoResponses>("/autoresponses.orv", "ID=6", "Action=resetHitCount"));
    EXPECT_EQ(12, w.Count("SELECT HitCount+FailCount+TotalCount FROM AutoResponses"));
    ASSERT_EQ("", Post<CAutoResponses>("/editautoresponse.orv", "ID=6", "Action=resetHitCount"));
    EXPECT_EQ(0, w.Count("SELECT HitCount+FailCount+TotalCount FROM AutoResponses"));
    // An ID without a row is reported as an error and does not pass as a reset of nothing.
    EXPECT_EQ("ORV 1540: Unable to reset the auto response counts.",
              Post<CAutoResponses>("/editautoresponse.orv", "ID=77", "Action=resetHitCount"));
}

// The IDs are handled in the order given, and those before a refused one stay deleted.
TEST_P(AutomationPages, DeleteRemovesSentRowsAndStopsAtDefault) {
    w.As(1, true, "Administrator");
    w.Exec(
        {"INSERT INTO AgeAlerts (AgeAlertID,Description,HitCount,ThresholdMins,ThresholdFreq,"
         "IsEnabled,NoAlertIfRepliedTo,AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,"
         "AlertMethodID,EmailAddress,FromEmailAddress,CreatedByID,EditedByID) VALUES "
         "(4,'A',0,5,0,1,0,0,7,0,2,1,'','',1,1),(5,'B',0,5,0,1,0,0,7,0,2,1,'','',1,1),"
         "(6,'C',0,5,0,1,0,0,7,0,2,1,'','',1,1)",
         "INSERT INTO AgeAlertsSent (AgeAlertID,TicketID) VALUES (4,1),(4,2),(6,3)"});
    // Rule 4 goes with its two sent rows, 0 is the default and stops the run, and 6 is never
    // reached. That leaves rules 5 and 6 and the one sent row of 6.
    EXPECT_EQ("ORV 771: This is the default age alert and can't be deleted!",
              Run<CAgeAlerts>("/agealerts.orv", Posted(""), Field("SELECTID", "4,0,6")));
    EXPECT_EQ(2, w.Count("SELECT COUNT(*) FROM AgeAlerts"));
    EXPECT_EQ(1, w.Count("SELECT COUNT(*) FROM AgeAlertsSent"));
    // The sent rows of a rule that cannot be deleted stay with it.
    w.Exec({"INSERT INTO AgeAlertsSent (AgeAlertID,TicketID) VALUES (99,4)"});
    EXPECT_EQ("ORV 1540: Unable to delete the age alert.",
              Run<CAgeAlerts>("/agealerts.orv", Posted(""), Field("SELECTID", "99")));
    EXPECT_EQ(1, w.Count("SELECT COUNT(*) FROM AgeAlertsSent WHERE AgeAlertID=99"));
    // The leftover row belongs to no rule and would upset the final count of zero.
    w.Exec({"DELETE FROM AgeAlertsSent WHERE AgeAlertID=99"});
    // Only a comma separates IDs. The list with a semicolon is refused as a whole, and both rules
    // remain.
    EXPECT_EQ(0u, Run<CAgeAlerts>("/agealerts.orv", Posted(""), Field("SELECTID", "5;6"))
                      .rfind("ORV 771", 0));
    EXPECT_EQ(2, w.Count("SELECT COUNT(*) FROM AgeAlerts"));
    ASSERT_EQ("", Run<CAgeAlerts>("/agealerts.orv", Posted(""), Field("SELECTID", "5,6")));
    // The sum is 0 only if both tables are empty, so the sent row of rule 6 has gone with its
    // rule.
    EXPECT_EQ(0, w.Count("SELECT COUNT(*) FROM AgeAlerts") +
                     w.Count("SELECT COUNT(*) FROM AgeAlertsSent"));
}

// Rule 5 has values to derive from, while rule 6 has a total of 0 and no standard response, the
// two cases that need a fallback.
TEST_P(AutomationPages, SentPercentAndResponseSubject) {
    w.As(1, true, "Administrator");
    w.Exec(
        {"INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
         "StandardResponse,IsApproved,AgentID,IsDeleted,DeletedBy,Note,ModifiedBy) VALUES "
         "(9,'Thanks for writing',0,'',1,1,0,0,'',0)",
         "INSERT INTO AutoMessages (AutoMessageID,Description,HitCount,FailCount,TotalCount,"
         "SendToTypeID,SendToID,IsEnabled,WhenToSendVal,WhenToSendFreq,WhenToSendTypeID,"
         "SrToSendID,SendFromTypeID,CreateNewTicket,ReplyToAddress,ReplyToName,OwnerID,"
         "TicketBoxID,TicketCategoryID,CreatedByID,EditedByID,SendToPercent) VALUES "
         "(5,'Msg',3,0,8,0,7,1,2880,2,1,9,0,0,'','',0,0,0,2,2,100),"
         "(6,'None',3,0,0,0,7,1,2880,2,1,0,0,0,'','',0,0,0,2,2,100)"});
    ASSERT_EQ("", Run<CAutoMessages>("/editautomessage.orv", "ID=5"));
    // 3 hits of 8 are 37.5 percent, shown cut to 37.
    EXPECT_EQ("37", EditAttr("SentPercent"));
    EXPECT_EQ("Thanks for writing", EditAttr("SrToSend"));
    // 2880 minutes in unit 2 are 2880 / 1440 = 2 days.
    EXPECT_EQ("2", EditAttr("WhenToSendVal"));
    ASSERT_EQ("", Run<CAutoMessages>("/editautomessage.orv", "ID=6"));
    // A total of 0 shows as 0 percent, so the page must not divide by it.
    EXPECT_EQ("0", EditAttr("SentPercent"));
    // Without a standard response the attribute is a single space, not an empty string.
    EXPECT_EQ(" ", EditAttr("SrToSend"));
}

// The golden files named here are also the input of the stylesheet tests, so a change to one of
// these documents has to suit both.
TEST_P(AutomationPages, Documents) {
    w.As(1, true, "Administrator");
    w.Exec(
        {"INSERT INTO WaterMarkAlerts (WaterMarkAlertID,Description,HitCount,LowWaterMark,"
         "HighWaterMark,IsEnabled,SendLowAlert,AlertOnTypeID,AlertOnID,AlertToTypeID,AlertToID,"
         "AlertMethodID,EmailAddress,FromEmailAddress,CreatedByID,EditedByID,WaterMarkStatus) "
         "VALUES (5,'Zeta',4,1,9,1,1,0,7,0,2,2,'a@example.com','b@example.com',2,2,0),"
         "(6,'Alpha',0,1,9,0,1,1,4,1,3,1,'','',3,2,0)"});
    // The inserts set neither date, so the test does not fix their values; ExpectGolden is given
    // the two names for that reason.
    const char* const dates[] = {"DateCreated", "DateEdited"};
    ASSERT_EQ("", Run<CWmAlerts>("/wmalerts.orv", ""));
    ExpectGolden(w.Xml(), "automation/wmalerts-list", {dates[0], dates[1]});
    // ID 0 opens the form of a rule that is not saved yet, filled with the defaults.
    ASSERT_EQ("", Run<CWmAlerts>("/editwmalert.orv", "ID=0"));
    EXPECT_EQ("New Watermark Alert", entry.title);
    ExpectGolden(w.Xml(), "automation/editwmalert-new", {dates[0], dates[1]});
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", "ID=0"));
    EXPECT_EQ("5", EditAttr("ThresholdMins"));
    ASSERT_EQ("", Run<CAutoResponses>("/editautoresponse.orv", "ID=0"));
    EXPECT_EQ("2", EditAttr("WhenToSendVal"));  // two days, as the defaults mean
    ExpectGolden(w.Xml(), "automation/editautoresponse-new", {dates[0], dates[1]});
    // A rule deleted meanwhile shows as an empty row.
    ASSERT_EQ("", Run<CAgeAlerts>("/editagealert.orv", "ID=42"));
    // Opening a vanished rule is no error, unlike saving one, which reports that it may no longer
    // exist.
    EXPECT_EQ("", EditAttr("Description"));
    EXPECT_EQ("0", EditAttr("ThresholdMins"));
}

// TEST_P bodies run only for the parameters their suite is given, and this macro supplies them.
ALERT_BACKENDS(AutomationPages);

}  // namespace
