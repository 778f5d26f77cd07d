// The thread view of a ticket: the threads of its conversation (domain/TicketConversation.h)
// written in one pass with replies nested inside the message they answer; the notes follow,
// newest first.
#include "pages/tickets/TicketHistory.h"

#include <cstdlib>
#include <string>

#include "db/Statement.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"
#include "domain/ReadMarks.h"
#include "domain/Ticket.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/DateText.h"
#include "pages/framework/ServerParameters.h"
#include "pages/framework/TicketXML.h"
#include "pages/messages/MessageXML.h"
#include "pages/tickets/TicketHistory.sql.h"
#include "pages/tickets/TicketNotes.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Builds the XML of one ticket's conversation for the ticket history page. Run reads the form into
// the page's switches and hands the ticket id to GenerateXML, which loads the ticket, writes its
// element and fills it with message threads. GenerateMessageXML calls itself for the replies, so
// the nesting of the XML follows the nesting of the conversation. The notes come last, as a list
// of their own beside the ticket. The same conversation object supplies the threads, the replies
// and the note counts.
constexpr int kOutboundDraft = 1;

}  // namespace

// The server's list date setting is read once per request. A missing or non-numeric value becomes
// 0 through atoi, and only mode 2 changes anything here, in GenerateXML.
CTicketHistory::CTicketHistory(CISAPIData* request) : CXMLDataClass(request) {
    std::string mode;
    GetServerParameter(SP_TICKET_LIST_DATE, mode, "");
    m_dateMode = std::atoi(mode.c_str());
}

int CTicketHistory::Run(PageEntry_t&) {
    // The form starts with the members' present values, in the order of HistoryForm's fields, so
    // the members' initial values serve as the defaults. Changing the field order of either side
    // would mix up the switches.
    HistoryForm form{ShowTicketDetails, Threaded,      ShowBodies,
                     IsDeleted,         MaxMsgThreads, MaxNoteThreads};
    kHistoryForm.ReadInto(*m_request, form);
    ShowTicketDetails = form.showTicketDetails != 0 ? 1 : 0;
    Threaded = form.threaded != 0 ? 1 : 0;
    ShowBodies = form.showBodies != 0 ? 1 : 0;
    IsDeleted = form.isDeleted;
    MaxMsgThreads = form.maxMsgThreads;
    MaxNoteThreads = form.maxNoteThreads;
    // There is no default ticket, so a request without an id ends here before anything is loaded
    // or written. An id that isn't a number passes this test and becomes 0 in atoi.
    if (!form.id) ORV_THROW(kErrMissingUrlParameter, "Missing required parameter ID", 1, "ID");
    GenerateXML(std::atoi(form.id->c_str()));
    return 0;
}

void CTicketHistory::GenerateXML(int ticketId) {
    domain::CTicket ticket(Actor(), ticketId);
    ticket.Query();
    CXMLDocument& doc = PageDoc();
    // Without the details a bare Ticket element with the id is still written, because the messages
    // need an element to go into.
    if (ShowTicketDetails) {
        AddTicketElement(*this, doc, ticket);
    } else {
        CXMLChild(doc, "Ticket").Attr("ID", ticketId);
    }
    // The messages go into the ticket's element, whichever wrote it.
    doc.EnterElement();

    domain::CTicketConversation::Options options;
    options.threaded = Threaded != 0;
    // A ticket in the trash shows what a restore brings back: its messages went with it.
    options.deleted = IsDeleted != 0 || ticket.Row().IsDeleted == kTicketInTrash;
    // Mode 2 is the mode in which the ticket list shows the received date, so both pages follow
    // one setting.
    options.senderDates = m_dateMode == 2;
    const domain::CTicketConversation conversation(Actor(), ticketId, options);
    int threads = 0;
    for (const Message* thread : conversation.Threads()) {
        // A limit of 0 means no limit. The test comes before writing, so with a limit of 3 a
        // fourth thread produces More, while exactly three threads end without it. Only top-level
        // threads count, not their replies.
        if (MaxMsgThreads != 0 && threads >= MaxMsgThreads) {
            CXMLChild(doc, "More").Attr("Description", "Max thread limit reached");
            break;
        }
        GenerateMessageXML(conversation, *thread);
        ++threads;
    }
    // The ticket's element is left before the header lists and the notes are written, so these
    // become its siblings and not its children.
    doc.LeaveElement();
    if (ShowTicketDetails) ListHeaderChoices(ticket.Row());
    ListNotes(conversation, ticketId);
}

// The page's header changes state, priority, category and owner through the properties page's
// save, so it offers the same lists that page does.
void CTicketHistory::ListHeaderChoices(const TicketsRow& ticket) {
    ListSettableTicketStates(ticket.TicketStateID);
    ListTicketPriorities();
    ListAllTicketCategories(PageDoc());
    ListAgentNames(kAccessAssign, ticket.OwnerID);
}

// Writes one message and, by recursion, everything below it. The scope stays open until the method
// returns, and the helpers that add a single attribute rely on it being the current element.
void CTicketHistory::GenerateMessageXML(const domain::CTicketConversation& conversation,
                                        const Message& row) {
    CXMLDocument& doc = PageDoc();
    CXMLScope message(doc, "Message");
    message.Attr("ID", row.id).Attr("Inbound", row.inbound ? 1 : 0);
    // Read state is settled in order: outbound messages count as read, inbound ones before the
    // agent's cutoff are read without a lookup, and only the rest need a query for the agent's
    // read mark.
    if (!row.inbound) {
        message.Attr("beenread", 1);
    } else if (domain::IsBeforeReadCutoff(domain::ReadCutoff(Actor()), row.date)) {
        message.Attr("beenread", 1).Attr("usecuttoffdate", 1);
    } else {
        message
            .Attr("beenread",
                  domain::HasReadMark(Db(), ReadItem::Message, row.id, SessionAgentID()) ? 1 : 0)
            .Attr("usecuttoffdate", 0);
    }
    message.Attr("Priority", row.priorityId);
    AddTicketPriorityAttrib("PriorityName", row.priorityId);
    if (row.inbound)
        message.Attr("ContactID", row.contactId);
    else
        AddAgentNameAttrib("AgentName", row.agentId, "Auto-Responder");
    message.Attr("EmailAddr", row.emailFrom);
    CORVString date;
    GetDateTimeString(row.date, &date, true, true);
    message.Attr("Subject", row.subject)
        .Attr("Date", date.c_str())
        .Attr("AttachCount", row.attachCount)
        .Attr("IsDraft", !row.inbound && row.outboundStateId == kOutboundDraft ? 1 : 0)
        .Attr("OutboundType", row.outboundTypeId);
    if (ShowBodies) WriteMessageContent(row);
    // The replies are written while this message's scope is still open, which is what nests them.
    // They come after the content, so Content precedes the first reply.
    for (const Message* reply : conversation.Replies(row)) GenerateMessageXML(conversation, *reply);
}

// The domain messages load the body with the same read check, virus check and replacement
// texts as the message view, and it is prepared through the same sanitiser.
void CTicketHistory::WriteMessageContent(const Message& row) {
    CXMLScope content(PageDoc(), "Content");
    if (row.inbound) {
        domain::CInboundMessage message(Actor(), row.id);
        message.Query();
        AddInboundMessageElement(PageDoc(), *m_request, message, 0, false);
    } else {
        domain::COutboundMessage message(Actor(), row.id);
        message.Query();
        AddOutboundMessageElement(*this, PageDoc(), *m_request, message, 0, false);
    }
}

// The unread and total counts cover the conversation's notes as a whole, so they can exceed the
// number of notes written when MaxNoteThreads cuts the list.
void CTicketHistory::ListNotes(const domain::CTicketConversation& conversation, int ticketId) {
    const std::optional<TIMESTAMP_STRUCT> cutoff = domain::ReadCutoff(Actor());
    const domain::CTicketConversation::NoteCounts counts = conversation.Notes(cutoff);
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "TicketNotes");
    list.Attr("unreadnotecount", counts.unread).Attr("notecount", counts.total);
    int written = 0;
    for (const CTicketNotes::ListedNote_t& note : CTicketNotes::NotesOf(Db(), ticketId)) {
        if (MaxNoteThreads != 0 && written >= MaxNoteThreads) {
            CXMLChild(doc, "More").Attr("Description", "More notes are avaliable");
            break;
        }
        // The cutoff is tested first, so notes older than it cost no query for a read mark.
        const bool beenRead = domain::IsBeforeReadCutoff(cutoff, note.created) ||
                              domain::HasReadMark(Db(), ReadItem::Note, note.id, SessionAgentID());
        CORVString date;
        GetDateTimeString(note.created, &date, true, true);
        CXMLScope element(doc, "TicketNote");
        element.Attr("TicketNoteID", note.id)
            .Attr("NumAttach", note.numAttach)
            .Attr("IsVoipNote", note.isVoip ? 1 : 0)
            .Attr("beenread", beenRead ? 1 : 0)
            .Attr("DateCreated", date.c_str());
        AddAgentNameAttrib("Agent", note.agentId, "Not Available");
        CXMLChild(doc, "Preview").Text(CTicketNotes::Preview(note.text, 128), true);
        // The preview is written in either case; the whole text is added only with ShowBodies,
        // which keeps the plain list small.
        if (ShowBodies) CXMLChild(doc, "Text").Text(note.text, true);
        ++written;
    }
}
