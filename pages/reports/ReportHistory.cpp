// The history report: one statement over the inbound and outbound messages of the chosen agent,
// ticket box, category or contact, limited for agents who are not administrators to messages of
// tickets in boxes they may read.
#include "pages/reports/ReportHistory.h"

#include <cstdlib>
#include <memory>

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "services/ContactFns.h"

namespace {

enum : int { kHistoryAgent = 0, kHistoryTicketBox = 1, kHistoryContact = 2, kHistoryCategory = 3 };

const char* const kVisibilityJoin =
    "INNER JOIN Tickets as T ON M.TicketID=T.TicketID INNER JOIN TicketBoxes as TB ON "
    "T.TicketBoxID=TB.TicketBoxID INNER JOIN Objects ON TB.ObjectID=Objects.ObjectID ";

std::string DoubleQuotes(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out;
}

struct RowLimitReset {
    CODBCConn* connection;
    ~RowLimitReset() {
        if (connection) connection->SetRowLimit(0);
    }
};

}  // namespace

void CReportHistory::ParseOptions() {
    m_request->GetURLInt("type", m_historyType, false);
    std::string probe;
    if (!m_request->GetURLString("MAX_LINES", probe, true)) return;
    // Whichever picker comes last names the object.
    m_request->GetURLInt("TICKETBOX", m_objectId, true);
    m_request->GetURLInt("AGENT", m_objectId, true);
    m_request->GetURLString("CONTACT", m_contact, true);
    m_request->GetURLInt("TICKET_CATEGORY", m_objectId, true);
    m_run =
        m_objectId != 0 || m_historyType == kHistoryContact || m_historyType == kHistoryCategory;
    m_request->GetURLInt("MSG_FILTER", m_msgFilter, false);
    m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
    ReadMaxLines();
    ReadDateRange();
}

void CReportHistory::AddOptionsForm() {
    switch (m_historyType) {
        case kHistoryAgent:
            m_title = "Agent History";
            break;
        case kHistoryTicketBox:
            m_title = "TicketBox History";
            break;
        case kHistoryCategory:
            m_title = "Ticket Category History";
            break;
        default:
            m_title = "Contact History";
            break;
    }
    if (m_run)
        m_title += m_msgFilter == 1   ? " - Inbound Messages"
                   : m_msgFilter == 2 ? " - Outbound Messages"
                                      : " - All Messages";
    BeginOptionsForm(m_title.c_str(), "Reporting/History_Reports.htm", true);
    BeginRow();
    switch (m_historyType) {
        case kHistoryAgent:
            AddAgentField(m_objectId);
            break;
        case kHistoryTicketBox:
            AddTicketBoxField(m_objectId);
            break;
        case kHistoryCategory:
            AddTicketCategoryField(m_run ? m_objectId : -1);
            break;
        default: {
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
            doc.SetAttribute(doc.GetChild(), "TYPE", "onclick");
            doc.LeaveElement();
            break;
        }
    }
    AddDateRangeField(m_datePreset);
    SetFieldAttribute("ROWSPAN", 4);
    EndRow();
    BeginRow();
    AddMessageTypeField(m_msgFilter);
    EndRow();
    BeginRow();
    AddMaxLinesField(m_maxLines);
    EndRow();
    AddFillerRow("100%");
    EndOptionsForm();
}

void CReportHistory::WriteReport() {
    WriteRows();
    WriteHeader();
}

void CReportHistory::RequireHistoryAccess() {
    int objectType = 0;
    switch (m_historyType) {
        case kHistoryAgent:
            objectType = kObjectAgent;
            break;
        case kHistoryTicketBox:
            objectType = kObjectTicketBox;
            break;
        case kHistoryCategory:
            objectType = kObjectTicketCategory;
            break;
        default:
            RequireAccess(kObjectContacts, 0, kAccessView);
            return;
    }
    if (m_objectId <= 0)
        RequireAdmin();
    else
        RequireAccess(objectType, m_objectId, kAccessView);
}

std::string CReportHistory::BuildSql(int contactId, bool restricted) {
    std::string join;
    std::string visibility;
    if (restricted) {
        join = kVisibilityJoin;
        const int agent = SessionAgentID();
        std::string rows;
        FormatString(rows,
                     "EXISTS (SELECT AccessControlID FROM AccessControl WHERE ObjectID=TB.ObjectID "
                     "AND AccessLevel>=2 AND (AgentID=%d OR GroupID IN (SELECT GroupID FROM "
                     "AgentGroupings WHERE AgentID=%d)))",
                     agent, agent);
        visibility = GetAccessLevel(kObjectTicketBox, 0) >= kAccessView
                         ? " AND (Objects.UseDefaultRights=1 OR (Objects.UseDefaultRights=0 AND " +
                               rows + "))"
                         : " AND (Objects.UseDefaultRights=0 AND " + rows + ")";
    }
    std::string inFilter;
    std::string outFilter;
    std::string outJoin = join;
    const bool contact = m_historyType == kHistoryContact;
    if (!contact && m_objectId > 0) {
        switch (m_historyType) {
            case kHistoryAgent:
                FormatString(inFilter, " AND M.OriginalOwnerID=%d", m_objectId);
                FormatString(outFilter, " AND M.AgentID = %d", m_objectId);
                break;
            case kHistoryTicketBox:
                FormatString(inFilter, " AND M.OriginalTicketBoxID=%d", m_objectId);
                FormatString(outFilter, " AND M.OriginalTicketBoxID=%d", m_objectId);
                break;
            default:
                FormatString(inFilter, " AND M.OriginalTicketCategoryID=%d", m_objectId);
                FormatString(outFilter, " AND T.TicketCategoryID=%d", m_objectId);
                if (!restricted) outJoin = "INNER JOIN Tickets as T ON M.TicketID = T.TicketID ";
                break;
        }
    }

    std::string inbound;
    if (contact) {
        FormatString(inbound,
                     "SELECT M.InboundMessageID,M.TicketID,M.Subject,M.DateReceived,M.EmailFrom,"
                     "M.ContactID,1,M.EmailTo FROM InboundMessages as M INNER JOIN Contacts C ON "
                     "M.ContactID = C.ContactID %sWHERE M.IsDeleted=0 AND C.IsDeleted=0 AND "
                     "M.DateReceived BETWEEN ? AND ? AND M.ContactID=%d%s",
                     join.c_str(), contactId, visibility.c_str());
        FormatString(outFilter,
                     " AND M.OutboundMessageID IN (SELECT OutboundMessageID FROM "
                     "OutboundMessageContacts OC INNER JOIN Contacts C on OC.ContactID = "
                     "C.ContactID WHERE C.IsDeleted=0 AND OC.ContactID=%d) ",
                     contactId);
    } else {
        FormatString(inbound,
                     "SELECT M.InboundMessageID,M.TicketID,M.Subject,M.DateReceived,M.EmailFrom,"
                     "M.ContactID,1,M.EmailTo FROM InboundMessages as M %sWHERE M.IsDeleted=0 AND "
                     "M.DateReceived BETWEEN ? AND ?%s%s",
                     join.c_str(), inFilter.c_str(), visibility.c_str());
    }
    std::string outbound;
    FormatString(outbound,
                 "SELECT M.OutboundMessageID,M.TicketID,M.Subject,M.EmailDateTime,M.EmailFrom,0,0,"
                 "M.EmailTo FROM OutboundMessages as M %sWHERE M.IsDeleted=0 AND "
                 "M.OutboundMessageStateID > 1 AND M.EmailDateTime BETWEEN ? AND ?%s%s",
                 outJoin.c_str(), outFilter.c_str(), visibility.c_str());

    std::string sql;
    FormatString(sql, "SET ROWCOUNT %d ", TopCount());
    if (m_msgFilter == 0) {
        sql += inbound + " UNION ALL " + outbound + " ORDER BY 4";
    } else if (m_msgFilter == 1) {
        sql += inbound + " ORDER BY 4";
    } else if (m_msgFilter == 2) {
        sql += outbound + " ORDER BY 4";
    } else {
        // No part chosen: no statement to run.
        sql.clear();
    }
    return sql;
}

void CReportHistory::WriteRows() {
    // The checks and look-ups below may use the statement: they come before any binding.
    RequireHistoryAccess();
    CODBCQuery& query = *m_request->m_statement;
    const int contactId =
        m_historyType == kHistoryContact ? FindContactByEmail(query, m_contact.c_str()) : 0;
    const std::string sql = BuildSql(contactId, !SessionIsAdmin());

    const bool csv = IsCSV();
    if (csv) WriteFile("Message Type,Date,Subject,From,To,TicketID\r\n");
    int written = 0;
    // A limit of 0 stops at the first row: that is no empty result.
    bool fetched = false;
    if (!sql.empty()) {
        query.Initialize(1, 0);
        int32_t msgId = 0;
        int32_t ticketId = 0;
        char subject[256] = {};
        TIMESTAMP_STRUCT date{};
        char from[256] = {};
        int32_t contact = 0;
        int32_t inbound = 0;
        SQLLEN lens[7] = {};
        query.BindCol(msgId, &lens[0]);
        query.BindCol(ticketId, &lens[1]);
        query.BindCol(subject, sizeof subject, &lens[2]);
        query.BindCol(date, &lens[3]);
        query.BindCol(from, sizeof from, &lens[4]);
        query.BindCol(contact, &lens[5]);
        query.BindCol(inbound, &lens[6]);
        SQLLEN startLen = sizeof(TIMESTAMP_STRUCT);
        SQLLEN endLen = sizeof(TIMESTAMP_STRUCT);
        const int parts = m_msgFilter == 0 ? 2 : 1;
        for (int i = 0; i < parts; ++i) {
            query.BindParam(m_start, &startLen);
            query.BindParam(m_end, &endLen);
        }
        RowLimitReset reset{query.GetConnection()};
        query.Execute(sql.c_str());

        CXMLDocument& doc = PageDoc();
        while (query.Fetch() == 0) {
            fetched = true;
            if (written == m_maxLines) {
                if (csv)
                    WriteFile("Max row limit reached\r\n");
                else
                    AddTextElement("Information", "Max line limit reached");
                break;
            }
            char* raw = nullptr;
            int allocated = 0;
            SQLLEN toLen = 0;
            query.GetData(SQL_C_CHAR, &raw, &allocated, &toLen);
            std::unique_ptr<char, decltype(&std::free)> toHolder(raw, &std::free);
            if (lens[2] == SQL_NULL_DATA) subject[0] = 0;
            if (lens[4] == SQL_NULL_DATA) from[0] = 0;
            if (lens[1] == SQL_NULL_DATA) ticketId = 0;
            const bool isInbound = lens[6] != SQL_NULL_DATA && inbound == 1;

            CORVString dateText;
            CORVString timeText;
            GetDateTimeString(&date, lens[3], &dateText, true, false);
            GetDateTimeString(&date, lens[3], &timeText, false, true);
            std::string subjectText = subject[0] ? subject : "[No Subject]";
            const std::string to = toLen == SQL_NULL_DATA || !raw ? "" : raw;

            if (csv) {
                std::string line;
                FormatString(
                    line, "\"%s\",\"%s %s\",\"%s\",\"%s\",\"%s\",\"%d\"\r\n",
                    isInbound ? "Inbound" : "Outbound", DoubleQuotes(dateText.str()).c_str(),
                    DoubleQuotes(timeText.str()).c_str(), DoubleQuotes(subjectText).c_str(),
                    DoubleQuotes(from).c_str(), DoubleQuotes(to).c_str(), ticketId);
                WriteFile(line);
            } else {
                CORVString escaped(subjectText);
                escaped.EscapeAngleBrackets();
                std::string normal = to;
                if (!normal.empty()) {
                    char* buffer = static_cast<char*>(std::calloc(normal.size() + 1, 1));
                    std::unique_ptr<char, decltype(&std::free)> holder(buffer, &std::free);
                    if (buffer) {
                        normal.copy(buffer, normal.size());
                        int length = static_cast<int>(normal.size());
                        int size = length + 1;
                        holder.release();
                        NormalizeAddressList(&buffer, &length, &size);
                        holder.reset(buffer);
                        normal.assign(buffer, static_cast<size_t>(length));
                    }
                }
                doc.AddElement("Row", nullptr, false, true);
                doc.EnterElement();
                doc.SetAttribute(doc.GetCurrent(), "MsgID", msgId);
                doc.SetAttribute(doc.GetCurrent(), "IsInbound", isInbound ? 1 : 0);
                doc.SetAttribute(doc.GetCurrent(), "TicketID", ticketId);
                if (isInbound)
                    doc.SetAttribute(doc.GetCurrent(), "ContactID",
                                     lens[5] == SQL_NULL_DATA ? 0 : contact);
                AddTextElement("Date", dateText.str());
                AddTextElement("Time", timeText.str());
                AddTextElement("Subject", escaped.str());
                AddTextElement("From", from);
                AddTextElement("To", normal);
                doc.LeaveElement();
            }
            ++written;
        }
    }
    if (csv && !fetched) WriteFile("No results returned\r\n");
}

void CReportHistory::WriteHeader() {
    if (!IsCSV()) {
        std::string selection;
        switch (m_historyType) {
            case kHistoryAgent:
                if (m_objectId == -1)
                    selection = "All Agents";
                else
                    GetAgentName(m_objectId, selection);
                break;
            case kHistoryTicketBox:
                if (m_objectId == -1)
                    selection = "All TicketBoxes";
                else
                    GetTicketBoxName(m_objectId, selection);
                break;
            case kHistoryCategory:
                if (m_objectId == -1)
                    selection = "All Ticket Categories";
                else
                    GetTicketCategoryName(m_objectId, selection);
                break;
            default:
                selection = m_contact;
                break;
        }
        WriteSubTitle(selection);
    }
    AddTextElement("Results", "");
}
