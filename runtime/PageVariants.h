// The pages of each class that serves several page keys. Every row of the page table names the
// one it is (PageRow::variant, runtime/PageTable.cpp) and the class reads it from the row it
// runs with (PageEntry_t::variant), never from the URL. They live beside the table, below every
// area, so that the table and the classes share them while runtime includes nothing of pages/.
#pragma once

namespace variants {

// A list page and its edit page: CListEditPage's, and those of the classes that keep such a pair
// without it (signatures, ticket boxes, their headers and footers). A CListEditPage with more
// pages numbers them on from kListEditMore and answers them in RunOtherPage.
enum class ListEdit : unsigned char { List, Edit };
inline constexpr unsigned char kListEditMore = 2;

// CAgents beside its list and edit page: the domain's users, the preference page an
// administrator opens on an agent, and the frames and two tabs of an agent's own preferences.
enum class Agents : unsigned char {
    DomainUsers = kListEditMore,
    Preferences,
    PreferenceFrames,
    GeneralPreferences,
    SignaturePreferences,
};
// CMessageDestinations beside its list and edit page: a destination's delivery failures.
enum class MessageDestinations : unsigned char { Failures = kListEditMore };
// CRoutingRules beside its list and edit page: the default rule's options.
enum class RoutingRules : unsigned char { DefaultRule = kListEditMore };

// Nothing: the page of a key spelled in other letters' case than the row's, which the class has
// always answered with nothing of its own (PageRow::otherCase).
enum class ACLPage : unsigned char { Overview, OneObject };
enum class Columns : unsigned char { Nothing, Edit };
enum class DBMaintenance : unsigned char { Status, Options, EditArchive, Archives, Backups };
enum class IPRanges : unsigned char { Nothing, Ranges, ByAgent, ByGroup };
enum class LogConfig : unsigned char { Options, Logs, DbLogDays };
enum class Main : unsigned char { Nothing, Main, Tidewell };
// What the composer's window opens as.
enum class MsgComp : unsigned char { New, Reply, ReplyAll, Forward, SendAgain, SendDraft };
enum class NewTicket : unsigned char { NewTicket, SelectContact };
enum class ReportSysConfig : unsigned char { Nothing, Configuration, EffectiveRights };
// The agent's own schedules, everyone's, or one schedule's form.
enum class ScheduleReport : unsigned char { Own, All, Schedule };
enum class StdRespCategories : unsigned char { List, Responses, Edit };
enum class StdResponse : unsigned char { Show, Edit, List };
enum class TestLogin : unsigned char { Results, Start };
enum class TicketList : unsigned char { List, MarkRead };
// UpdateRead: without an action, the note's read marks are saved.
enum class TicketNotes : unsigned char { Notes, UpdateRead };
enum class ViewResults : unsigned char { Nothing, List, Details };
enum class XLRIntegration : unsigned char { Configure, Users };

}  // namespace variants
