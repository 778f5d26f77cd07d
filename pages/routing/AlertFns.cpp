// Helpers of the alert subscription and alert inbox pages.
#include "pages/routing/AlertFns.h"

#include "foundation/Exceptions.h"
#include "foundation/HtmlSanitizer.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ListCache.h"
#include "runtime/ISAPIData.h"

namespace {
constexpr const char* kAnyBox = "<TicketBox ID=\"0\" Name=\"Any TicketBox\"/>";
}  // namespace

std::string AlertEventName(CListCache& cache, int eventId) {
    AlertEventsRow event;
    if (!cache.m_AlertEvents.Find(eventId, event)) return "Unknown";
    return event.Description;
}

void AppendTicketBoxNamesWithAny(CListCache& cache, CXMLDocument& doc) {
    std::string xml;
    cache.m_TicketBoxNames.GetXML(xml);
    const size_t open = xml.find('>');
    if (open == std::string::npos || open == 0) {
        xml = std::string("<TicketBoxNames>") + kAnyBox + "</TicketBoxNames>";
    } else if (xml[open - 1] == '/') {
        // An empty list comes as one self-closed element.
        xml = xml.substr(0, open - 1) + ">" + kAnyBox + "</TicketBoxNames>";
    } else {
        xml.insert(open + 1, kAnyBox);
    }
    doc.AddSubDocument(xml, false, true);
}

void ThrowDuplicateAlert() {
    ORV_THROW(kErrConflict, "This alert already exists and cannot be duplicated!", 0, "");
}

namespace {

std::string Sanitized(const std::string& text) {
    CORVString safe(text);
    safe.StripUnsafeHtml();
    return safe.str();
}

bool IsTicketEvent(int eventId) {
    switch (eventId) {
        case 3:
        case 9:
        case 10:
        case 12:
        case 13:
        case 14:
            return true;
        default:
            return false;
    }
}

// "<BR>" and a history link per line "... #<id> ..." ending in CR LF. The id goes into a
// script call, so only a decimal number is accepted; other lines are left out like lines
// without a number.
std::string TicketLinks(const std::string& text) {
    std::string out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        const size_t hash = line.find('#');
        if (hash == std::string::npos) continue;
        const size_t blank = line.find(' ', hash + 1);
        if (blank == std::string::npos) continue;
        const std::string id = line.substr(hash + 1, blank - hash - 1);
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        out += "<BR><a href=\"javascript:ViewTicketHistory('";
        out += id;
        out += "');\">";
        out += HtmlEscaped(line);  // text inside the markup made here
        out += "</a>";
    }
    return out;
}

}  // namespace

std::string AlertDisplayBody(int eventId, int ticketId, const std::string& body) {
    if (IsTicketEvent(eventId)) {
        const size_t blank = body.find("\n\n");
        if (blank == std::string::npos) return Sanitized(body);
        return Sanitized(body.substr(0, blank + 2)) + TicketLinks(body.substr(blank + 2));
    }
    if (eventId == 11) {
        return Sanitized(body) + "<BR><BR><a href=\"javascript:ViewReportDetails(" +
               std::to_string(ticketId) + ");\">View Report Results</a>";
    }
    return Sanitized(body);
}
