// The schedule pages: the form of one schedule (new or existing) with insert and update, the
// lists of own and of all schedules, and delete with the stored results and their files.
#include "pages/reports/ScheduleReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/DateText.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/Reports.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;

std::string Escaped(const char* text) {
    CORVString s(text);
    s.EscapeAngleBrackets();
    return s.c_str();
}

std::string DateText(const TIMESTAMP_STRUCT& ts, SQLLEN len) {
    CORVString s;
    GetDateTimeString(&ts, len, &s, true, true);
    return s.c_str();
}

void AddEntry(CXMLDocument& doc, const char* element, const std::string& text, int id) {
    doc.AddElement(element, nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", text);
    doc.SetAttribute(doc.GetChild(), "ID", id);
}

struct StandardReport {
    int32_t id = 0;
    std::string description;
    int32_t type = 0;
    int32_t object = 0;
    auto Columns() { return std::tie(id, description, type, object); }
};
const CStatement<StandardReport()> kSchedulable{
    "ScheduleReport.Schedulable",
    "SELECT StandardReportID,Description,ReportTypeID,ReportObjectID FROM ReportStandard WHERE "
    "CanSchedule=1 ORDER BY Description"};
const CStatement<int32_t(int32_t, std::string)> kOtherDescribed{
    "ScheduleReport.OtherDescribed",
    "SELECT ScheduledReportID FROM ReportScheduled WHERE ScheduledReportID<>? AND Description=?"};
const CStatement<int32_t(int32_t)> kResultsOf{
    "ScheduleReport.ResultsOf",
    "SELECT ReportResultID FROM ReportResults WHERE ScheduledReportID=?"};
struct ReportKind {
    int32_t type = 0;
    int32_t object = 0;
    auto Columns() { return std::tie(type, object); }
};
const CStatement<ReportKind(int32_t)> kReportKind{
    "ScheduleReport.ReportKind",
    "SELECT ReportTypeID,ReportObjectID FROM ReportStandard WHERE StandardReportID=?"};
const CStatement<int32_t(int32_t)> kOwnerOf{
    "ScheduleReport.OwnerOf", "SELECT OwnerID FROM ReportScheduled WHERE ScheduledReportID=?"};
const CStatement<void(int32_t)> kDeleteSchedule{
    "ScheduleReport.Delete", "DELETE FROM ReportScheduled WHERE ScheduledReportID=?"};
const CStatement<void(int32_t)> kDeleteResultsOf{
    "ScheduleReport.DeleteResultsOf", "DELETE FROM ReportResults WHERE ScheduledReportID =?"};

struct ScheduleListRow {
    int32_t id = 0;
    std::string description;
    unsigned char isEnabled = 0;
    int32_t ownerId = 0;
    int32_t createdBy = 0;
    std::optional<TIMESTAMP_STRUCT> dateCreated;
    int32_t editedBy = 0;
    std::optional<TIMESTAMP_STRUCT> dateEdited;
    std::optional<TIMESTAMP_STRUCT> lastRunTime;
    int32_t lastResultCode = 0;
    std::optional<TIMESTAMP_STRUCT> nextRunTime;
    auto Columns() {
        return std::tie(id, description, isEnabled, ownerId, createdBy, dateCreated, editedBy,
                        dateEdited, lastRunTime, lastResultCode, nextRunTime);
    }
};
const CStatement<ScheduleListRow()> kAllSchedules{
    "ScheduleReport.All",
    "SELECT ScheduledReportID,Description,IsEnabled,OwnerID,CreatedBy,DateCreated,EditedBy,"
    "DateEdited,LastRunTime,LastResultCode,NextRunTime FROM ReportScheduled ORDER BY OwnerID,"
    "Description"};
const CStatement<ScheduleListRow(int32_t)> kOwnSchedules{
    "ScheduleReport.Own",
    "SELECT ScheduledReportID,Description,IsEnabled,OwnerID,CreatedBy,DateCreated,EditedBy,"
    "DateEdited,LastRunTime,LastResultCode,NextRunTime FROM ReportScheduled WHERE OwnerID=? "
    "ORDER BY Description"};

std::string DateText(const std::optional<TIMESTAMP_STRUCT>& ts) {
    CORVString s;
    GetDateTimeString(ts, &s, true, true);
    return s.c_str();
}

// One schedule of a list.
void WriteListRow(CXMLDocument& doc, const ScheduleListRow& r, bool withOwner) {
    CXMLChild row(doc, "Report");
    row.Attr("ID", r.id).Attr("Description", r.description);
    // A schedule that never ran shows "Unknown" rather than the formatter's null-date text.
    row.Attr("LastRan", r.lastRunTime ? DateText(r.lastRunTime) : std::string("Unknown"))
        .Attr("LastResult", ResultName(r.lastResultCode))
        .Attr("NextRun", DateText(r.nextRunTime))
        .Attr("DateCreated", DateText(r.dateCreated))
        .Attr("DateEdited", DateText(r.dateEdited))
        .Attr("CreatedByID", r.createdBy)
        .Attr("EditedByID", r.editedBy)
        .Attr("IsEnabled", static_cast<int>(r.isEnabled));
    if (withOwner) row.Attr("OwnerID", r.ownerId);
}

// Entries of a choice list, escaped.
void AddChoiceEntries(CXMLDocument& doc, CODBCConn& db, const char* element, ReportChoices list) {
    for (const ReportChoice& choice : ReadReportChoices(db, list))
        AddEntry(doc, element, Escaped(choice.text.c_str()), choice.id);
}

// The list `listName` of a choice list, "-- ALL --" first for administrators; response
// categories start with the two that have no row.
void ListChoices(CXMLDocument& doc, CODBCConn& db, bool admin, const char* listName,
                 const char* entryName, ReportChoices choices) {
    CXMLScope list(doc, listName);
    if (admin) AddEntry(doc, entryName, "-- ALL --", -1);
    if (choices == ReportChoices::kStdResponseCategories) {
        AddEntry(doc, entryName, "Uncategorized", 0);
        AddEntry(doc, entryName, "Drafts", 1);
    }
    AddChoiceEntries(doc, db, entryName, choices);
}

}  // namespace

const CStatement<void(int32_t)> kDeleteResultRows{
    "ScheduleReport.DeleteResultRows", "DELETE FROM ReportResultRows WHERE ReportResultID=?"};
const CStatement<std::string(int32_t)> kResultFile{
    "ScheduleReport.ResultFile", "SELECT ResultFile FROM ReportResults WHERE ReportResultID=?"};

std::string ReportFolder() {
    std::string path;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", path);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    if (path.empty())
        ORV_THROW(kPageFailure, "The report folder (ReportPath) is not configured.", 1, "");
    return path;
}

void DeleteResultRowsAndFile(CODBCConn& db, const std::string& folder, int resultId) {
    kDeleteResultRows.Run(db, resultId);
    const std::string name = kResultFile.One(db, resultId).value_or("");
    // Result files are plain names inside the folder; anything with a separator is refused.
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name == "." || name == "..")
        return;
    // Folders may be configured with '\\' separators; this host uses '/'.
    std::string path = folder + "/" + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    ::unlink(path.c_str());
}

const char* ResultName(int code) {
    switch (code) {
        case 0:
            return "Unknown";
        case 1:
            return "Success";
        case 2:
            return "Fail";
        default:
            return "";
    }
}

int CScheduleReport::Run(PageEntry_t& entry) {
    RequireAccess(kObjectScheduledReports, 0, kAccessChange);

    int id = 0;
    if (!m_request->GetURLInt("ID", id, true) && !m_request->GetXMLFormInt("ID", id, true)) {
        std::string list;
        if (m_request->GetFormString("selectId", list, true) ||
            m_request->GetXMLFormString("selectId", list, true)) {
            CORVString ids(list.c_str());
            if (!ids.GetNextInt(id)) id = 0;
        }
    }
    std::string action;
    if (!m_request->GetFormString("Action", action, true) &&
        !m_request->GetXMLFormString("Action", action, true))
        action = "list";

    const std::string& page = m_request->PageName();
    if (page == "schedulereport") {
        if (action == "insert") {
            InsertSchedule();
        } else if (action == "update") {
            if (id == 0)
                throw CORVException(__FILE__, __LINE__, kPageFailure, CORVString(5u), 1, "");
            UpdateSchedule(id);
        } else {
            entry.title = id == 0 ? "New Scheduled Report" : "Edit Scheduled Report";
            int isAdmin = 0;
            m_request->GetURLInt("ISADMIN", isAdmin, true);
            if (isAdmin == 1 && SessionIsAdmin()) m_adminView = true;
            ShowForm();
        }
        return 0;
    }
    const bool all = page == "scheduledadminreports";
    if (all) RequireAdmin();
    if (action == "delete") {
        if (id == 0) throw CORVException(__FILE__, __LINE__, kPageFailure, CORVString(5u), 1, "");
        DeleteSchedule(id);
    }
    entry.title = "Scheduled Reports";
    if (all)
        ListAllSchedules();
    else
        ListOwnSchedules();
    return 0;
}

void CScheduleReport::RequireOwner(int ownerId) {
    if (ownerId != SessionAgentID() && !SessionIsAdmin())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessChange);
}

// Form --------------------------------------------------------------------------------------------

void CScheduleReport::ShowForm() {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    m_row = TReportScheduled{};
    if (id > 0) {
        m_row.m_ScheduledReportID = id;
        if (m_row.Query(*m_request->m_statement) != 0)
            ORV_THROW(kPageFailure, "Invalid Report ID!", 1, "");
        RequireOwner(m_row.m_OwnerID);
    } else {
        m_row.m_IsEnabled = 1;
        m_row.m_OwnerID = SessionAgentID();
        m_row.m_RunSun = m_row.m_RunMon = m_row.m_RunTue = m_row.m_RunWed = 1;
        m_row.m_RunThur = m_row.m_RunFri = m_row.m_RunSat = 1;
        m_row.m_RunAtMin = 15;
        m_row.m_SendAlertToOwner = 1;
        m_row.m_SumPeriod = 1;
        m_row.m_MaxResults = 250;
    }
    WriteForm();
}

void CScheduleReport::WriteForm() {
    CXMLDocument& doc = PageDoc();
    int hour = m_row.m_RunAtHour;
    const char* ampm = hour >= 12 ? "PM" : "AM";
    if (hour == 0)
        hour = 12;
    else if (hour > 12)
        hour -= 12;

    const TReportScheduled& r = m_row;
    doc.AddElement("Report", nullptr, false, true);
    const int e = doc.GetChild();
    doc.SetAttribute(e, "ID", r.m_ScheduledReportID);
    doc.SetAttribute(e, "Description", r.m_Description);
    doc.SetAttribute(e, "LastRan", DateText(r.m_LastRunTime, r.m_LastRunTimeLen));
    doc.SetAttribute(e, "LastResult", "");
    doc.SetAttribute(e, "NextRun", DateText(r.m_NextRunTime, r.m_NextRunTimeLen));
    doc.SetAttribute(e, "DateCreated", DateText(r.m_DateCreated, r.m_DateCreatedLen));
    doc.SetAttribute(e, "DateEdited", DateText(r.m_DateEdited, r.m_DateEditedLen));
    doc.SetAttribute(e, "CreatedByID", r.m_CreatedBy);
    doc.SetAttribute(e, "EditedByID", r.m_EditedBy);
    doc.SetAttribute(e, "IsEnabled", r.m_IsEnabled);
    doc.SetAttribute(e, "OwnerID", r.m_OwnerID);
    doc.SetAttribute(e, "ReportID", r.m_ReportID);
    doc.SetAttribute(e, "RunFreq", r.m_RunFreq);
    doc.SetAttribute(e, "RunOn", r.m_RunOn);
    doc.SetAttribute(e, "RunSun", r.m_RunSun);
    doc.SetAttribute(e, "RunMon", r.m_RunMon);
    doc.SetAttribute(e, "RunTue", r.m_RunTue);
    doc.SetAttribute(e, "RunWed", r.m_RunWed);
    doc.SetAttribute(e, "RunThur", r.m_RunThur);
    doc.SetAttribute(e, "RunFri", r.m_RunFri);
    doc.SetAttribute(e, "RunSat", r.m_RunSat);
    doc.SetAttribute(e, "RunAtHour", hour);
    doc.SetAttribute(e, "RunAtMin", r.m_RunAtMin);
    doc.SetAttribute(e, "RunAtAmPm", ampm);
    doc.SetAttribute(e, "SumPeriod", r.m_SumPeriod);
    doc.SetAttribute(e, "MaxResults", r.m_MaxResults);
    doc.SetAttribute(e, "SendAlertToOwner", r.m_SendAlertToOwner);
    doc.SetAttribute(e, "SendResultToEmail", r.m_SendResultToEmail);
    doc.SetAttribute(e, "ResultEmailTo", r.m_ResultEmailTo);
    doc.SetAttribute(e, "IncludeResultFile", r.m_IncludeResultFile);
    doc.SetAttribute(e, "SaveResultToFile", r.m_SaveResultToFile);
    doc.SetAttribute(e, "TargetID", r.m_TargetID);
    doc.SetAttribute(e, "Flag1", r.m_Flag1);
    doc.SetAttribute(e, "Flag2", r.m_Flag2);
    doc.SetAttribute(e, "TicketStateID", r.m_TicketStateID);
    doc.SetAttribute(e, "IsAdminView", m_adminView ? 1 : 0);

    {
        CXMLScope reports(doc, "StandardReports");
        for (const StandardReport& report : kSchedulable.All(Db()))
            CXMLChild(doc, "Report")
                .Attr("ID", report.id)
                .Attr("Description", report.description)
                .Attr("ReportTypeID", report.type)
                .Attr("ReportObjectID", report.object);
    }
    ListAgentNames(0, 0);
    ListTicketStates();
    ListAgents();
    ListTicketBoxes();
    ListRoutingRules();
    ListResponseCategories();
    ListMessageSources();
    ListTicketCategories();
}

// Pick lists --------------------------------------------------------------------------------------

void CScheduleReport::ListTicketStates() {
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "TicketStates");
    AddEntry(doc, "TicketState", "-- ALL --", -1);
    CRefTable<TTicketStates>::RowMap states;
    m_request->m_cache->m_TicketStates.CopyTo(states);
    for (const auto& [id, row] : states) AddEntry(doc, "TicketState", row.m_Description, id);
}

void CScheduleReport::ListAgents() {
    CListCache& cache = *m_request->m_cache;
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "Agents");
    if (SessionIsAdmin()) AddEntry(doc, "Agent", "-- ALL --", -1);
    {
        CListReadLock idsLock(cache.m_AgentIDs.m_Lock);
        for (int32_t id : cache.m_AgentIDs.m_IDs) {
            if (GetAccessLevel(kObjectAgent, id) < kAccessView) continue;
            AgentNameRow_t row;
            if (!cache.m_AgentNames.Find(id, row)) continue;
            AddEntry(doc, "Agent", Escaped(row.Name), id);
        }
    }
}

void CScheduleReport::ListTicketBoxes() {
    CListCache& cache = *m_request->m_cache;
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "TicketBoxes");
    if (SessionIsAdmin()) AddEntry(doc, "TicketBox", "-- ALL --", -1);
    {
        CListReadLock idsLock(cache.m_TicketBoxIDs.m_Lock);
        for (int32_t id : cache.m_TicketBoxIDs.m_IDs) {
            if (GetAccessLevel(kObjectTicketBox, id) < kAccessView) continue;
            IdTextRow_t<51> row;
            if (!cache.m_TicketBoxNames.Find(id, row)) continue;
            AddEntry(doc, "TicketBox", Escaped(row.Text), id);
        }
    }
}

void CScheduleReport::ListRoutingRules() {
    ListChoices(PageDoc(), Db(), SessionIsAdmin(), "RoutingRules", "RoutingRule",
                ReportChoices::kRoutingRules);
}

void CScheduleReport::ListResponseCategories() {
    ListChoices(PageDoc(), Db(), SessionIsAdmin(), "ResponseCategories", "Category",
                ReportChoices::kStdResponseCategories);
}

void CScheduleReport::ListMessageSources() {
    ListChoices(PageDoc(), Db(), SessionIsAdmin(), "MessageSources", "MessageSource",
                ReportChoices::kMessageSources);
}

void CScheduleReport::ListTicketCategories() {
    ListChoices(PageDoc(), Db(), SessionIsAdmin(), "TicketCategories", "TicketCategory",
                ReportChoices::kTicketCategories);
}

// Saving ------------------------------------------------------------------------------------------

void CScheduleReport::ReadTargetFields() {
    const std::optional<ReportKind> kind = kReportKind.One(Db(), m_row.m_ReportID);
    if (!kind) return;
    const int type = kind->type;
    const int object = kind->object;
    auto target = [&](const char* field, int32_t& into) {
        int v = 0;
        if (m_request->GetXMLFormInt(field, v, true)) into = v;
    };
    auto flag = [&](const char* field, unsigned char& into) {
        int v = 0;
        if (m_request->GetXMLFormInt(field, v, true) && v == 1) into = 1;
    };
    static const char* const kFields[] = {nullptr,      "TbTargetID", "AgentsTargetID",
                                          "TcTargetID", "RrTargetID", "MsTargetID"};
    switch (type) {
        case 1:
            if (object >= 1 && object <= 5) target(kFields[object], m_row.m_TargetID);
            break;
        case 2:
        case 6:
        case 7:
            if (object >= 1 && object <= 3) target(kFields[object], m_row.m_TargetID);
            flag("Flag1", m_row.m_Flag1);
            break;
        case 3:
            if (object >= 1 && object <= 3) target(kFields[object], m_row.m_TargetID);
            break;
        case 4:
            target("TsTargetID", m_row.m_TicketStateID);
            flag("Flag1", m_row.m_Flag1);
            if (object == 3 || object == 6) flag("Flag2", m_row.m_Flag2);
            break;
        case 5:
            if (object == 7) target("SrTargetID", m_row.m_TargetID);
            flag("Flag1", m_row.m_Flag1);
            flag("Flag2", m_row.m_Flag2);
            break;
        case 8:
            target("TbTargetID", m_row.m_TargetID);
            break;
        case 10:
            target("TbTargetID", m_row.m_TargetID);
            flag("Flag1", m_row.m_Flag1);
            break;
        default:
            break;
    }
}

void CScheduleReport::ReadForm() {
    CISAPIData& rq = *m_request;
    std::string text;
    rq.GetXMLFormString("Description", text, false);
    if (text.empty())
        ORV_THROW(1541, "Please specify a description for the report", 0, "Description");
    snprintf(m_row.m_Description, sizeof(m_row.m_Description), "%s", text.c_str());
    rq.GetXMLFormByte("IsEnabled", m_row.m_IsEnabled, false);
    // Only an administrator may file a schedule under another agent; a form without the field
    // keeps the owner the caller set (the stored one, or the agent for a new schedule).
    int owner = 0;
    if (rq.GetXMLFormInt("OwnerID", owner, true) && SessionIsAdmin()) m_row.m_OwnerID = owner;
    rq.GetXMLFormInt("ReportID", m_row.m_ReportID, false);
    ReadTargetFields();
    rq.GetXMLFormInt("RunFreq", m_row.m_RunFreq, false);
    if (m_row.m_RunFreq != 0) {
        rq.GetXMLFormInt("RunOn", m_row.m_RunOn, false);
    } else {
        rq.GetXMLFormByte("runsun", m_row.m_RunSun, false);
        rq.GetXMLFormByte("runmon", m_row.m_RunMon, false);
        rq.GetXMLFormByte("runtue", m_row.m_RunTue, false);
        rq.GetXMLFormByte("runwed", m_row.m_RunWed, false);
        rq.GetXMLFormByte("runthur", m_row.m_RunThur, false);
        rq.GetXMLFormByte("runfri", m_row.m_RunFri, false);
        rq.GetXMLFormByte("runsat", m_row.m_RunSat, false);
    }
    std::string ampm;
    rq.GetXMLFormString("RunAtAmPm", ampm, false);
    int hour = 0;
    rq.GetXMLFormInt("RunAtHour", hour, false);
    rq.GetXMLFormInt("RunAtMin", m_row.m_RunAtMin, false);
    if (ampm == "AM")
        m_row.m_RunAtHour = hour == 12 ? 0 : hour;
    else
        m_row.m_RunAtHour = hour == 12 ? 12 : hour + 12;
    rq.GetXMLFormInt("SumPeriod", m_row.m_SumPeriod, false);
    rq.GetXMLFormInt("MaxResults", m_row.m_MaxResults, false);
    rq.GetXMLFormByte("SendAlertToOwner", m_row.m_SendAlertToOwner, false);
    rq.GetXMLFormByte("SendResultToEmail", m_row.m_SendResultToEmail, false);
    rq.GetXMLFormByte("IncludeResultFile", m_row.m_IncludeResultFile, false);
    rq.GetXMLFormByte("SaveResultToFile", m_row.m_SaveResultToFile, false);
    rq.GetXMLFormString("ResultEmailTo", text, false);
    snprintf(m_row.m_ResultEmailTo, sizeof(m_row.m_ResultEmailTo), "%s", text.c_str());
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    ComputeNextRun(now);
}

int CScheduleReport::GetDayOfWeek(int month, int day, int year) {
    if (month == 1 || month == 2) {
        month += 12;
        year -= 1;
    }
    return (day + 2 * month + (3 * month + 3) / 5 + year + year / 4 - year / 100 + year / 400 + 1) %
           7;
}

int CScheduleReport::GetDaysInMonth(int month) {
    switch (month) {
        case 2:
            return 28;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        default:
            return 30;
    }
}

void CScheduleReport::ComputeNextRun(const TIMESTAMP_STRUCT& now) {
    const int w = GetDayOfWeek(now.month, now.day, now.year);
    const TReportScheduled& r = m_row;
    int k = -1;
    if (r.m_RunFreq == 0 || r.m_RunFreq == 1) {
        if (r.m_RunFreq == 0) {
            const unsigned char days[7] = {r.m_RunSun,  r.m_RunMon, r.m_RunTue, r.m_RunWed,
                                           r.m_RunThur, r.m_RunFri, r.m_RunSat};
            if (days[w] && r.m_RunAtHour > now.hour) {
                k = 0;
            } else {
                k = 7;
                for (int i = 1; i <= 6; ++i)
                    if (days[(w + i) % 7]) {
                        k = i;
                        break;
                    }
            }
        } else {
            const int on = r.m_RunOn;
            if (on > w)
                k = on - w;
            else if (on < w)
                k = on - w + 7;
            else
                k = r.m_RunAtHour > now.hour ? 0 : 7;
        }
        // Calendar arithmetic on the date alone: adding whole days cannot cross a
        // daylight-saving change the way seconds would.
        std::tm t{};
        t.tm_year = now.year - 1900;
        t.tm_mon = now.month - 1;
        t.tm_mday = now.day + k;
        t.tm_hour = 12;
        timegm(&t);
        m_nextYear = t.tm_year + 1900;
        m_nextMonth = t.tm_mon + 1;
        m_nextDay = t.tm_mday;
    } else if (r.m_RunFreq == 2) {
        if (r.m_RunOn == 0) {
            m_nextYear = now.month == 12 ? now.year + 1 : now.year;
            m_nextMonth = now.month == 12 ? 1 : now.month + 1;
            m_nextDay = 1;
        } else {
            m_nextYear = now.year;
            m_nextMonth = now.month;
            m_nextDay = GetDaysInMonth(now.month);
        }
    } else {
        if (r.m_RunOn == 0) {
            m_nextYear = now.year + 1;
            m_nextMonth = 1;
            m_nextDay = 1;
        } else {
            m_nextYear = now.year;
            m_nextMonth = 12;
            m_nextDay = 31;
        }
    }
    TIMESTAMP_STRUCT& next = m_row.m_NextRunTime;
    next = TIMESTAMP_STRUCT{};
    next.year = static_cast<SQLSMALLINT>(m_nextYear);
    next.month = static_cast<SQLUSMALLINT>(m_nextMonth);
    next.day = static_cast<SQLUSMALLINT>(m_nextDay);
    next.hour = static_cast<SQLUSMALLINT>(r.m_RunAtHour);
    next.minute = static_cast<SQLUSMALLINT>(r.m_RunAtMin);
    m_row.m_NextRunTimeLen = sizeof(TIMESTAMP_STRUCT);
}

void CScheduleReport::CheckDescription(int scheduleId) {
    if (kOtherDescribed.One(Db(), scheduleId, std::string(m_row.m_Description)))
        ORV_THROW(1540,
                  "A Scheduled Report with that description already exists, please enter a "
                  "unique Description!",
                  0, "");
}

void CScheduleReport::InsertSchedule() {
    m_row = TReportScheduled{};
    m_row.m_OwnerID = SessionAgentID();
    ReadForm();
    CheckDescription(0);
    m_row.m_CreatedBy = m_row.m_EditedBy = SessionAgentID();
    m_row.Insert(*m_request->m_statement);
}

void CScheduleReport::UpdateSchedule(int scheduleId) {
    // The stored owner decides who may change the schedule.
    const std::optional<int32_t> owner = kOwnerOf.One(Db(), scheduleId);
    if (!owner) ORV_THROW(kPageFailure, "Invalid Report ID!", 1, "");
    RequireOwner(*owner);

    m_row = TReportScheduled{};
    m_row.m_ScheduledReportID = scheduleId;
    m_row.m_OwnerID = *owner;
    ReadForm();
    CheckDescription(scheduleId);
    GetTimeStamp(&m_row.m_DateEdited);
    m_row.m_DateEditedLen = sizeof(TIMESTAMP_STRUCT);
    m_row.m_EditedBy = SessionAgentID();
    m_row.Update(*m_request->m_statement);
}

void CScheduleReport::DeleteSchedule(int scheduleId) {
    const std::optional<int32_t> owner = kOwnerOf.One(Db(), scheduleId);
    if (!owner) return;  // already gone
    RequireOwner(*owner);
    const std::string folder = ReportFolder();

    for (int32_t id : kResultsOf.All(Db(), scheduleId)) DeleteResultRowsAndFile(Db(), folder, id);
    kDeleteResultsOf.Run(Db(), scheduleId);
    kDeleteSchedule.Run(Db(), scheduleId);
}

// Lists -------------------------------------------------------------------------------------------

void CScheduleReport::ListOwnSchedules() {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "ScheduledReports");
        for (const ScheduleListRow& row : kOwnSchedules.All(Db(), SessionAgentID()))
            WriteListRow(doc, row, false);
    }
    ListAgentNames(0, 0);
}

void CScheduleReport::ListAllSchedules() {
    RequireAdmin();
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "ScheduledReports");
        for (const ScheduleListRow& row : kAllSchedules.All(Db())) WriteListRow(doc, row, true);
    }
    ListAgentNames(0, 0);
}
