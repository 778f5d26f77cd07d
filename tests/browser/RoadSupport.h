// Helpers of the roads a person takes through the pages: the documents of the application's
// frames, and accessibility checks of the page shown with the vendored axe-core.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "BrowserSupport.h"

namespace road_support {

using browser_support::WebDriver;

// True once the page frame shows a loaded page (the right pane's, when there is one).
constexpr const char* kPaneReady =
    "(function(){var m=document.getElementById('mainFrame');var d=m&&m.contentDocument;"
    "if(!d||d.readyState!=='complete')return false;var r=d.getElementById('rightPane');"
    "return !r||(r.contentDocument&&r.contentDocument.readyState==='complete'&&"
    "r.contentDocument.location.href!=='about:blank');})()";

// condition, about `p` (the document of the page in the page frame's right pane), as a script for
// the top window: true once that page has loaded and the condition holds.
inline std::string InPane(const std::string& condition) {
    return "(function(){var m=document.getElementById('mainFrame');var d=m&&m.contentDocument;"
           "var r=d&&d.getElementById('rightPane');var p=r&&r.contentDocument;"
           "return !!(p&&p.readyState==='complete'&&p.body&&(" +
           condition + "));})()";
}

// The text of the page in the right pane, for failure messages (the top window's browsing
// context).
inline std::string PaneText(WebDriver& b) {
    return b.Script(
        "var r=document.getElementById('mainFrame').contentDocument.getElementById("
        "'rightPane');return r&&r.contentDocument.body?r.contentDocument.body.innerText:'';");
}

// Clicks a menu entry of the top window (opening its group first, as a person would); false
// when no page shows in the page frame afterwards.
inline bool ClickMenu(WebDriver& b, const std::string& id) {
    b.TopFrame();
    b.Script("var e=document.getElementById('" + id +
             "');var g=e&&e.closest('details');if(g&&!g.open)g.querySelector('summary').click();");
    b.Click("#" + id);
    return b.WaitFor(kPaneReady, 20);
}

// Puts the browsing context into the page shown in the page frame; false when none shows.
inline bool EnterPane(WebDriver& b) {
    b.TopFrame();
    if (!b.WaitFor(kPaneReady, 20)) return false;
    return b.EnterFrame("#mainFrame") && b.EnterFrame("#rightPane");
}

// Into the tree of ticket boxes beside the menu.
inline bool EnterLeftPane(WebDriver& b) {
    b.TopFrame();
    return b.EnterFrame("#leftPane");
}

// As the administrator: makes an agent with what the agent form offers and waits for the list of
// agents, in the page frame; false when the form or the list did not come.
inline bool MakeAgentThroughForm(WebDriver& b, const std::string& firstName,
                                 const std::string& login, const std::string& password) {
    if (!ClickMenu(b, "menuAgents") || !EnterPane(b)) return false;
    b.Click("#newAgent");
    if (!b.WaitFor("document.getElementById('agentForm') !== null")) return false;
    b.Type("#FirstName", firstName);
    b.Type("#Username", login);
    b.Type("#Password", password);
    b.Click("#agentForm button[type=submit]");
    return b.WaitFor("document.getElementById('agentList') !== null");
}

// The serious and critical findings of axe-core on the document of the current browsing context
// (its frames are checked where they are entered), one line each: "rule: element (impact)".
inline std::string AxeFindings(WebDriver& b) {
    static const std::string axe = [] {
        std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/browser/axe/axe.min.js");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    std::string loaded;
    if (b.Script("return typeof window.axe;") != "object") loaded = b.Script(axe);
    b.Script(
        "window.__axeFindings=null;"
        "axe.run(document,{iframes:false,resultTypes:['violations']}).then(function(r){"
        "window.__axeFindings=r.violations.filter(function(v){"
        "return v.impact==='serious'||v.impact==='critical';}).map(function(v){"
        "return v.id+': '+v.nodes.map(function(n){return n.target.join(' ');}).join(', ')+"
        "' ('+v.impact+')';}).join('\\n');},function(e){window.__axeFindings='axe failed: '+e;});");
    if (!b.WaitFor("window.__axeFindings !== null", 60))
        return "axe did not finish: " + b.Script("return typeof window.axe;") + " " +
               loaded.substr(0, 300);
    return b.Script("return window.__axeFindings;");
}

}  // namespace road_support
