// The contact pages' stylesheets compile and render the documents the pages write (the golden
// documents), showing what each page is for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/XSLTranslator.h"

namespace {

// Runs the stylesheets under web/ over XML documents and looks for one telling piece of text in
// each output. A table of cases gives the stylesheet, the document and the text; a document is
// read from tests/golden/contacts unless the case carries the XML itself. One translator, created
// once, serves the whole table in order. A golden file that cannot be opened comes back from
// Golden as an empty string, which the test turns into a failure before translating.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/contacts/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ContactStylesheets, RenderThePagesDocuments) {
    const struct {
        const char* stylesheet;
        const char* document;  // a golden document, or the XML itself
        const char* shown;
    } cases[] = {
        {"contact.orv", "contact-show", "value=\"ann.home@example.com\""},
        {"contactsearchresults.orv", "contactsearchresults-limit",
         "Maxium search result count reached (2)."},
        {"contactnotes.orv", "contactnotes-list", "Called back"},
        {"contactnotes.orv", "contactnotes-view", "Wants a refund"},
        {"mycontacts.orv", "mycontacts-list", "nameless@example.com"},
        {"multiplecontacts.orv", "multiplecontacts-ticket", "contact.orv?contact=12"},
        {"personaldatatypes.orv", "personaldatatypes-list", "Beeper"},
        {"ticketlist.orv", "contacthistory-list", "Closed - Set To Reopen"},
        {"contactsearch.orv", "<root><Parameters MaxRecs=\"25\"/><Merge SourceID=\"3\"/></root>",
         "name=\"MERGESOURCEID\" value=\"3\""},
        {"editpersonaldatatype.orv", "<root><PersonalDataType Description=\"Pager\"/></root>",
         "value=\"Pager\""},
        {"client.orv", "client-alerts", "Ticket Age Alert :: Order"},
        {"client.orv", "client-contact-details", "bob@example.com"},
        {"client.orv", "<root><Contact ContactID=\"-1\"/></root>", "You may not look up contacts."},
        {"clientsoft.orv", "clientsoft", "plug-in version 3.1.4"},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stylesheet);
        // The first character tells the two kinds apart: "<root>..." is used as it stands, while
        // "contact-show" is read from contact-show.xml.
        std::string xml = c.document[0] == '<' ? c.document : Golden(c.document);
        ASSERT_FALSE(xml.empty());
        std::string out;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + c.stylesheet;
        // A failed translation ends the whole test, so the cases after it do not run; a text that
        // is not found is only recorded and the loop goes on.
        ASSERT_EQ(translator.Translate(xml, path.c_str(), out), 0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
}

}  // namespace
