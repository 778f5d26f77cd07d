// Checks an agent's road makes on each page it passes: the accessibility findings of axe-core
// (tests/browser/axe) of impact serious or critical in the page the driver is in.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "BrowserSupport.h"

namespace browser_support {

// axe-core's source as one script: its licence comment left out, control characters written as
// escapes (the driver's JSON carries the script as one string).
inline const std::string& AxeSource() {
    static const std::string source = [] {
        std::ifstream file(std::string(ORV_SOURCE_DIR) + "/tests/browser/axe/axe.min.js");
        std::stringstream text;
        text << file.rdbuf();
        std::string all = text.str();
        const size_t code = all.find("*/");
        if (code != std::string::npos) all.erase(0, code + 2);
        std::string out;
        out.reserve(all.size());
        for (unsigned char c : all) {
            if (c == '\n' || c == '\r') {
                out += ' ';
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }();
    return source;
}

// The serious and critical violations of the current page, one line each ("" when none). The
// page's own frames (message bodies, the composer's writing area) are left to their own checks.
inline std::string SeriousAxeViolations(WebDriver& b) {
    if (b.Script("return typeof window.axe;") != "object") b.Script(AxeSource() + ";return '';");
    b.Script(
        "window.orvAxe=null;axe.run(document,{iframes:false,resultTypes:['violations']}).then("
        "function(r){window.orvAxe=r.violations.filter(function(v){return v.impact==='serious'||"
        "v.impact==='critical';}).map(function(v){return v.id+' ('+v.impact+'): '+v.nodes.slice("
        "0,5).map(function(n){return n.target.join(' ');}).join(', ');}).join('\\n');},"
        "function(e){window.orvAxe='axe failed: '+e;});return '';");
    if (!b.WaitFor("window.orvAxe!==null", 60)) return "axe did not finish";
    return b.Script("return window.orvAxe;");
}

}  // namespace browser_support
