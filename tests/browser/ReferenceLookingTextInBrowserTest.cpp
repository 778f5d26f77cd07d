// Names that look like character references ("&lt;", "&amp;", "&copy;", "&#169;") read exactly as
// they were typed wherever an administrator meets them by clicks: a ticket box in the report
// pickers, subtitles and the schedule form, a message source and a message destination in their
// lists and forms, and a message's subject in the history report. Nothing turns them into the
// characters they name.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"
#include "RoadSupport.h"

namespace {

using namespace browser_support;
using road_support::ClickMenu;
using road_support::EnterPane;
constexpr const char* kPassword = "Refs-Test-5";

const std::string kBox = "Box &lt;x&gt; &amp; &copy; \xD0\x96\xD0\xB6";
const std::string kSource = "Q &amp; &lt;i&gt; &#169;";
const std::string kDestination = "D &lt;b&gt; \xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D &#x41;";
const std::string kSubject = "Re: &lt;b&gt;hi&lt;/b&gt; &amp;c";

class ReferenceLookingTextInBrowser : public InstalledSystemInBrowser {
protected:
    ReferenceLookingTextInBrowser() : InstalledSystemInBrowser("refs", kPassword) {}

    // The texts go in as stored rows, so that every page reads them from the database.
    void Prepare() override {
        Exec("UPDATE TicketBoxes SET Name='" + kBox + "' WHERE TicketBoxID=1");
        Exec(
            "INSERT INTO MessageDestinations (MessageDestinationID,ServerAddress,SMTPPort,"
            "IsActive,Description) VALUES (5,'smtp.example.org',25,1,'" +
            kDestination + "')");
        Exec(
            "INSERT INTO MessageSources (MessageSourceID,RemoteAddress,RemotePort,AuthUserName,"
            "IsActive,CheckFreqMins,MessageDestinationID,MessageSourceTypeID,Description) VALUES "
            "(7,'pop.example.org',110,'desk',1,5,5,1,'" +
            kSource + "')");
        Exec(
            "INSERT INTO Tickets (TicketID,TicketBoxID,TicketStateID,OwnerID,TicketCategoryID,"
            "DateCreated,IsDeleted,Subject) VALUES (501,1,2,0,1,getdate(),0,'Question')");
        Exec(
            "INSERT INTO InboundMessages (TicketID,OriginalTicketBoxID,Subject,EmailFrom,"
            "DateReceived,IsDeleted) VALUES (501,1,'" +
            kSubject + "','ann@example.org',getdate(),0)");
    }

    // The text of the elements css finds in the page shown, one per line.
    std::string Texts(const std::string& css) {
        return m_driver->Script(
            "return Array.prototype.map.call(document.querySelectorAll(" + JsonString(css) +
            "), function (e) { return e.textContent.replace(/\\s+/g, ' ').trim(); }).join('\\n');");
    }
    std::string Value(const std::string& css) {
        return m_driver->Script("return document.querySelector(" + JsonString(css) + ").value;");
    }
    static bool HasLine(const std::string& lines, const std::string& line) {
        return ("\n" + lines + "\n").find("\n" + line + "\n") != std::string::npos;
    }

    // In a report form: the box chosen in its picker, all dates, then "Run report"; the
    // subtitle of the result.
    std::string RunForBox(const std::string& picker) {
        WebDriver& b = *m_driver;
        b.Script("var s=document.querySelector(" + JsonString(picker) +
                 ");Array.prototype.forEach.call(s.options,function(o){o.selected=o.textContent" +
                 "===" + JsonString(kBox) +
                 ";});"
                 "document.querySelector(\"select[name='DATE_RANGE_SEL']\").value='13';");
        b.Click("#tabularForm button[type='submit']");
        EXPECT_TRUE(b.WaitFor("document.getElementById('reportResults') !== null"))
            << b.Script("return document.body.innerText;");
        return Texts("#reportResults p.subtitle");
    }
};

TEST_F(ReferenceLookingTextInBrowser, NamesReadAsTypedInListsFormsPickersAndReports) {
    WebDriver& b = *m_driver;
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());

    // The message sources: the description, and the destination it replies through.
    ASSERT_TRUE(ClickMenu(b, "menuMessageSources"));
    ASSERT_TRUE(EnterPane(b));
    EXPECT_TRUE(HasLine(Texts("table.grid tbody td"), kSource)) << Texts("table.grid tbody td");
    EXPECT_TRUE(HasLine(Texts("table.grid tbody td"), kDestination));
    b.Click("a[href='messagesource.orv?ID=7']");
    ASSERT_TRUE(b.WaitFor("document.querySelector(\"input[name='Description']\") !== null"));
    EXPECT_EQ(Value("input[name='Description']"), kSource);

    // The message destinations: the description, and the source that uses one.
    ASSERT_TRUE(ClickMenu(b, "menuMessageDestinations"));
    ASSERT_TRUE(EnterPane(b));
    EXPECT_TRUE(HasLine(Texts("table.grid tbody td a"), kDestination))
        << Texts("table.grid tbody td a");
    b.Click("a[href='messagedestination.orv?ID=5']");
    ASSERT_TRUE(b.WaitFor("document.querySelector(\"input[name='Description']\") !== null"));
    EXPECT_EQ(Value("input[name='Description']"), kDestination);
    EXPECT_NE(Texts("form p").find("Used by: " + kSource), std::string::npos) << Texts("form p");

    // A report's picker and its subtitle.
    ASSERT_TRUE(ClickMenu(b, "menuReportTicketsOpen"));
    ASSERT_TRUE(EnterPane(b));
    EXPECT_TRUE(HasLine(Texts("select[data-collect] option"), kBox))
        << Texts("select[data-collect] option");
    EXPECT_EQ(RunForBox("select[data-collect]").rfind(kBox, 0), 0u)
        << Texts("#reportResults p.subtitle");

    // The history report of the box: its picker, subtitle and the message's subject.
    ASSERT_TRUE(ClickMenu(b, "menuReportHistory"));
    ASSERT_TRUE(EnterPane(b));
    b.Click("#reportKinds a[href$='type=1']");
    ASSERT_TRUE(b.WaitFor("document.querySelector(\"select[name='TICKETBOX']\") !== null"))
        << b.Script("return document.body.innerText;");
    EXPECT_TRUE(HasLine(Texts("select[name='TICKETBOX'] option"), kBox));
    EXPECT_NE(RunForBox("select[name='TICKETBOX']").find(kBox), std::string::npos)
        << Texts("#reportResults p.subtitle");
    EXPECT_TRUE(HasLine(Texts("#reportResults td a"), kSubject)) << Texts("#reportResults td");

    // The schedule form's pickers of a ticket box and of a message source.
    ASSERT_TRUE(ClickMenu(b, "menuScheduledReports"));
    ASSERT_TRUE(EnterPane(b));
    b.Click("a.new");
    ASSERT_TRUE(b.WaitFor("document.getElementById('scheduleForm') !== null"));
    EXPECT_TRUE(HasLine(Texts("#TbTargetID option"), kBox)) << Texts("#TbTargetID option");
    EXPECT_TRUE(HasLine(Texts("#MsTargetID option"), kSource)) << Texts("#MsTargetID option");
}

}  // namespace
