// The schedule pages: the form of one schedule (new or existing) with insert and update, the
// lists of own and of all schedules, and delete with the stored results and their files.
#include "pages/reports/ScheduleReport.h"

#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/DateText.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ScheduleReport.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// Text and id are written as attributes of an element that is not entered, so consecutive calls
// produce siblings under whatever element is open.
void AddEntry(CXMLDocument& doc, const char* element, const std::string& text, int id) {
    doc.AddElement(element, nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", text);
    doc.SetAttribute(doc.GetChild(), "ID", id);
}

using Schedule = CScheduleReport::Schedule_t;

// One schedule of a list.
void WriteListRow(CXMLDocument& doc, const ScheduleListRow& r, bool withOwner) {
    CXMLChild row(doc, "Report");
    // Attr returns the row itself, which lets the calls below be chained on the same element.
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
    // Left out of an agent's own list, where each row has the same owner: the session's agent.
    if (withOwner) row.Attr("OwnerID", r.ownerId);
}

// The pick lists of the form, in their order: the ticket boxes and agents the agent may view,
// or a choice list; "-- ALL --" first for administrators.
struct PickList {
    // The element that encloses the list; entry below names the element of each choice inside it.
    const char* list;
    const char* entry;
    // When set, the choices come from the access-filtered cache lists and the choices member below
    // is ignored. When empty, that member selects the list to read.
    std::optional<ViewableList> viewable;
    ReportChoices choices = ReportChoices::kTicketCategories;
};
// The lists are written in the order of these rows. The first two leave choices at its default,
// which is why ListPickLists tests viewable before it looks at choices.
const PickList kPickLists[] = {
    {"Agents", "Agent", ViewableList::kAgents},
    {"TicketBoxes", "TicketBox", ViewableList::kTicketBoxes},
    {"RoutingRules", "RoutingRule", std::nullopt, ReportChoices::kRoutingRules},
    {"ResponseCategories", "Category", std::nullopt, ReportChoices::kStdResponseCategories},
    {"MessageSources", "MessageSource", std::nullopt, ReportChoices::kMessageSources},
    {"TicketCategories", "TicketCategory", std::nullopt, ReportChoices::kTicketCategories},
};

}  // namespace

// Change access is demanded before anything is read or dispatched. The Schedule page either runs
// insert or update or shows the form; the two list pages run a delete, if one was asked for, and
// then show the list. Ownership of a single schedule is checked later, by the methods themselves.
int CScheduleReport::Run(PageEntry_t& entry) {
    RequireAccess(kObjectScheduledReports, 0, kAccessChange);

    // The first of the chosen schedules counts.
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    const int id = target.id;
    const std::string& action = target.action;

    // The actions of the schedule's form and of the lists, on the chosen schedule.
    static const CActionMap<CScheduleReport, int> kFormActions{
        {"insert", &CScheduleReport::InsertSchedule},
        {"update", &CScheduleReport::UpdateSchedule},
    };
    // Separate from the form's actions, so a delete is not accepted on the form page, nor an
    // insert or update on the lists.
    static const CActionMap<CScheduleReport, int> kListActions{
        {"delete", &CScheduleReport::DeleteSchedule},
    };
    const variants::ScheduleReport page = entry.variant.As<variants::ScheduleReport>();
    if (page == variants::ScheduleReport::Schedule) {
        // Dispatch says whether the action was one of the map's. Without a match the request is
        // taken as a wish to see the form; after a save no form is written.
        if (!kFormActions.Dispatch(*this, action, id)) {
            entry.title = id == 0 ? "New Scheduled Report" : "Edit Scheduled Report";
            // The request's flag alone is not enough: the session must be an administrator's as
            // well. The result is only passed on to the form as IsAdminView.
            if (kAdminViewField.Read(*m_request).isAdmin == 1 && SessionIsAdmin())
                m_adminView = true;
            ShowForm();
        }
        return 0;
    }
    const bool all = page == variants::ScheduleReport::All;
    // The result is ignored because the list follows in either case. The delete has to come first,
    // so that the list no longer holds the deleted schedule.
    kListActions.Dispatch(*this, action, id);
    // The two lists sit side by side in the menu: each is named for what it holds.
    entry.title = all ? "All Scheduled Reports" : "My Scheduled Reports";
    if (all)
        ListAllSchedules();
    else
        ListOwnSchedules();
    return 0;
}

// Passes for the owner and for administrators, and otherwise refuses the request. Callers must
// first get the owner from the stored schedule, not from the submitted form.
void CScheduleReport::RequireOwner(int ownerId) {
    if (ownerId != SessionAgentID() && !SessionIsAdmin())
        ThrowAccessDenied(kObjectScheduledReports, 0, kAccessChange);
}

// Form --------------------------------------------------------------------------------------------

void CScheduleReport::ShowForm() {
    const int id = kShownField.Read(*m_request).id;
    m_row = Schedule_t{};
    // Zero and negative ids both mean a new schedule. A positive id without a row is an error, not
    // a blank form.
    if (id > 0) {
        std::optional<Schedule_t> stored = kSchedule.One(Db(), id);
        if (!stored) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
        m_row = std::move(*stored);
        // The owner is only known once the row is loaded, so the check sits here, ahead of
        // WriteForm, and a refused schedule puts none of its values on the page.
        RequireOwner(m_row.ownerId);
    } else {
        // A new schedule's dates are zero, which print empty, not as the text of a missing date.
        m_row.dateCreated = m_row.dateEdited = m_row.lastRunTime = m_row.nextRunTime =
            TIMESTAMP_STRUCT{};
        // Proposals for the form only. InsertSchedule begins with a fresh Schedule_t and takes its
        // settings from what was submitted, so changing a default here does not change how a
        // submitted form is saved.
        m_row.isEnabled = true;
        m_row.ownerId = SessionAgentID();
        // With frequency 0 these seven flags decide the days, so a new schedule starts as one that
        // runs daily.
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
    // Has to be decided from the 24-hour value, before the hour is folded: 15 becomes 3, which
    // would read as AM. The form gets 12 AM for 0, 12 PM for 12 and 3 PM for 15; ReadForm turns
    // them back.
    const char* ampm = hour >= 12 ? "PM" : "AM";
    if (hour == 0)
        hour = 12;
    else if (hour > 12)
        hour -= 12;

    // The temporary lives until the end of this statement, so all attributes land on the one
    // Report element. LastResult is left empty on the form, whereas WriteListRow gives the name of
    // the result.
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
        // The scope keeps StandardReports open until the closing brace. Without the block, the
        // agent names and pick lists below would end up inside it.
        CXMLScope reports(doc, "StandardReports");
        for (const StandardReport& report : kSchedulable.All(Db()))
            CXMLChild(doc, "Report")
                .Attr("ID", report.id)
                .Attr("Description", report.description)
                .Attr("ReportTypeID", report.type)
                .Attr("ReportObjectID", report.object);
    }
    ListAgentNames(0, 0);
    ListPickLists();
}

// Pick lists --------------------------------------------------------------------------------------

void CScheduleReport::ListPickLists() {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "TicketStates");
        // Ticket states offer "-- ALL --" to everyone, while the lists in the loop below offer it
        // to administrators only.
        AddEntry(doc, "TicketState", "-- ALL --", -1);
        CRefTable<TicketStatesRow>::RowMap states;
        m_request->m_cache->m_TicketStates.CopyTo(states);
        for (const auto& [id, row] : states) AddEntry(doc, "TicketState", row.Description, id);
    }
    // The enclosing element is closed at the end of each pass, so the lists come out side by side.
    for (const PickList& pick : kPickLists) {
        CXMLScope list(doc, pick.list);
        // Applies to routing rules, response categories and message sources too, although the
        // report forms offer "-- ALL --" for those to every agent.
        if (SessionIsAdmin()) AddEntry(doc, pick.entry, "-- ALL --", -1);
        // Response categories start with the two that have no row.
        if (!pick.viewable && pick.choices == ReportChoices::kStdResponseCategories) {
            AddEntry(doc, pick.entry, "Uncategorized", 0);
            AddEntry(doc, pick.entry, "Drafts", 1);
        }
        // Both sources deliver the same ReportChoice vector, so the loop below need not know
        // whether access filtering took place.
        const std::vector<ReportChoice> choices =
            pick.viewable ? ReadViewableChoices(*this, *m_request->m_cache, *pick.viewable)
                          : ReadReportChoices(Db(), pick.choices);
        for (const ReportChoice& choice : choices)
            AddEntry(doc, pick.entry, choice.text, choice.id);
    }
}

// Saving ------------------------------------------------------------------------------------------

namespace {

// Target fields whose value is the id of an object with access rights, with the object type to
// check it against. A new field of that sort needs a row here, since ReadTargetFields finds the
// check by the field's name.
const std::pair<const char*, int> kViewedTargets[] = {{"TbTargetID", kObjectTicketBox},
                                                      {"AgentsTargetID", kObjectAgent},
                                                      {"TcTargetID", kObjectTicketCategory}};
// The target field of each object kind of a report (1 ticket box ... 5 message source).
const char* const kObjectFields[] = {nullptr,      "TbTargetID", "AgentsTargetID",
                                     "TcTargetID", "RrTargetID", "MsTargetID"};

// What the form reads of each report type: its target, from the field of the report's object
// kind (objects 1 to lastObject) or from a field of its own (for fieldObject alone, 0 any), into
// the ticket state where intoState; Flag1; Flag2 for the objects named (-1 any, 0 none).
struct TargetFields {
    int type;
    // With 0 the field is never derived from the object kind, because no object is both at least 1
    // and at most 0; the field member below is used instead.
    int lastObject;
    const char* field;
    int fieldObject;
    // The value goes to ticketStateId when set and to targetId otherwise.
    bool intoState;
    bool flag1;
    int flag2Object, flag2OtherObject;
};
// Type 4, for example, reads TsTargetID into the ticket state for any object, reads Flag1, and
// reads Flag2 only for objects 3 and 6. Type 5 reads SrTargetID only for object 7, but Flag2 for
// any object. A type without a row reads no target and no flags.
const TargetFields kTargetFields[] = {
    {1, 5, nullptr, 0, false, false, 0, 0},       {2, 3, nullptr, 0, false, true, 0, 0},
    {3, 3, nullptr, 0, false, false, 0, 0},       {4, 0, "TsTargetID", 0, true, true, 3, 6},
    {5, 0, "SrTargetID", 7, false, true, -1, -1}, {6, 3, nullptr, 0, false, true, 0, 0},
    {7, 3, nullptr, 0, false, true, 0, 0},        {8, 0, "TbTargetID", 0, false, false, 0, 0},
    {10, 0, "TbTargetID", 0, false, true, 0, 0},
};

}  // namespace

// Finds the report's type and object from m_row.reportId, then lets the matching row of
// kTargetFields say which form fields count. ReadForm must therefore have read the head fields
// before the call.
void CScheduleReport::ReadTargetFields() {
    const std::optional<ReportKind> kind = kReportKind.One(Db(), m_row.reportId);
    // For an unknown report the target and the flags keep the values the caller started with.
    if (!kind) return;
    const int object = kind->object;
    // A chosen ticket box, agent or category must be one the agent may view, as the report
    // pages require when they run; "all" (-1) is narrowed to what he may view when it runs.
    auto target = [&](const char* field, int32_t& into) {
        int v = 0;
        // A field that yields no number leaves the stored target as it was.
        if (!m_request->GetXMLFormInt(field, v, true)) return;
        for (const auto& [name, objectType] : kViewedTargets)
            if (std::strcmp(field, name) == 0 && v != -1) RequireAccess(objectType, v, kAccessView);
        // Reached only when the access check has passed, so a refused id never gets into the row.
        into = v;
    };
    auto flag = [&](const char* field, bool& into) {
        int v = 0;
        // A flag can be switched on here but not off. An unticked box therefore counts only
        // because insert and update both start from a fresh Schedule_t.
        if (m_request->GetXMLFormInt(field, v, true) && v == 1) into = true;
    };
    for (const TargetFields& fields : kTargetFields) {
        if (fields.type != kind->type) continue;
        int32_t& into = fields.intoState ? m_row.ticketStateId : m_row.targetId;
        // The bounds also guard the index: kObjectFields has slots 0 to 5, and no lastObject is
        // above 5. A type 2 report on object 3 reads TcTargetID; on object 4 it fails this test,
        // has no field of its own, and reads no target.
        if (object >= 1 && object <= fields.lastObject)
            target(kObjectFields[object], into);
        else if (fields.field && (fields.fieldObject == 0 || fields.fieldObject == object))
            target(fields.field, into);
        if (fields.flag1) flag("Flag1", m_row.flag1);
        // -1 accepts any object. The test for object 0 is needed because 0 stands for "none" in
        // the table; without it, a report with object 0 would match every row that has no Flag2.
        if (fields.flag2Object == -1 ||
            (object != 0 && (fields.flag2Object == object || fields.flag2OtherObject == object)))
            flag("Flag2", m_row.flag2);
    }
}

// Fills m_row from the submitted form and works out the next run. The caller must have reset m_row
// and set ownerId, and must call CheckDescription afterwards, since only an empty description is
// refused here.
void CScheduleReport::ReadForm() {
    const CISAPIData& rq = *m_request;
    kDescriptionField.ReadInto(rq, m_row);
    if (m_row.description.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the report", 0,
                  "Description");
    // Only an administrator may file a schedule under another agent; a form without the field
    // keeps the owner the caller set (the stored one, or the agent for a new schedule).
    const int32_t owner = m_row.ownerId;
    kHeadFields.ReadInto(rq, m_row);
    if (!SessionIsAdmin()) m_row.ownerId = owner;
    ReadTargetFields();
    // Frequency 0 runs on a set of weekdays, the others on the single number runOn. Only the
    // fields that apply are read; the rest keep the values of the fresh row.
    if (m_row.runFreq != 0)
        kRunOnField.ReadInto(rq, m_row);
    else
        kWeekdayFields.ReadInto(rq, m_row);
    const Clock clock = kClockFields.Read(rq);
    kTailFields.ReadInto(rq, m_row);
    // Back from the 12-hour clock: 12 AM is 0, 3 AM is 3, 12 PM is 12 and 3 PM is 15. Any text
    // other than "AM" counts as PM.
    if (clock.ampm == "AM")
        m_row.runAtHour = clock.hour == 12 ? 0 : clock.hour;
    else
        m_row.runAtHour = clock.hour == 12 ? 12 : clock.hour + 12;
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    // Has to be the last step, as it uses the frequency, the days, the hour and the minute from
    // m_row.
    ComputeNextRun(now);
}

// Returns 0 for Sunday to 6 for Saturday, the numbering ComputeNextRun uses for its days array and
// for runOn. For day 1 of month 3 in 2000 the terms are 1 + 6 + 2 + 2000 + 500 - 20 + 5 + 1 =
// 2495, and 2495 % 7 is 3, a Wednesday.
int CScheduleReport::GetDayOfWeek(int month, int day, int year) {
    // January and February count as months 13 and 14 of the year before, which puts a leap day at
    // the end of the counted year, where it does not shift the months after it.
    if (month == 1 || month == 2) {
        month += 12;
        year -= 1;
    }
    return (day + 2 * month + (3 * month + 3) / 5 + year + year / 4 - year / 100 + year / 400 + 1) %
           7;
}

int CScheduleReport::GetDaysInMonth(int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The test keeps the index within 0 to 11; a month outside 1 to 12 gives 30.
    return month >= 1 && month <= 12 ? kDays[month - 1] : 30;
}

// Sets m_nextYear, m_nextMonth, m_nextDay and m_row.nextRunTime from now and the settings in
// m_row. Frequency 0 looks for the next chosen weekday, 1 for the one weekday in runOn, 2 works by
// the month, and any other value by the year.
void CScheduleReport::ComputeNextRun(const TIMESTAMP_STRUCT& now) {
    const int w = GetDayOfWeek(now.month, now.day, now.year);
    const Schedule_t& r = m_row;
    int k = -1;
    if (r.runFreq == 0 || r.runFreq == 1) {
        if (r.runFreq == 0) {
            const bool days[7] = {r.runSun,  r.runMon, r.runTue, r.runWed,
                                  r.runThur, r.runFri, r.runSat};
            // Today counts only if the run hour is still ahead. Minutes are not compared, so a run
            // set for the current hour moves on to the next chosen day.
            if (days[w] && r.runAtHour > now.hour) {
                k = 0;
            } else {
                // Stays 7 when none of the next six days is chosen, so a schedule with today as
                // its only day comes round again in a week.
                k = 7;
                // The remainder carries the search from Saturday on to Sunday. On a Friday (w = 5)
                // with only Monday chosen, i = 3 gives (5 + 3) % 7 = 1, so the run is three days
                // ahead.
                for (int i = 1; i <= 6; ++i)
                    if (days[(w + i) % 7]) {
                        k = i;
                        break;
                    }
            }
        } else {
            // Uses the same numbering as w, with 0 for Sunday. On a Thursday (w = 4) with runOn 1,
            // 1 - 4 + 7 = 4 days lead to Monday. If today is the day, the hour decides between
            // today and a week from now.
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
        // May run past the end of the month, which is intended: day 30 plus 3 in a month of 31
        // days is day 33, and timegm below turns that into day 2 of the next month.
        t.tm_mday = now.day + k;
        t.tm_hour = 12;
        // Called for its effect on t, whose fields it brings into range, carrying into month and
        // year; the time it returns is not needed. The date must be read from t only after this
        // call.
        timegm(&t);
        m_nextYear = t.tm_year + 1900;
        m_nextMonth = t.tm_mon + 1;
        m_nextDay = t.tm_mday;
    } else if (r.runFreq == 2) {
        if (r.runOn == 0) {
            // In December the first of the next month falls in January of the following year, so
            // year and month have to move together.
            m_nextYear = now.month == 12 ? now.year + 1 : now.year;
            m_nextMonth = now.month == 12 ? 1 : now.month + 1;
            m_nextDay = 1;
        } else {
            m_nextYear = now.year;
            m_nextMonth = now.month;
            m_nextDay = GetDaysInMonth(now.month);
        }
    } else {
        // With runOn 0 the run falls on the first day of the next year, whatever today's date is.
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
    // Starts zeroed, so seconds and fraction are 0 and the run falls on the full minute.
    TIMESTAMP_STRUCT next{};
    next.year = static_cast<SQLSMALLINT>(m_nextYear);
    next.month = static_cast<SQLUSMALLINT>(m_nextMonth);
    next.day = static_cast<SQLUSMALLINT>(m_nextDay);
    next.hour = static_cast<SQLUSMALLINT>(r.runAtHour);
    next.minute = static_cast<SQLUSMALLINT>(r.runAtMin);
    m_row.nextRunTime = next;
}

// Insert passes 0 and update passes the schedule's own id, so that a schedule saved with its
// description unchanged can be told from another one of the same description. It needs
// m_row.description, so ReadForm must have run.
void CScheduleReport::CheckDescription(int scheduleId) {
    if (kOtherDescribed.One(Db(), scheduleId, m_row.description))
        ORV_THROW(kErrConflict,
                  "A Scheduled Report with that description already exists, please enter a "
                  "unique Description!",
                  0, "");
}

// The chosen id is only there because the action map wants one signature for all actions.
void CScheduleReport::InsertSchedule(int /*chosenId*/) {
    m_row = Schedule_t{};
    // Must be set before ReadForm, which hands this value back when the session is not an
    // administrator's.
    m_row.ownerId = SessionAgentID();
    ReadForm();
    CheckDescription(0);
    m_row.createdBy = m_row.editedBy = SessionAgentID();
    // std::apply spreads the tuple from Settings() into separate arguments. The order of that
    // tuple must match the parameters of the statement, with the creator following after them.
    std::apply(
        [&](const auto&... setting) { kInsertSchedule.Execute(Db(), setting..., m_row.createdBy); },
        m_row.Settings());
}

void CScheduleReport::UpdateSchedule(int scheduleId) {
    if (scheduleId == 0) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    // The stored owner decides who may change the schedule.
    const std::optional<int32_t> owner = kOwnerOf.One(Db(), scheduleId);
    // An update of a missing schedule is an error, since the submitted changes would be lost; a
    // delete of one simply returns.
    if (!owner) ORV_THROW(kErrInvalid, "Invalid Report ID!", 1, "");
    RequireOwner(*owner);

    // Begins with a fresh row and not the stored one, because ReadTargetFields only switches flags
    // on: a stored flag would survive being unticked. Id and owner are carried over by hand.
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
        [&](const auto&... setting) {
            // The time of the edit and the id follow the settings, so a new setting belongs in the
            // tuple and in the statement at the same place, ahead of these two.
            kUpdateSchedule.Execute(Db(), setting..., edited, scheduleId);
        },
        m_row.Settings());
}

// Checks the owner first, then removes from the inside out: each result with its file, the result
// rows as a whole, and finally the schedule.
void CScheduleReport::DeleteSchedule(int scheduleId) {
    if (scheduleId == 0) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    const std::optional<int32_t> owner = kOwnerOf.One(Db(), scheduleId);
    if (!owner) return;  // already gone
    RequireOwner(*owner);
    const std::string folder = ReportFolder();

    // Has to run while the result rows still exist, since their ids are what leads to the files.
    for (int32_t id : kResultsOf.All(Db(), scheduleId)) DeleteResultRowsAndFile(Db(), folder, id);
    kDeleteResultsOf.Execute(Db(), scheduleId);
    // Comes last, so if an earlier step throws, the schedule is still listed and the delete can be
    // repeated.
    kDeleteSchedule.Execute(Db(), scheduleId);
}

// Lists -------------------------------------------------------------------------------------------

void CScheduleReport::ListOwnSchedules() {
    CXMLDocument& doc = PageDoc();
    {
        // The list element closes with the block, so the agent names become its sibling and not
        // one more entry in it.
        CXMLScope list(doc, "ScheduledReports");
        for (const ScheduleListRow& row : kOwnSchedules.All(Db(), SessionAgentID()))
            WriteListRow(doc, row, false);
    }
    ListAgentNames(0, 0);
}

void CScheduleReport::ListAllSchedules() {
    CXMLDocument& doc = PageDoc();
    {
        // Same shape as the own list, but not limited to one owner, so each row is written with
        // its OwnerID.
        CXMLScope list(doc, "ScheduledReports");
        for (const ScheduleListRow& row : kAllSchedules.All(Db())) WriteListRow(doc, row, true);
    }
    ListAgentNames(0, 0);
}
