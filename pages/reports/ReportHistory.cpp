// The history report: one statement over the inbound and outbound messages of the chosen agent,
// ticket box, category or contact, limited for agents who are not administrators to messages of
// tickets in boxes they may read.
#include "pages/reports/ReportHistory.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/Contact.h"
#include "domain/ContactFns.h"
#include "domain/TicketReadRule.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/DateText.h"
#include "pages/reports/ReportHistory.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// These values are compared with the number the request sends as its report type, so they can't be
// renumbered without changing the requests. They are not indexes into kKinds: category is 3 here
// but sits at index 2 there.
enum : int { kHistoryAgent = 0, kHistoryTicketBox = 1, kHistoryContact = 2, kHistoryCategory = 3 };

// The page always showed at most this much of a subject or sender, in whole characters.
constexpr size_t kShownCharacters = 255;

// The histories of an object (a contact's history is none of them): how its object is picked
// and named, its title, its sub-title for all objects, and its conditions on the object's id.
struct HistoryKind {
    int type;
    TicketGrouping grouping;
    const char* title;
    const char* all;
    // Each filter is paired with the object's id in a slot of its own. Inbound and outbound have
    // separate conditions because an agent or category is matched differently on the two sides; a
    // ticket box uses the same one for both.
    SqlText inFilter;
    SqlText outFilter;
};
// Slots refers to the category entry by its position, kKinds[2], so the order of these entries
// matters.
const HistoryKind kKinds[] = {
    {kHistoryAgent, TicketGrouping::kOwner, "Agent History", "All Agents", kInboundOfAgent,
     kOutboundOfAgent},
    {kHistoryTicketBox, TicketGrouping::kTicketBox, "TicketBox History", "All TicketBoxes",
     kOfTicketBox, kOfTicketBox},
    {kHistoryCategory, TicketGrouping::kTicketCategory, "Ticket Category History",
     "All Ticket Categories", kInboundOfCategory, kOutboundOfCategory},
};

// Null for a contact's history and for any type the page does not know.
const HistoryKind* FindKind(int type) {
    for (const HistoryKind& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

}  // namespace

// The type is read before the early return so that AddOptionsForm can choose the right title and
// picker for a form not yet submitted. Without a line limit in the request, nothing else is read
// and m_run is not set here.
void CReportHistory::ParseOptions() {
    m_historyType = ReportTypeNumber();
    if (!HasMaxLines()) return;
    // Whichever picker comes last names the object.
    m_objectId =
        FirstPicked({Picker::kCategory, Picker::kAgent, Picker::kTicketBox}).value_or(m_objectId);
    m_contact = kContactField.Read(*m_request).contact.value_or(m_contact);
    // An m_objectId of 0 means nothing was picked, which stops an agent or ticket box history from
    // running; -1 stands for all objects and does run. Contact and category histories run on any
    // submitted form, even with no object picked.
    m_run =
        m_objectId != 0 || m_historyType == kHistoryContact || m_historyType == kHistoryCategory;
    // 0 selects both directions, 1 inbound and 2 outbound; the title and the choice of statement
    // in WriteRows depend on these numbers.
    m_msgFilter = kFilterField.Read(*m_request).filter;
    ReadMaxLines();
    ReadDateRange();
}

void CReportHistory::AddOptionsForm() {
    const HistoryKind* kind = FindKind(m_historyType);
    m_title = kind ? kind->title : "Contact History";
    if (m_run)
        m_title += m_msgFilter == 1   ? " - Inbound Messages"
                   : m_msgFilter == 2 ? " - Outbound Messages"
                                      : " - All Messages";
    BeginOptionsForm(m_title.c_str(), "Reporting/History_Reports.htm", true);
    BeginRow();
    if (kind) {
        // The category picker of a form not yet run offers every category.
        const bool noneYet = kind->type == kHistoryCategory && !m_run;
        AddGroupingField(kind->grouping, noneYet ? -1 : m_objectId);
    } else {
        CXMLDocument& doc = PageDoc();
        doc.AddElement("FORM_FIELD", nullptr, false, true);
        doc.EnterElement();
        doc.SetAttribute(doc.GetCurrent(), "TYPE", "INPUT");
        doc.SetAttribute(doc.GetCurrent(), "NAME", "CONTACT");
        doc.SetAttribute(doc.GetCurrent(), "SIZE", "30");
        doc.SetAttribute(doc.GetCurrent(), "MAXLENGTH", "255");
        doc.AddElement("LABLE", "Contact Email:", false, true);
        AddTextElement("VALUE", m_contact);
        doc.LeaveElement();
        doc.AddElement("FORM_FIELD", nullptr, false, true);
        doc.EnterElement();
        doc.SetAttribute(doc.GetCurrent(), "TYPE", "BUTTON");
        doc.SetAttribute(doc.GetCurrent(), "NAME", "SEARCH");
        doc.AddElement("LABLE", "Search", false, true);
        doc.AddElement("EVENT", "ContactSearch()", false, true);
        // GetCurrent is the FORM_FIELD that was entered, while GetChild is the EVENT just added
        // inside it, so this TYPE lands on the event and leaves the field's own TYPE="BUTTON"
        // alone.
        doc.SetAttribute(doc.GetChild(), "TYPE", "onclick");
        doc.LeaveElement();
    }
    EndFirstRow(4);
    BeginRow();
    AddMessageTypeField(m_msgFilter);
    EndRow();
    EndLimitedForm();
}

// The rows come first here, so the access check at the top of WriteRows precedes all output of the
// report. The CSV column line is therefore written by WriteRows, not by WriteHeader.
void CReportHistory::WriteReport() {
    WriteRows();
    WriteHeader();
}

// A contact's history requires the right to view contacts. For the other histories, an id of 0 or
// below covers all objects and requires an administrator, while a single object requires view
// access to it.
void CReportHistory::RequireHistoryAccess() {
    const HistoryKind* kind = FindKind(m_historyType);
    if (!kind)
        domain::CContact::Require(Actor(), kAccessView);
    else if (m_objectId <= 0)
        RequireAdmin();
    else
        RequireAccess(GroupingObjectType(kind->grouping), m_objectId, kAccessView);
}

// Every path fills the same set of slots, using empty text where a condition doesn't apply,
// because the inbound, outbound and combined statements share them. contactId matters only for a
// contact's history. The "readable" rule is added on every path, so choosing an object never lifts
// the limit on tickets.
CSqlBuilder CReportHistory::Slots(int contactId) {
    CSqlBuilder slots;
    slots.Integer("top", TopCount())
        .Text("outJoin", "")
        .Fragment("readable", domain::ReadableOfTicket(SessionReader(), kTicketColumn, true));

    if (m_historyType == kHistoryContact) {
        slots.Text("inContact", kContactJoin)
            .Text("inLive", kContactLive)
            .Text("inFilter", kInboundOfContact)
            .Integer("inId", contactId)
            .Text("outFilter", kOutboundOfContact)
            .Integer("outId", contactId)
            .Text("outEnd", kOutboundOfContactEnd);
        return slots;
    }
    slots.Text("inContact", "").Text("inLive", "");
    // With no single object there is no condition, and the id slots must be emptied along with the
    // filters they belong to.
    if (m_objectId <= 0) {
        slots.Text("inFilter", "").Text("inId", "").Text("outFilter", "").Text("outId", "");
        slots.Text("outEnd", "");
        return slots;
    }
    // A type the page does not know filters as the category history does.
    const HistoryKind* known = FindKind(m_historyType);
    const HistoryKind& kind = known ? *known : kKinds[2];
    slots.Integer("inId", m_objectId).Integer("outId", m_objectId).Text("outEnd", "");
    slots.Text("inFilter", kind.inFilter).Text("outFilter", kind.outFilter);
    // The category's condition is on the ticket.
    if (kind.type == kHistoryCategory) slots.Text("outJoin", kTicketJoin);
    return slots;
}

void CReportHistory::WriteRows() {
    RequireHistoryAccess();
    // The lookup by email waits until the access check has passed; other histories pass 0, which
    // Slots ignores.
    const int contactId =
        m_historyType == kHistoryContact ? domain::FindContactByEmail(Db(), m_contact.c_str()) : 0;
    CSqlBuilder slots = Slots(contactId);

    // No part chosen: no statement to run, and so no rows.
    std::vector<HistoryRow> rows;
    // The combined statement takes the date range twice, once for each direction. A single
    // direction takes it once, with filter 1 selecting kParts[0] and filter 2 kParts[1].
    if (m_msgFilter == 0)
        rows = AllUnderRowCount(kBoth, slots, m_start, m_end, m_start, m_end);
    else if (m_msgFilter == 1 || m_msgFilter == 2)
        rows = AllUnderRowCount(kParts[m_msgFilter - 1], slots, m_start, m_end);

    const bool csv = IsCSV();
    if (csv) WriteFile("Message Type,Date,Subject,From,To,TicketID\r\n");
    CXMLDocument& doc = PageDoc();
    WriteLimitedRows(rows, [&](const HistoryRow& row) {
        // Subject and sender are cut by characters, not bytes, so a multi-byte UTF-8 character is
        // never split. The recipient list is kept at full length.
        const std::string subject = Utf8FirstCharacters(row.subject, kShownCharacters);
        const std::string from = Utf8FirstCharacters(row.from, kShownCharacters);
        const int ticketId = row.ticketId;
        const bool isInbound = row.inbound == 1;
        const std::string& to = row.to;

        CORVString dateText;
        CORVString timeText;
        // The two flags select the date part and the time part, so one timestamp yields two
        // separate texts.
        GetDateTimeString(row.date, &dateText, true, false);
        GetDateTimeString(row.date, &timeText, false, true);
        const std::string subjectText = subject.empty() ? "[No Subject]" : subject;

        if (csv) {
            std::string line;
            // Only the texts that come from data or formatting are escaped for their quotes; the
            // direction is a fixed word and the ticket id a number. Recipients go out as stored,
            // without the normalizing done for the XML rows.
            FormatString(line, "\"%s\",\"%s %s\",\"%s\",\"%s\",\"%s\",\"%d\"\r\n",
                         isInbound ? "Inbound" : "Outbound", CsvEscaped(dateText.str()).c_str(),
                         CsvEscaped(timeText.str()).c_str(), CsvEscaped(subjectText).c_str(),
                         CsvEscaped(from).c_str(), CsvEscaped(to).c_str(), ticketId);
            WriteFile(line);
        } else {
            std::string normal = to;
            if (!normal.empty()) {
                // NormalizeAddressList works on a C heap buffer that it may replace, hence the
                // copy. The extra zeroed byte terminates the text, as copy adds no terminator: 5
                // characters give length 5 and size 6. If the allocation fails, the recipients are
                // shown as stored.
                char* buffer = static_cast<char*>(std::calloc(normal.size() + 1, 1));
                std::unique_ptr<char, decltype(&std::free)> holder(buffer, &std::free);
                if (buffer) {
                    normal.copy(buffer, normal.size());
                    int length = static_cast<int>(normal.size());
                    int size = length + 1;
                    // The holder gives up the buffer before the call, since the pointer may change
                    // during it, and then takes over whichever buffer comes back. Keeping the old
                    // pointer could free the wrong memory.
                    holder.release();
                    domain::NormalizeAddressList(&buffer, &length, &size);
                    holder.reset(buffer);
                    normal.assign(buffer, static_cast<size_t>(length));
                }
            }
            doc.AddElement("Row", nullptr, false, true);
            doc.EnterElement();
            doc.SetAttribute(doc.GetCurrent(), "MsgID", row.msgId);
            doc.SetAttribute(doc.GetCurrent(), "IsInbound", isInbound ? 1 : 0);
            doc.SetAttribute(doc.GetCurrent(), "TicketID", ticketId);
            // The contact id is written for inbound rows only, so a reader of the XML can't expect
            // the attribute on outbound ones.
            if (isInbound) doc.SetAttribute(doc.GetCurrent(), "ContactID", row.contactId);
            AddTextElement("Date", dateText.str());
            AddTextElement("Time", timeText.str());
            AddTextElement("Subject", subjectText);
            AddTextElement("From", from);
            AddTextElement("To", normal);
            doc.LeaveElement();
        }
    });
}

void CReportHistory::WriteHeader() {
    if (!IsCSV()) {
        // The contact's address is the default subtitle; for the other histories it is replaced by
        // the "all" text when the id is -1, or else by the looked-up name.
        std::string selection = m_contact;
        if (const HistoryKind* kind = FindKind(m_historyType)) {
            if (m_objectId == -1)
                selection = kind->all;
            else
                GetGroupingName(kind->grouping, m_objectId, selection);
        }
        WriteSubTitle(selection);
    }
    AddTextElement("Results", "");
}
