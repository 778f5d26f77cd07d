// The pages that have a stylesheet and no page object: each renders from the session's user
// element and the URL parameters alone, and the frame windows show only pages of this system.
#include <gtest/gtest.h>

#include <string>

#include "runtime/XSLTranslator.h"

namespace {

// Renders stylesheets from the web folder over a small document built here and searches the
// resulting page for expected fragments. Render pastes the parameters and the user's fields into
// the XML unescaped, so the tables must supply well-formed markup, with CDATA where a value holds
// special characters. Unless a test passes another user, the page is rendered for user 2, who is
// no administrator, and telephony is switched on in every document. A failed translation is
// reported but does not stop the test, so the fragment search that follows may fail as well.
std::string Render(const std::string& stylesheet, const std::string& parameters,
                   const std::string& user = "<id>2</id><isadmin>0</isadmin>") {
    std::string xml = "<root><user>" + user +
                      "</user><DOCUMENT><TITLE>Page</TITLE><usevoip>1</usevoip>"
                      "<URLPARAMETERS>" +
                      parameters + "</URLPARAMETERS></DOCUMENT></root>";
    CXSLTranslator translator;
    EXPECT_EQ(translator.Create(), 0);
    std::string out;
    const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + stylesheet;
    EXPECT_EQ(translator.Translate(xml, path.c_str(), out), 0) << stylesheet;
    return out;
}

TEST(StylesheetOnlyPages, EachRendersItsPage) {
    // A target page travels inside a parameter with dollar signs in place of the query separators:
    // viewmsg.orv$MSG=12$TYPE=inbound becomes viewmsg.orv?MSG=12&TYPE=inbound, and the ampersand
    // is written as &amp; in the attribute. In a link that carries such a parameter the dollar
    // sign itself is encoded as %24. A stylesheet is listed again when more than one fragment of
    // its page matters.
    const struct {
        const char* stylesheet;
        const char* parameters;
        const char* shown;
    } cases[] = {
        {"viewheaders.orv", "<MSG>12</MSG><TYPE>inbound</TYPE>",
         "data-show=\"headers\" data-msg=\"12\" data-type=\"inbound\""},
        {"viewsource.orv", "<MSG>12</MSG><TYPE>outbound</TYPE>",
         "data-show=\"source\" data-msg=\"12\" data-type=\"outbound\""},
        {"newmsg_print.orv", "", "id=\"printNow\""},
        {"spelltemp.orv", "<FIELD>BODYTEXT</FIELD>", "data-agent=\"2\""},
        {"searchstandardresponse.orv", "", "action=\"stdresponselist.orv?ID=-3\""},
        {"contactframe.orv", "", "src=\"mycontacts.orv?AgentID=2\""},
        {"contactmenu.orv", "", "href=\"contactsearch.orv\" target=\"contactmain\""},
        {"contactsendto.orv", "<CONTACT>5</CONTACT>",
         "href=\"nmsgframe.orv?rightpane=newmessage.orv%24ContactID=5\""},
        {"voipcallstatus.orv", "", "id=\"callStatus\""},
        {"modalframe.orv", "<RIGHTPANE>selectcontact.orv$Name=ann</RIGHTPANE>",
         "src=\"selectcontact.orv?Name=ann\""},
        {"colorselect.orv", "<FIELD>color</FIELD>", "data-color=\"#ff0000\""},
        {"nmsgframe.orv", "", "src=\"newmessage.orv\""},
        {"vmsgframe.orv", "<RIGHTPANE>viewmsg.orv$MSG=12$TYPE=inbound</RIGHTPANE>",
         "src=\"viewmsg.orv?MSG=12&amp;TYPE=inbound\""},
        {"ticketboxdelete.orv", "<ID>7</ID><NAME>Returns</NAME>",
         "data-page=\"ticketboxes.orv\" data-next=\"ticketboxes.orv\""},
        {"ticketboxdelete.orv", "<ID>7</ID><NAME>Returns</NAME>", "name=\"selectId\" value=\"7\""},
        {"ticketboxdelete.orv", "<ID>7</ID><NAME>Returns</NAME>", "<strong>Returns</strong>"},
        {"stdeletecat.orv", "<ID>10</ID><NAME>Sales</NAME>",
         "data-page=\"stdrespcategories.orv\" data-next=\"stdrespcategories.orv\""},
        {"stdeletecat.orv", "<ID>10</ID><NAME>Sales</NAME>", "name=\"selectId\" value=\"10\""},
        {"showlogentry.orv",
         "<DATE>12:00</DATE><SEVERITY>Error</SEVERITY><MESSAGE><![CDATA[a <b> & c]]></MESSAGE>",
         "<pre class=\"source-text\" id=\"logEntryMessage\">a &lt;b&gt; &amp; c</pre>"},
        {"sessiontickler.orv", "", "keeps a browser's session alive"},
    };
    for (const auto& c : cases) {
        const std::string out = Render(c.stylesheet, c.parameters);
        // The whole page is printed on a mismatch, because the fragment alone would not show what
        // was rendered instead.
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.stylesheet << "\n" << out;
    }

    // Administrators get the contact-details kinds; telephony adds the call.
    EXPECT_EQ(Render("contactmenu.orv", "").find("personaldatatypes.orv"), std::string::npos);
    // Only the user element differs from the call above, so the link depends on isadmin and not on
    // the URL parameters.
    EXPECT_NE(Render("contactmenu.orv", "", "<id>1</id><isadmin>1</isadmin>")
                  .find("personaldatatypes.orv"),
              std::string::npos);
    EXPECT_NE(Render("contactsendto.orv", "<CONTACT>5</CONTACT>").find("voipcall.orv?contact=5"),
              std::string::npos);
    // A contact that is not a number must give no message link at all, rather than a link with a
    // broken ContactID.
    EXPECT_EQ(Render("contactsendto.orv", "<CONTACT>x</CONTACT>").find("nmsgframe.orv"),
              std::string::npos)
        << "no contact, no ways to reach it";
}

TEST(StylesheetOnlyPages, FramesShowOnlyPagesOfThisSystem) {
    const struct {
        const char* rightpane;
        const char* src;
    } cases[] = {
        {"replytomessage.orv$MSG=4$TYPE=inbound", "replytomessage.orv?MSG=4&amp;TYPE=inbound"},
        {"forwardmessage.orv", "forwardmessage.orv"},
        {"https://elsewhere.example/x.orv", "newmessage.orv"},
        {"javascript:alert(1)//.orv", "newmessage.orv"},
        {"../etc/passwd.orv", "newmessage.orv"},
        {"//elsewhere.example/a.orv", "newmessage.orv"},
        {"viewmsg.html$MSG=1", "newmessage.orv"},
        {".orv", "newmessage.orv"},
    };
    for (const auto& c : cases) {
        const std::string out =
            Render("nmsgframe.orv", std::string("<RIGHTPANE>") + c.rightpane + "</RIGHTPANE>");
        // The closing quote belongs to the search, so the address must match to its end and not
        // merely begin as expected.
        EXPECT_NE(out.find(std::string("src=\"") + c.src + "\""), std::string::npos)
            << c.rightpane << "\n"
            << out;
    }
}

}  // namespace
