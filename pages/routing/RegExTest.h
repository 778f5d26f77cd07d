// CRegExTest: the "regextest" page on which an agent tries a regular expression against a
// sample text before putting it into a routing or processing rule.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CRegExTest : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;
    // The action "test": the posted pattern against the posted text.
    void TestPosted();
    // Writes "RegExTest" with the pattern, the text and whether the pattern was found in it.
    // A pattern the library cannot compile (or a search it gives up on) throws its error.
    void TestRegex(std::string pattern, std::string text);
};
