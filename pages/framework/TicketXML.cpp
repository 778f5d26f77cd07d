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
    TicketsRow& row = ticket.Row();
    CXMLChild element(doc, "Ticket");
    // Both lambdas below hand out a reference to this one buffer, so a name lasts only until the
    // next look-up and has to be written to the element before another is asked for.
    std::string text;
    // The look-up is an argument of the call, so it has already run and filled text when found is
    // tested; the fallback replaces text only on a miss.
    auto cached = [&](bool found, const char* fallback) -> const std::string& {
        if (!found) text = fallback;
        return text;
    };
    // Cleared first, so that a look-up which writes nothing leaves an empty name instead of the
    // previous one. Id 0 never reaches the look-up.
    auto agentName = [&](int agentId) -> const std::string& {
        text.clear();
        if (agentId == 0)
            text = "-- NONE --";
        else
            page.GetAgentName(agentId, text);
        return text;
    };

    // Has to come before StateID and StateName, which both read the row.
    if (row.TicketStateID == kTicketReopened) row.TicketStateID = kTicketOpen;
    // With agent 7 holding the lock, agent 7 gets LockedBy 0 and the name "-- NONE --", the same
    // as for an unlocked ticket; agent 9 gets 7 and that agent's name.
    const int lockedBy = row.LockedBy == ticket.Actor().AgentId() ? 0 : row.LockedBy;

    element.Attr("ID", ticket.Id());
    element.Attr("TicketBoxID", row.TicketBoxID);
    element.Attr("TicketBox", cached(page.GetTicketBoxName(row.TicketBoxID, text), "Unknown"));
    element.Attr("PriorityID", row.PriorityID);
    element.Attr("PriorityName",
                 cached(page.GetTicketPriorityName(row.PriorityID, text), "Unknown"));
    element.Attr("StateID", row.TicketStateID);
    element.Attr("StateName", cached(page.GetTicketStateName(row.TicketStateID, text), "Unknown"));
    element.Attr("OwnerID", row.OwnerID);
    element.Attr("Owner", agentName(row.OwnerID));
    CORVString date;
    GetDateTimeString(row.DateCreated, &date, true, true);
    element.Attr("DateCreated", date.c_str());
    element.Attr("OpenMins", row.OpenMins);
    element.Attr("LockedBy", lockedBy);
    element.Attr("LockedByName", agentName(lockedBy));
    element.Attr("AccessLevel", ticket.AccessLevel());
    element.Attr("Subject", row.Subject.empty() ? "[No Subject]" : row.Subject);
    element.Attr("Contact", row.Contacts.empty() ? "[No Contacts]" : row.Contacts);
    element.Attr("FolderID", row.FolderID);
    element.Attr("usetickler", row.UseTickler ? 1 : 0);
    CORVString reopen;
    // A date still in the row while the tickler is off is not shown: reopen stays empty and the
    // attribute becomes the text "NULL".
    if (row.UseTickler && row.TicklerDateToReopen)
        GetLongDateString(row.TicklerDateToReopen->year, row.TicklerDateToReopen->month,
                          row.TicklerDateToReopen->day, &reopen);
    element.Attr("reopentime", reopen.empty() ? "NULL" : reopen.c_str());
    element.Attr("TicketCategoryID", row.TicketCategoryID);
    page.GetTicketCategoryName(row.TicketCategoryID, text);  // "Unassigned" when not cached
    element.Attr("TicketCategoryName", text);
    // What the page offers: a ticket in the trash is restored rather than changed, and deleting,
    // merging it away or moving a message out of it only where that would not be refused.
    element.Attr("IsDeleted", static_cast<int>(row.IsDeleted));
    // The id is tested first, so a ticket still to be created gives 0 without a rights check.
    element.Attr("MayDelete", ticket.Id() > 0 && ticket.MayDelete(false) ? 1 : 0);
}

void AddListedAccessLevel(CXMLDataClass& page, CXMLDocument& doc, int item, int ticketBoxID) {
    doc.SetAttribute(item, "AccessLevel",
                     static_cast<int>(page.GetAccessLevel(kObjectTicketBox, ticketBoxID)));
}

void AddTakenTickets(CXMLDataClass& page, CXMLDocument& doc, const std::vector<int>& ids) {
    // The scope makes TakenTickets the current element, which the "Box" attribute and the children
    // rely on. With no ids the element is still written, without children.
    CXMLScope taken(doc, "TakenTickets");
    page.AddTicketBoxViewTypeAttrib("Box", kViewMyTickets);
    for (int id : ids) CXMLChild(doc, "Ticket").Attr("ID", id);
}
