// The ticket history page. History rows keep the value a property had before each change, so
// the page walks them newest first from the ticket's current row and steps that row back after
// each line: every line can then name the value the change produced.
#include "pages/tickets/TicketActions.h"

#include <optional>
#include <string>
#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/Ticket.h"
#include "foundation/XMLScope.h"
#include "pages/framework/DateText.h"
#include "pages/tickets/TicketActions.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// The property changes whose line names the value by a list of the page; the owner, which
// reads "None" when unknown, is written apart.
struct NamedProperty {
    // The value a kHistoryPropertyChanged row carries in id1; GenerateXML finds the entry by it.
    int property;
    const char* format;  // the actor, then the name
    // A pointer to the page's own lookup, so that one call site can name boxes, states, priorities
    // and categories alike.
    bool (CXMLDataClass::*name)(int, std::string&);
    // The column of the running row that holds this property. It must belong to the same property
    // as name, because the line reads it through that lookup and then overwrites it with the row's
    // old value.
    int32_t TicketsRow::*field;
};
const NamedProperty kNamedProperties[] = {
    {kPropertyBox, "%s moved ticket to TicketBox: %s", &CXMLDataClass::GetTicketBoxName,
     &TicketsRow::TicketBoxID},
    {kPropertyState, "%s changed state to: %s", &CXMLDataClass::GetTicketStateName,
     &TicketsRow::TicketStateID},
    {kPropertyPriority, "%s changed priority to: %s", &CXMLDataClass::GetTicketPriorityName,
     &TicketsRow::PriorityID},
    {kPropertyCategory, "%s changed Ticket Category to: %s", &CXMLDataClass::GetTicketCategoryName,
     &TicketsRow::TicketCategoryID},
};

// The message lines: the actor, the direction and the message. Revoking, releasing and returning
// happen to outbound messages only, whatever ID1 holds.
struct MessageLine {
    int action;
    const char* format;
    // When true, id1 is not read as a direction and the line counts as outbound.
    bool outboundOnly;
};
// Every message action that shares the case in GenerateXML needs an entry here, because the result
// of Find is dereferenced there without a test.
const MessageLine kMessageLines[] = {
    {kHistoryMessageAdded, "%s added %s message #%d", false},
    {kHistoryMessageRemoved, "%s removed %s message #%d", false},
    {kHistoryMessageSaved, "%s saved %s message #%d", false},
    {kHistoryMessageRevoked, "%s revoked %s message #%d", true},
    {kHistoryMessageReleased, "%s released %s message #%d", true},
    {kHistoryMessageReturned, "%s returned %s message #%d", true},
};

// The key is passed as a pointer to an int member, so the same linear search serves both tables.
// It returns null when nothing matches, which the property case uses to go on to the owner.
template <class Entry, size_t N>
const Entry* Find(const Entry (&table)[N], int Entry::*key, int value) {
    for (const Entry& entry : table)
        if (entry.*key == value) return &entry;
    return nullptr;
}

const char* Direction(int isInbound) {
    return isInbound ? "inbound" : "outbound";
}
const char* ReadWord(int wasRead) {
    return wasRead ? "read" : "unread";
}

}  // namespace

int CTicketActions::Run(PageEntry_t&) {
    GenerateXML(kTicketForm.Read(*m_request).ticketId);
    return 0;
}

void CTicketActions::GenerateXML(int ticketId) {
    if (ticketId <= 0) return;
    domain::CTicket ticket(Actor(), ticketId);
    // A ticket without a row ends here, before the read check and before any element is opened, so
    // the page stays empty.
    const std::optional<TicketsRow> stored = ticket.ReadRow();
    if (!stored) return;
    ticket.Row() = *stored;
    // The history tells who did what to a ticket: only those who may read the ticket see it.
    ticket.RequireRead(false);
    // A working copy: the walk below steps it back change by change in memory, and nothing writes
    // it back to the database.
    TicketsRow running = *stored;

    // Engine-only rows are dropped before the walk, so that rows[0] is the newest row that can be
    // shown. The test for a deletion below relies on that.
    std::vector<HistoryRow> rows;
    for (HistoryRow& r : kHistory.All(Db(), ticketId))
        if (r.action != kHistoryEngineOnly) rows.push_back(std::move(r));

    CXMLDocument& doc = PageDoc();
    CXMLScope history(doc, "TicketHistory");
    history.Attr("ID", ticketId);

    // Returns the new element's handle, so that the text and the further attributes can be added
    // once the action has been worked out.
    auto addAction = [&](const CORVString& when, int action) {
        return CXMLChild(doc, "Action").Attr("When", when.c_str()).Attr("ID", action).Element();
    };
    auto agentName = [&](int agentId) {
        std::string name;
        GetAgentName(agentId, name);
        return name;
    };
    auto ownerName = [&](int agentId) {
        std::string name;
        if (!GetAgentName(agentId, name)) name = "None";
        return name;
    };
    // Takes the page as a parameter because it captures nothing, and turns the out-parameter of
    // the lookups into a return value that can be used inside Format.
    auto lookup = [](bool (CXMLDataClass::*get)(int, std::string&), CXMLDataClass* self, int id) {
        std::string name;
        (self->*get)(id, name);
        return name;
    };

    // The deletion line of a deleted ticket comes from its current row. If the newest history row
    // records the same deletion it is skipped, or the page would show it twice: with rows deleted,
    // created, the loop starts at 1. When the newest row is something else, the loop starts at 0.
    size_t first = 0;
    if (running.IsDeleted != kTicketLive) {
        CORVString when;
        GetDateTimeString(running.DeletedTime, &when, true, true);
        const int e = addAction(when, kHistoryDeleted);
        CORVString text;
        text.Format("%s deleted ticket", agentName(running.DeletedBy).c_str());
        doc.SetElementData(e, text.c_str(), true);
        if (!rows.empty() && rows[0].action == kHistoryDeleted) first = 1;
    }

    // The order matters, since each change steps running back for the older rows. With a current
    // state of 3 and two state changes storing 2 and then 1, newest first, the lines name 3 and 2,
    // and running ends at 1, which the creation line then shows.
    for (size_t i = first; i < rows.size(); ++i) {
        const HistoryRow& r = rows[i];
        const std::string actor = r.agent != 0 ? agentName(r.agent) : "Routing engine";
        CORVString when;
        GetDateTimeString(r.when, &when, true, true);
        // The element is added before the switch, so an action the switch does not know still
        // appears with its time and ID, but with empty text.
        const int e = addAction(when, r.action);
        auto attribute = [&](const char* name, int value) { doc.SetAttribute(e, name, value); };
        CORVString text;
        switch (r.action) {
            // All newer changes have been undone in running by now, so its values are those the
            // ticket was created with, as far as the history records the changes.
            case kHistoryCreated: {
                std::string creator = actor;
                if (r.agent == 0) {
                    std::string rule = "Default";
                    if (r.id1 != 0) {
                        // A rule gone since, or without a description, is "Unknown".
                        rule = kRuleDescription.One(Db(), r.id1)
                                   .value_or(std::nullopt)
                                   .value_or("Unknown");
                    }
                    creator = "Routing rule: " + rule;
                }
                text.Format(
                    "%s created ticket, TicketBox: %s, Owner: %s, State: %s, Priority: %s",
                    creator.c_str(),
                    lookup(&CXMLDataClass::GetTicketBoxName, this, running.TicketBoxID).c_str(),
                    ownerName(running.OwnerID).c_str(),
                    lookup(&CXMLDataClass::GetTicketStateName, this, running.TicketStateID).c_str(),
                    lookup(&CXMLDataClass::GetTicketPriorityName, this, running.PriorityID)
                        .c_str());
                break;
            }
            case kHistoryPropertyChanged:
                if (const NamedProperty* p =
                        Find(kNamedProperties, &NamedProperty::property, r.id1)) {
                    text.Format(p->format, actor.c_str(),
                                lookup(p->name, this, running.*(p->field)).c_str());
                    // The step back must come after Format: the line names the value the change
                    // produced, and the older rows need the one before it.
                    running.*(p->field) = r.id2;
                    break;
                }
                // A property that is neither in the table nor the owner changes nothing in running
                // and leaves the text empty.
                if (r.id1 == kPropertyOwner) {
                    text.Format("%s changed owner to: %s", actor.c_str(),
                                ownerName(running.OwnerID).c_str());
                    running.OwnerID = r.id2;
                }
                break;
            case kHistoryAgeAlertPriority:
                text.Format("Routing engine age-alerted ticket, priority changed to: %s",
                            lookup(&CXMLDataClass::GetTicketPriorityName, this, running.PriorityID)
                                .c_str());
                // This action has no property number, so the old priority sits in id1, not in id2
                // as for a property change.
                running.PriorityID = r.id1;
                break;
            case kHistoryEscalated:
                text.Format("%s escalated ticket, owner changed to %s", actor.c_str(),
                            ownerName(running.OwnerID).c_str());
                // An escalation changes two properties at once: id1 keeps the old state and id2
                // the old owner. The line names only the owner, but the state must be stepped back
                // too, or the next older state change would name the wrong state.
                running.TicketStateID = r.id1;
                running.OwnerID = r.id2;
                break;
            case kHistoryMessageAdded:
            case kHistoryMessageRemoved:
            case kHistoryMessageSaved:
            case kHistoryMessageRevoked:
            case kHistoryMessageReleased:
            case kHistoryMessageReturned: {
                const MessageLine& line = *Find(kMessageLines, &MessageLine::action, r.action);
                // The wording and the IsInbound attribute both use this value, so they agree even
                // when id1 holds something else.
                const int inbound = line.outboundOnly ? 0 : r.id1;
                text.Format(line.format, actor.c_str(), Direction(inbound), r.id2);
                attribute("IsInbound", inbound);
                attribute("MsgID", r.id2);
                break;
            }
            case kHistoryDeleted:
                text.Format("%s deleted ticket", actor.c_str());
                break;
            case kHistoryMessageArchived:
                // AgentID holds the archive here; the engine always does the archiving.
                text.Format("Routing engine archived %s message #%d", Direction(r.id1), r.id2);
                attribute("IsInbound", r.id1);
                attribute("MsgID", r.id2);
                attribute("ArchiveID", r.agent);
                break;
            case kHistoryMessageRead:
            case kHistoryNoteRead:
                // For both read marks id1 is the new read flag and id2 the number of the message
                // or note.
                text.Format(r.action == kHistoryMessageRead ? "%s marked message #%d as %s"
                                                            : "%s marked note #%d as %s",
                            actor.c_str(), r.id2, ReadWord(r.id1));
                attribute("wasread", r.id1);
                attribute("MsgID", r.id2);
                break;
            case kHistoryNoteAdded:
            case kHistoryNoteRemoved:
                text.Format(
                    r.action == kHistoryNoteAdded ? "%s added note #%d" : "%s removed note #%d",
                    actor.c_str(), r.id2);
                attribute("IsInbound", r.id1);
                attribute("MsgID", r.id2);
                break;
            case kHistoryRestored:
                text.Format("%s restored ticket", actor.c_str());
                break;
            case kHistoryMerged:
                text.Format("%s merged Ticket #%d", actor.c_str(), r.id1);
                break;
            default:
                break;
        }
        doc.SetElementData(e, text.c_str(), true);
    }
}
