// The schedule pages: the form of one schedule (new or existing) with insert and update, the
// lists of own and of all schedules, and delete with the stored results and their files.
#include "pages/reports/ScheduleReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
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
#include "pages/framework/FormIdList.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ScheduleReport.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

std::string Escaped(const char* text) {
    CORVString s(text);
    s.EscapeAngleBrackets();
    return s.c_str();
}

void AddEntry(CXMLDocument& doc, const char* element, const std::string& text, int id) {
    doc.AddElement(element, nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", text);
    doc.SetAttribute(doc.GetChild(), "ID", id);
}

const CStatement<CScheduleReport::Schedule_t(int32_t)> kSchedule{
    "ScheduleReport.Schedule",
    "SELECT ScheduledReportID,Description,ReportID,IsCustom,IsEnabled,OwnerID,DateCreated,"
    "DateEdited,CreatedBy,EditedBy,LastRunTime,LastResultCode,NextRunTime,RunFreq,RunOn,RunSun,"
    "RunMon,RunTue,RunWed,RunThur,RunFri,RunSat,RunAtHour,RunAtMin,SumPeriod,MaxResults,"
    "SendAlertToOwner,SendResultToEmail,ResultEmailTo,IncludeResultFile,SaveResultToFile,"
    "KeepNumResultFile,AllowConsolidation,TargetID,Flag1,Flag2,TicketStateID FROM ReportScheduled "
    "WHERE ScheduledReportID=?"};

using Schedule = CScheduleReport::Schedule_t;

// One schedule of a list.
void WriteListRow(CXMLDocument& doc, const ScheduleListRow& r, bool withOwner) {
    CXMLChild row(doc, "Report");
    row.Attr("ID", r.id).Attr("Description", r.description);
    // A schedule that never ran shows "Unknown" rather than the formatter's null-date text.
    row.Attr("LastRan", ReportDateOrUnknown(r.lastRunTime))
        .Attr("LastResult", ResultName(r.lastResultCode))
        .Attr("NextRun", ScheduleDateText(r.nextRunTime))
        .Attr("DateCreated", ScheduleDateText(r.dateCreated))
        .Attr("DateEdited", ScheduleDateText(r.dateEdited))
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

// The list `listName` of the viewable ticket boxes or agents, "-- ALL --" first for
// administrators.
void ListViewable(CXMLDocument& doc, CXMLDataClass& page, CListCache& cache, bool admin,
                  const char* listName, const char* entryName, ViewableList list) {
    CXMLScope scope(doc, listName);
    if (admin) AddEntry(doc, entryName, "-- ALL --", -1);
    for (const ReportChoice& choice : ReadViewableChoices(page, cache, list))
        AddEntry(doc, entryName, Escaped(choice.text.c_str()), choice.id);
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
        ORV_THROW(kErrInvalid, "The report folder (ReportPath) is not configured.", 1, "");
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

std::string ScheduleDateText(const std::optional<TIMESTAMP_STRUCT>& when, bool time) {
    CORVString text;
    GetDateTimeString(when, &text, true, time);
    return text.str();
}

std::string ReportDateOrUnknown(const std::optional<TIMESTAMP_STRUCT>& when) {
    return when ? ScheduleDateText(when) : std::string("Unknown");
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
            // The first of the chosen schedules counts.
            const std::vector<int> ids = ParseFormIdList(list, "selectId");
            id = ids.empty() ? 0 : ids.front();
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
                throw CORVException(__FILE__, __LINE__, kErrInvalid, CORVString(5u), 1, "");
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
    if (action == "delete") {
        if (id == 0) throw CORVException(__FILE__, __LINE__, kErrInvalid, CORVString(5u), 1, "");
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
    m_row = Schedule_t{};
    if (id > 0) {
        std::optional<Schedule_t> stored = kSchedule.One(Db(), id);
        if (!stored) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
        m_row = std::move(*stored);
        RequireOwner(m_row.ownerId);
    } else {
        // A new schedule's dates are zero, which print empty, not as the text of a missing date.
        m_row.dateCreated = m_row.dateEdited = m_row.lastRunTime = m_row.nextRunTime =
            TIMESTAMP_STRUCT{};
        m_row.isEnabled = true;
        m_row.ownerId = SessionAgentID();
        m_row.runSun = m_row.runMon = m_row.runTue = m_row.runWed = true;
        m_row.runThur = m_row.runFri = m_row.runSat = true;
        m_row.runAtMin = 15;
        m_row.sendAlertToOwner = true;
        m_row.sumPeriod = 1;
        m_row.maxResults = 250;
    }
    WriteForm();
}

void CScheduleReport::WriteForm() {
    CXMLDocument& doc = PageDoc();
    const Schedule_t& r = m_row;
    int hour = r.runAtHour;
    const char* ampm = hour >= 12 ? "PM" : "AM";
    if (hour == 0)
        hour = 12;
    else if (hour > 12)
        hour -= 12;

    CXMLChild(doc, "Report")
        .Attr("ID", r.id)
        .Attr("Description", r.description)
        .Attr("LastRan", ScheduleDateText(r.lastRunTime))
        .Attr("LastResult", "")
        .Attr("NextRun", ScheduleDateText(r.nextRunTime))
        .Attr("DateCreated", ScheduleDateText(r.dateCreated))
        .Attr("DateEdited", ScheduleDateText(r.dateEdited))
        .Attr("CreatedByID", r.createdBy)
        .Attr("EditedByID", r.editedBy)
        .Attr("IsEnabled", r.isEnabled)
        .Attr("OwnerID", r.ownerId)
        .Attr("ReportID", r.reportId)
        .Attr("RunFreq", r.runFreq)
        .Attr("RunOn", r.runOn)
        .Attr("RunSun", r.runSun)
        .Attr("RunMon", r.runMon)
        .Attr("RunTue", r.runTue)
        .Attr("RunWed", r.runWed)
        .Attr("RunThur", r.runThur)
        .Attr("RunFri", r.runFri)
        .Attr("RunSat", r.runSat)
        .Attr("RunAtHour", hour)
        .Attr("RunAtMin", r.runAtMin)
        .Attr("RunAtAmPm", ampm)
        .Attr("SumPeriod", r.sumPeriod)
        .Attr("MaxResults", r.maxResults)
        .Attr("SendAlertToOwner", r.sendAlertToOwner)
        .Attr("SendResultToEmail", r.sendResultToEmail)
        .Attr("ResultEmailTo", r.resultEmailTo)
        .Attr("IncludeResultFile", r.includeResultFile)
        .Attr("SaveResultToFile", r.saveResultToFile)
        .Attr("TargetID", r.targetId)
        .Attr("Flag1", r.flag1)
        .Attr("Flag2", r.flag2)
        .Attr("TicketStateID", r.ticketStateId)
        .Attr("IsAdminView", m_adminView);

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
    ListViewable(PageDoc(), *this, *m_request->m_cache, SessionIsAdmin(), "Agents", "Agent",
                 ViewableList::kAgents);
}

void CScheduleReport::ListTicketBoxes() {
    ListViewable(PageDoc(), *this, *m_request->m_cache, SessionIsAdmin(), "TicketBoxes",
                 "TicketBox", ViewableList::kTicketBoxes);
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

namespace {

const std::pair<const char*, int> kViewedTargets[] = {{"TbTargetID", kObjectTicketBox},
                                                      {"AgentsTargetID", kObjectAgent},
                                                      {"TcTargetID", kObjectTicketCategory}};

}  // namespace

void CScheduleReport::ReadTargetFields() {
    const std::optional<ReportKind> kind = kReportKind.One(Db(), m_row.reportId);
    if (!kind) return;
    const int type = kind->type;
    const int object = kind->object;
    // A chosen ticket box, agent or category must be one the agent may view, as the report
    // pages require when they run; "all" (-1) is narrowed to what he may view when it runs.
    auto target = [&](const char* field, int32_t& into) {
        int v = 0;
        if (!m_request->GetXMLFormInt(field, v, true)) return;
        for (const auto& [name, objectType] : kViewedTargets)
            if (std::strcmp(field, name) == 0 && v != -1) RequireAccess(objectType, v, kAccessView);
        into = v;
    };
    auto flag = [&](const char* field, bool& into) {
        int v = 0;
        if (m_request->GetXMLFormInt(field, v, true) && v == 1) into = true;
    };
    static const char* const kFields[] = {nullptr,      "TbTargetID", "AgentsTargetID",
                                          "TcTargetID", "RrTargetID", "MsTargetID"};
    switch (type) {
        case 1:
            if (object >= 1 && object <= 5) target(kFields[object], m_row.targetId);
            break;
        case 2:
        case 6:
        case 7:
            if (object >= 1 && object <= 3) target(kFields[object], m_row.targetId);
            flag("Flag1", m_row.flag1);
            break;
        case 3:
            if (object >= 1 && object <= 3) target(kFields[object], m_row.targetId);
            break;
        case 4:
            target("TsTargetID", m_row.ticketStateId);
            flag("Flag1", m_row.flag1);
            if (object == 3 || object == 6) flag("Flag2", m_row.flag2);
            break;
        case 5:
            if (object == 7) target("SrTargetID", m_row.targetId);
            flag("Flag1", m_row.flag1);
            flag("Flag2", m_row.flag2);
            break;
        case 8:
            target("TbTargetID", m_row.targetId);
            break;
        case 10:
            target("TbTargetID", m_row.targetId);
            flag("Flag1", m_row.flag1);
            break;
        default:
            break;
    }
}

void CScheduleReport::ReadForm() {
    const CISAPIData& rq = *m_request;
    kDescriptionField.ReadInto(rq, m_row);
    if (m_row.description.empty())
        ORV_THROW(1541, "Please specify a description for the report", 0, "Description");
    // Only an administrator may file a schedule under another agent; a form without the field
    // keeps the owner the caller set (the stored one, or the agent for a new schedule).
    const int32_t owner = m_row.ownerId;
    kHeadFields.ReadInto(rq, m_row);
    if (!SessionIsAdmin()) m_row.ownerId = owner;
    ReadTargetFields();
    if (m_row.runFreq != 0)
        kRunOnField.ReadInto(rq, m_row);
    else
        kWeekdayFields.ReadInto(rq, m_row);
    const Clock clock = kClockFields.Read(rq);
    kTailFields.ReadInto(rq, m_row);
    if (clock.ampm == "AM")
        m_row.runAtHour = clock.hour == 12 ? 0 : clock.hour;
    else
        m_row.runAtHour = clock.hour == 12 ? 12 : clock.hour + 12;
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
    const Schedule_t& r = m_row;
    int k = -1;
    if (r.runFreq == 0 || r.runFreq == 1) {
        if (r.runFreq == 0) {
            const bool days[7] = {r.runSun,  r.runMon, r.runTue, r.runWed,
                                  r.runThur, r.runFri, r.runSat};
            if (days[w] && r.runAtHour > now.hour) {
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
            const int on = r.runOn;
            if (on > w)
                k = on - w;
            else if (on < w)
                k = on - w + 7;
            else
                k = r.runAtHour > now.hour ? 0 : 7;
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
    } else if (r.runFreq == 2) {
        if (r.runOn == 0) {
            m_nextYear = now.month == 12 ? now.year + 1 : now.year;
            m_nextMonth = now.month == 12 ? 1 : now.month + 1;
            m_nextDay = 1;
        } else {
            m_nextYear = now.year;
            m_nextMonth = now.month;
            m_nextDay = GetDaysInMonth(now.month);
        }
    } else {
        if (r.runOn == 0) {
            m_nextYear = now.year + 1;
            m_nextMonth = 1;
            m_nextDay = 1;
        } else {
            m_nextYear = now.year;
            m_nextMonth = 12;
            m_nextDay = 31;
        }
    }
    TIMESTAMP_STRUCT next{};
    next.year = static_cast<SQLSMALLINT>(m_nextYear);
    next.month = static_cast<SQLUSMALLINT>(m_nextMonth);
    next.day = static_cast<SQLUSMALLINT>(m_nextDay);
    next.hour = static_cast<SQLUSMALLINT>(r.runAtHour);
    next.minute = static_cast<SQLUSMALLINT>(r.runAtMin);
    m_row.nextRunTime = next;
}

void CScheduleReport::CheckDescription(int scheduleId) {
    if (kOtherDescribed.One(Db(), scheduleId, m_row.description))
        ORV_THROW(1540,
                  "A Scheduled Report with that description already exists, please enter a "
                  "unique Description!",
                  0, "");
}

void CScheduleReport::InsertSchedule() {
    m_row = Schedule_t{};
    m_row.ownerId = SessionAgentID();
    ReadForm();
    CheckDescription(0);
    m_row.createdBy = m_row.editedBy = SessionAgentID();
    std::apply(
        [&](const auto&... setting) { kInsertSchedule.Run(Db(), setting..., m_row.createdBy); },
        m_row.Settings());
}

void CScheduleReport::UpdateSchedule(int scheduleId) {
    // The stored owner decides who may change the schedule.
    const std::optional<int32_t> owner = kOwnerOf.One(Db(), scheduleId);
    if (!owner) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
    RequireOwner(*owner);

    m_row = Schedule_t{};
    m_row.id = scheduleId;
    m_row.ownerId = *owner;
    ReadForm();
    CheckDescription(scheduleId);
    TIMESTAMP_STRUCT edited{};
    GetTimeStamp(&edited);
    m_row.dateEdited = edited;
    m_row.editedBy = SessionAgentID();
    std::apply(
        [&](const auto&... setting) { kUpdateSchedule.Run(Db(), setting..., edited, scheduleId); },
        m_row.Settings());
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
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "ScheduledReports");
        for (const ScheduleListRow& row : kAllSchedules.All(Db())) WriteListRow(doc, row, true);
    }
    ListAgentNames(0, 0);
}
