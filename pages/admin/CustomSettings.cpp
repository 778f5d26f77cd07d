// The custom-settings page. Every switch is a server parameter read from the table itself (other
// processes change them too); a save writes the parameters and the week's office hours in one
// transaction, then reloads the cached parameters and tells the engine.
#include "pages/admin/CustomSettings.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/admin/CustomSettings.sql.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ServerParameters.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"

namespace {

// Selects the branch of the switch in SaveSettings that turns a posted field into the text to
// store. Showing the page does not use it: stored values go out as they are. A new rule needs its
// own branch there, since a row without one would be saved as an empty text.
enum class Rule {
    Text,        // required text as posted
    DbTimeout,   // required; below 60 becomes 60
    LockTime,    // required; 1-19 becomes 60
    CutoffFlag,  // optional; "1" when present and not "off"
    CutoffDate,  // required; month,day,year -> month/day/year, kept only with the flag
    Switch,      // optional text; "" when missing
    TextOr0,     // optional text; "0" when missing
    ThreeWay,    // required integer; 0, 1, anything else 2
};

// One row ties a server parameter to the form field that sets it. GenerateXML uses just the id,
// because the element's name comes from the parameter's own description; SaveSettings uses the
// field, the rule and, for Rule::Text, the label, which goes into the lookup of the length limit.
struct Setting {
    ServerParameterID id;
    const char* field;
    Rule rule;
    const char* label = nullptr;  // of a typed text
};

// In the order the page shows them.
const Setting kSettings[] = {
    {SP_DB_TIMEOUT, "txtDBTimeout", Rule::DbTimeout},
    {SP_USE_CUTOFF_READ_DATE, "chkCutoffDate", Rule::CutoffFlag},
    {SP_CUTOFF_READ_DATE, "dtCutOffObj", Rule::CutoffDate},
    {SP_ENABLE_MY_TICKETS, "chkEnableMyTickets", Rule::Switch},
    {SP_ENABLE_PUBLIC_TICKET_BOXES, "chkEnablePublicTicketBoxes", Rule::Switch},
    {SP_ENABLE_AGENT_VIEWS, "chkEnableAgentViews", Rule::Switch},
    {SP_ENABLE_SCHEDULED_REPORTS, "chkEnableScheduledReports", Rule::Switch},
    {SP_ENABLE_AGENT_ACTIVITY, "chkEnableAgentActivity", Rule::Switch},
    {SP_ENABLE_AGENT_AUTH, "chkEnableAgentAuth", Rule::Switch},
    {SP_ENABLE_TICKET_DELETE, "chkEnableTicketDelete", Rule::Switch},
    {SP_ENABLE_TICKET_CREATE, "chkEnableTicketCreate", Rule::Switch},
    {SP_ENABLE_TICKET_MOVE, "chkEnableTicketMove", Rule::Switch},
    {SP_ENABLE_TICKET_ESCALATE, "chkEnableTicketEscalate", Rule::Switch},
    {SP_ENABLE_TICKET_REASSIGN, "chkEnableTicketReassign", Rule::Switch},
    {SP_ENABLE_TICKET_RESTORE, "chkEnableTicketRestore", Rule::Switch},
    {SP_ENABLE_TICKET_OPEN, "chkEnableTicketOpen", Rule::Switch},
    {SP_ENABLE_TICKET_CLOSE, "chkEnableTicketClose", Rule::Switch},
    {SP_ENABLE_TICKET_MESSAGE_ADD, "chkEnableTicketMessageAdd", Rule::Switch},
    {SP_ENABLE_TICKET_MESSAGE_DELETE, "chkEnableTicketMessageDelete", Rule::Switch},
    {SP_MAX_TICKET_LOCK_TIME, "txtMaxTicketLockTime", Rule::LockTime},
    {SP_TICKET_LIST_DATE, "chkTicketListDate", Rule::TextOr0},
    {SP_ENABLE_TICKET_MESSAGE_REVOKE, "chkEnableTicketMessageRevoke", Rule::Switch},
    {SP_ENABLE_TICKET_MESSAGE_RELEASE, "chkEnableTicketMessageRelease", Rule::Switch},
    {SP_ENABLE_TICKET_MESSAGE_RETURN, "chkEnableTicketMessageReturn", Rule::Switch},
    // An XML element name cannot begin with a digit, so "3cxClientVersion" can never arrive in
    // an XML form; the page's own element name is taken in its place.
    {SP_PLUGIN_VERSION, "PlugIn3cxVersion", Rule::Text, "Telephony plug-in"},
    {SP_CLIENT_VERSION, "TidewellClientVersion", Rule::Text, "Desktop client"},
    {SP_TICKET_TRACKING, "chkTicketTracking", Rule::TextOr0},
    {SP_ENABLE_GET_OLDEST_SEARCH, "chkEnableGetOldestSearch", Rule::Switch},
    {SP_CLOSE_TICKET_AFTER_SEND, "CloseTicketAfterSend", Rule::ThreeWay},
    {SP_AUTO_ROUTE_TO_INBOX, "AutoRouteToInbox", Rule::ThreeWay},
};

// The order of the writes.
const ServerParameterID kSaveOrder[] = {
    SP_DB_TIMEOUT,
    SP_MAX_TICKET_LOCK_TIME,
    SP_USE_CUTOFF_READ_DATE,
    SP_CUTOFF_READ_DATE,
    SP_ENABLE_MY_TICKETS,
    SP_ENABLE_PUBLIC_TICKET_BOXES,
    SP_ENABLE_AGENT_VIEWS,
    SP_ENABLE_SCHEDULED_REPORTS,
    SP_ENABLE_AGENT_ACTIVITY,
    SP_ENABLE_AGENT_AUTH,
    SP_ENABLE_TICKET_DELETE,
    SP_ENABLE_TICKET_CREATE,
    SP_ENABLE_TICKET_MOVE,
    SP_ENABLE_TICKET_ESCALATE,
    SP_ENABLE_TICKET_REASSIGN,
    SP_ENABLE_TICKET_RESTORE,
    SP_ENABLE_TICKET_OPEN,
    SP_ENABLE_TICKET_CLOSE,
    SP_ENABLE_TICKET_MESSAGE_ADD,
    SP_ENABLE_TICKET_MESSAGE_DELETE,
    SP_TICKET_LIST_DATE,
    SP_ENABLE_TICKET_MESSAGE_REVOKE,
    SP_ENABLE_TICKET_MESSAGE_RELEASE,
    SP_ENABLE_TICKET_MESSAGE_RETURN,
    SP_PLUGIN_VERSION,
    SP_CLIENT_VERSION,
    SP_TICKET_TRACKING,
    SP_ENABLE_GET_OLDEST_SEARCH,
    SP_CLOSE_TICKET_AFTER_SEND,
    SP_AUTO_ROUTE_TO_INBOX,
};

// Index 0 is Sunday, while the table numbers the days from 1, so code that goes by table day uses
// day - 1 here.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Attribute names per day; the posted end-of-day AM/PM field spells "PM" in capitals.
const char* const kHourAttributes[] = {"HrStart", "MinStart", "AmPmStart",
                                       "HrEnd",   "MinEnd",   "AmPmEnd"};
// The position in this list is the position in DayHours::values, as it is in kHourAttributes; the
// two lists and the arguments of the SQL statements must keep the same order.
const char* const kHourFields[] = {"HrStart", "MinStart", "AmPmStart",
                                   "HrEnd",   "MinEnd",   "AmPMEnd"};

// The agent columns that ApplyAgentSetting may write. The two callers pass names from this list,
// so a third setting needs its column added here.
const CColumnList kAgentSettings{"CloseTicket", "RouteToInbox"};

}  // namespace

// The action runs before the page is built, so the answer to a save already shows the new values.
// An action that throws leaves without building the page here.
int CCustomSettings::Run(PageEntry_t&) {
    const std::string action = kActionField.Read(*m_request).action;
    // Built once, on the first request, and shared by later ones; it holds just names and member
    // pointers, with no request data.
    static const CActionMap<CCustomSettings> kActions{
        {"update", &CCustomSettings::SaveSettings},
        {"ctas", &CCustomSettings::ApplyCloseTicketAfterSend},
        {"rrtm", &CCustomSettings::ApplyRouteToInbox},
    };
    kActions.Dispatch(*this, action);
    GenerateXML();
    return 0;
}

// Writes the agent and group names first, then opens "customsettings" with one element per
// parameter and the office hours as attributes. The parameters are queried one by one from the
// database and not taken from the cached copy.
void CCustomSettings::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    ListAgentNames(0, 0);
    ListGroupNames();
    CXMLScope settings(doc, "customsettings");
    for (const Setting& s : kSettings) {
        const ServerParameterInfo_t* info = FindServerParameterInfo(s.id);
        // The default is put into value before the query, so it is what the page shows wherever
        // the query leaves value alone.
        std::string value = info && info->settingsDefault ? info->settingsDefault : "";
        QueryServerParameter(Db(), s.id, value);
        doc.AddElement(info ? info->name : "", value, false, true);
    }
    for (int day = 1; day <= 7; ++day) {
        // A day without a row is shown with the values of a default DayHours, so the 42 attributes
        // are present even before the hours were first saved.
        const DayHours hours = kDay.One(Db(), day).value_or(DayHours{});
        for (int i = 0; i < 6; ++i)
            settings.Attr((std::string(kDays[day - 1]) + kHourAttributes[i]).c_str(),
                          hours.values[i]);
    }
}

// Works in three stages: read and convert the whole form, write it in one transaction, then tell
// sessions, the parameter cache and the engine. The stages must not be mixed, because an exception
// in the first leaves the database untouched and one in the second skips the announcements.
void CCustomSettings::SaveSettings() {
    // Everything is read first, so a missing field stops the save before any write.
    std::vector<std::pair<int, std::string>> values;
    // Carries the flag from its row to the date's row. SP_USE_CUTOFF_READ_DATE must therefore
    // stand before SP_CUTOFF_READ_DATE in kSettings; the other way round, the date would be
    // cleared on each save.
    std::string cutoffFlag;
    for (const Setting& s : kSettings) {
        std::string text;
        int number = 0;
        switch (s.rule) {
            case Rule::Text:
                form::ReadField(*m_request, FormSource::Xml, s.field, kRequired,
                                ServerParameterLimit(s.label), &text);
                break;
            case Rule::DbTimeout:
                m_request->GetXMLFormString(s.field, text, false);
                // atoi gives 0 for text that is not a number, so that becomes 60 too. "45" is
                // raised to "60", while "90" is kept as posted.
                if (std::atoi(text.c_str()) < 60) text = "60";
                break;
            case Rule::LockTime:
                m_request->GetXMLFormString(s.field, text, false);
                number = std::atoi(text.c_str());
                // 0 is let through as a value of its own. "19" becomes "60" and "20" stays; a
                // negative number is also replaced.
                if (number != 0 && number < 20) text = "60";
                break;
            case Rule::CutoffFlag:
                // A missing box and the text "off" both store "0"; any other text, such as "on",
                // stores "1".
                text =
                    m_request->GetXMLFormString(s.field, text, true) && text != "off" ? "1" : "0";
                cutoffFlag = text;
                break;
            case Rule::CutoffDate:
                // The field is read as required even when the flag is off, so the form has to send
                // it in both cases. Without the flag the stored date is emptied, not left at its
                // former value.
                m_request->GetXMLFormString(s.field, text, false);
                if (cutoffFlag == "1")
                    std::replace(text.begin(), text.end(), ',', '/');
                else
                    text.clear();
                break;
            case Rule::Switch:
                m_request->GetXMLFormString(s.field, text, true);
                break;
            case Rule::TextOr0:
                // Here a missing box is stored as "0", where Rule::Switch stores an empty text.
                if (!m_request->GetXMLFormString(s.field, text, true)) text = "0";
                break;
            case Rule::ThreeWay:
                m_request->GetXMLFormInt(s.field, number, false);
                // 0 and 1 are kept; 2, 7 and -1 all end as 2.
                text = std::to_string(number == 0 || number == 1 ? number : 2);
                break;
        }
        values.emplace_back(s.id, text);
    }
    // Index 0 is Sunday. The 42 numbers are required like the fields above, so a form that lacks
    // one fails before the transaction begins.
    DayHours week[7];
    for (int day = 0; day < 7; ++day)
        for (int i = 0; i < 6; ++i)
            m_request->GetXMLFormInt((std::string(kDays[day]) + kHourFields[i]).c_str(),
                                     week[day].values[i], false);

    // From here to Commit the parameters and the hours belong together; an exception in between
    // leaves the function with Commit not called.
    CDbTransaction transaction(Db());
    for (ServerParameterID id : kSaveOrder) {
        // The result is used without a test for end(), so each id in kSaveOrder must have a row in
        // kSettings. A row missing from kSaveOrder would be read from the form but not written.
        auto it = std::find_if(values.begin(), values.end(),
                               [id](const auto& v) { return v.first == id; });
        UpdateServerParameter(Db(), id, it->second);
    }
    for (int day = 1; day <= 7; ++day) {
        // The table's day 1 is week[0], Sunday.
        const std::array<int32_t, 6>& v = week[day - 1].values;
        // Looks for the day's row first, so a repeated save changes that row and does not add a
        // second one for the day.
        if (const std::optional<DayHours> existing = kDay.One(Db(), day))
            kChangeDay.Execute(Db(), v[0], v[1], v[2], v[3], v[4], v[5], day, existing->id);
        else
            kAddDay.Execute(Db(), v[0], v[1], v[2], v[3], v[4], v[5], day);
    }
    transaction.Commit();

    // These three calls come after the commit, so that whoever reloads because of them finds the
    // new values and not the old ones.
    m_request->m_sessions->SetRefreshPendingAll();
    InvalidateServerParameters(true);
    m_request->m_engine.NotifyConfigChange(4);
}

// The suffix "1" leads to the form fields AgentOrGroup1 and then Agent1 or Group1.
void CCustomSettings::ApplyCloseTicketAfterSend() {
    ApplyAgentSetting("CloseTicketAfterSend", "1", "CloseTicket");
}

// Works like the close-ticket action, on the form's second set of fields: AgentOrGroup2 and then
// Agent2 or Group2.
void CCustomSettings::ApplyRouteToInbox() {
    ApplyAgentSetting("AutoRouteToInbox", "2", "RouteToInbox");
}

// Writes one value into one column for a single agent or for the agents of a group. The server
// parameter that holds the system default is not touched; that is the work of SaveSettings.
void CCustomSettings::ApplyAgentSetting(const char* valueField, const char* suffix,
                                        const char* column) {
    int posted = 0;
    m_request->GetXMLFormInt(valueField, posted, false);
    // The agents get the values the system default can hold: 0, 1, or 2 for anything else.
    const int32_t value = posted == 0 || posted == 1 ? posted : 2;
    const std::string kindField = std::string("AgentOrGroup") + suffix;
    std::string kind;
    m_request->GetXMLFormString(kindField.c_str(), kind, false);
    // The word is checked before use because it forms the name of the next field: "Group" with
    // suffix "2" reads Group2.
    if (kind != "Agent" && kind != "Group")
        ORV_THROW(kErrRequiredValue, "Please choose an agent or a group.", 0, kindField.c_str());
    // An id of 0 or below selects nobody: the list stays empty and no update runs, though the
    // sessions are still marked for refresh. A group without agents ends the same way.
    int id = 0;
    m_request->GetXMLFormInt((kind + suffix).c_str(), id, false);

    std::vector<int32_t> agents;
    if (id > 0 && kind == "Group")
        agents = kGroupAgents.All(Db(), id);
    else if (id > 0)
        agents.push_back(id);
    // A column name cannot be a bound SQL parameter, so it goes into the statement as a slot
    // together with the list of known columns. The value and the agent are passed separately, and
    // one slot set serves the whole loop.
    CSqlBuilder slots;
    slots.Column("column", kAgentSettings, column);
    for (const int32_t agent : agents) kSetAgentSetting.Execute(Db(), slots, value, agent);
    // The refresh is marked once, after the last update, so that sessions do not reload halfway
    // through a group.
    m_request->m_sessions->SetRefreshPendingAll();
}
