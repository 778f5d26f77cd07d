// The frame pages. "rightpane" comes from a link anyone can send, so only a page of this system
// is accepted: no other site, no script URL.
#include "extension/Main.h"

#include <cctype>

#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"
#include "runtime/SessionManager.h"

bool CMain::IsOwnPageURL(const std::string& url) {
    const size_t end = url.find('?');
    const std::string file = url.substr(0, end);
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".orv") != 0) return false;
    for (size_t i = 0; i + 4 < file.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(file[i]);
        if (!std::isalnum(c) && c != '_') return false;
    }
    for (size_t i = file.size(); i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return false;
    }
    return true;
}

namespace {

// Callers write '$' where the query's '?' and '&' belong, so that the pane's URL survives as one
// parameter of the frame's own URL.
std::string ExpandPaneQuery(std::string url) {
    bool first = true;
    for (char& c : url) {
        if (c != '$') continue;
        c = first ? '?' : '&';
        first = false;
    }
    return url;
}

}  // namespace

int CMain::Run(PageEntry_t& entry) {
    const variants::Main page = entry.variant.As<variants::Main>();
    std::string rightPane;
    const bool given = m_request->GetURLString("rightpane", rightPane, true) && !rightPane.empty();
    // The pane is judged in the form it is opened in; "tidewell" hands it on to "main" as given.
    const std::string expanded = given ? ExpandPaneQuery(rightPane) : std::string();
    const bool ownPage = given && IsOwnPageURL(expanded);
    CXMLDocument& doc = PageDoc();
    if (page == variants::Main::Main) {
        if (ownPage)
            rightPane = expanded;
        else
            rightPane = m_request->m_browserSession ? m_request->m_browserSession->LastPage : "";
        doc.AddElement("rightpane", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), rightPane, true);
        // An agent who may see no ticket box is told why every list stays empty.
        if (!SessionIsAdmin()) {
            CXMLDocument boxes;
            boxes.SetDocument("<root/>");
            boxes.FindElement();
            if (CAccessCache::Instance().ListTicketBoxNames(Db(), boxes, m_request->m_cache,
                                                            SessionAgentID(), kAccessView, 0) == 0)
                doc.AddElement("NoTicketBoxes", nullptr, false, true);
        }
    } else if (page == variants::Main::Tidewell) {
        if (ownPage) {
            doc.AddElement("rightpane", nullptr, false, true);
            doc.SetElementData(doc.GetChild(), rightPane, true);
        }
    }
    return 0;
}
