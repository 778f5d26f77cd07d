// The regular-expression test: the pattern is compiled as the engine's rules use it (Perl
// syntax, case-insensitive in every script, domain/RulePattern.h) and searched for once anywhere
// in the text.
#include "pages/routing/RegExTest.h"

#include "domain/RulePattern.h"
#include "foundation/DebugLog.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ActionMap.h"
#include "pages/routing/RegExTest.sql.h"
#include "runtime/ISAPIData.h"

int CRegExTest::Run(PageEntry_t&) {
    static const CActionMap<CRegExTest> kActions{{"test", &CRegExTest::TestPosted}};
    kActions.Dispatch(*this, kActionForm.Read(*m_request).action);
    return 0;
}

void CRegExTest::TestPosted() {
    TestForm form = kTestForm.Read(*m_request);
    TestRegex(std::move(form.pattern), std::move(form.text));
}

void CRegExTest::TestRegex(std::string pattern, std::string text) {
    CDebugLog& log = TheDebugLog();
    log.Write("CRegExTest::TestRegex - entered.");
    CORVString line;
    line.Format("CRegExTest::TestRegex - String to Test: %s", text.c_str());
    log.Write(line.c_str());
    line.Format("CRegExTest::TestRegex - RegEx: %s", pattern.c_str());
    log.Write(line.c_str());

    // Errors of the library (a pattern that does not compile, a search too complex to finish)
    // are left to the worker, which answers with its error page.
    int result = 0;
    if (domain::RegExFound(pattern, text)) {
        log.Write("CRegExTest::TestRegex - found match");
        result = 1;
    } else {
        log.Write("CRegExTest::TestRegex - match not found");
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("RegExTest", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "RegEx", pattern);
    doc.SetAttribute(doc.GetChild(), "TestText", text);
    doc.SetAttribute(doc.GetChild(), "Result", result);
}
