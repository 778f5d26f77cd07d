// The page document's "Ticket" element and what ticket lists write of their tickets.
#include "pages/framework/TicketXML.h"

#include <string>

#include "domain/Access.h"
#include "domain/Actor.h"
#include "domain/TBVInfo.h"
#include "domain/Ticket.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/DateText.h"
#include "pages/framework/XMLDataClass.h"

void AddTicketElement(CXMLDataClass& page, CXMLDocument& doc, domain::CTicket& ticket) {
    domain::TicketRow& row = ticket.Row();
    CXMLChild element(doc, "Ticket");
    std::string text;
    auto cached = [&](bool found, const char* fallback) -> const std::string& {
        if (!found) text = fallback;
        return text;
    };
    auto agentName = [&](int agentId) -> const std::string& {
        text.clear();
        if (agentId == 0)
            text = "-- NONE --";
        else
            page.GetAgentName(agentId, text);
        return text;
    };

    if (row.state == kTicketReopened) row.state = kTicketOpen;
    const int lockedBy = row.lockedBy == ticket.Actor().AgentId() ? 0 : row.lockedBy;

    element.Attr("ID", ticket.Id());
    element.Attr("TicketBoxID", row.box);
    element.Attr("TicketBox", cached(page.GetTicketBoxName(row.box, text), "Unknown"));
    element.Attr("PriorityID", row.priority);
    element.Attr("PriorityName", cached(page.GetTicketPriorityName(row.priority, text), "Unknown"));
    element.Attr("StateID", row.state);
    element.Attr("StateName", cached(page.GetTicketStateName(row.state, text), "Unknown"));
    element.Attr("OwnerID", row.owner);
    element.Attr("Owner", agentName(row.owner));
    CORVString date;
    GetDateTimeString(row.created, &date, true, true);
    element.Attr("DateCreated", date.c_str());
    element.Attr("OpenMins", row.openMins);
    element.Attr("LockedBy", lockedBy);
    element.Attr("LockedByName", agentName(lockedBy));
    element.Attr("AccessLevel", ticket.AccessLevel());
    element.Attr("Subject", row.subject.empty() ? "[No Subject]" : row.subject);
    element.Attr("Contact", row.contacts.empty() ? "[No Contacts]" : row.contacts);
    element.Attr("FolderID", row.folder);
    element.Attr("usetickler", row.useTickler ? 1 : 0);
    CORVString reopen;
    if (row.useTickler && row.reopen)
        GetLongDateString(row.reopen->year, row.reopen->month, row.reopen->day, &reopen);
    element.Attr("reopentime", reopen.empty() ? "NULL" : reopen.c_str());
    element.Attr("TicketCategoryID", row.category);
    page.GetTicketCategoryName(row.category, text);  // "Unassigned" when not cached
    element.Attr("TicketCategoryName", text);
}

void AddListedAccessLevel(CXMLDataClass& page, CXMLDocument& doc, int item, int ticketBoxID) {
    doc.SetAttribute(item, "AccessLevel",
                     static_cast<int>(page.GetAccessLevel(kObjectTicketBox, ticketBoxID)));
}

void AddTakenTickets(CXMLDataClass& page, CXMLDocument& doc, const std::vector<int>& ids) {
    CXMLScope taken(doc, "TakenTickets");
    page.AddTicketBoxViewTypeAttrib("Box", kViewMyTickets);
    for (int id : ids) CXMLChild(doc, "Ticket").Attr("ID", id);
}
