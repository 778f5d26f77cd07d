// The table of every page of the system: key, page class, output type, stylesheet, title, the
// two switches, what a GET of the page may change, and who may open it.
#include "pages/admin/About.h"
#include "pages/admin/CustomSettings.h"
#include "pages/admin/DBMaintenance.h"
#include "pages/admin/LogConfig.h"
#include "pages/admin/ReportSysConfig.h"
#include "pages/admin/SecuritySettings.h"
#include "pages/admin/Servers.h"
#include "pages/framework/ACLPage.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/CustomDictionary.h"
#include "pages/messages/Download.h"
#include "pages/messages/MessageList.h"
#include "pages/messages/MsgAttach.h"
#include "pages/messages/MsgComp.h"
#include "pages/messages/MsgCompAttach.h"
#include "pages/messages/NoteAttach.h"
#include "pages/messages/Signatures.h"
#include "pages/messages/SpellCheck.h"
#include "pages/messages/StdRespCategories.h"
#include "pages/messages/StdResponse.h"
#include "pages/messages/SystemEmailAddress.h"
#include "pages/messages/UpdateInbound.h"
#include "pages/messages/ViewMsg.h"
#include "pages/people/Agents.h"
#include "pages/people/Client.h"
#include "pages/people/ClientSoft.h"
#include "pages/people/ContactDetails.h"
#include "pages/people/ContactHistory.h"
#include "pages/people/ContactNotes.h"
#include "pages/people/ContactSearch.h"
#include "pages/people/Groups.h"
#include "pages/people/IPRanges.h"
#include "pages/people/MultipleContacts.h"
#include "pages/people/MyContacts.h"
#include "pages/people/PersonalDataTypes.h"
#include "pages/people/VoipCall.h"
#include "pages/people/VoipConfig.h"
#include "pages/people/VoipDialingCodes.h"
#include "pages/people/VoipExtensions.h"
#include "pages/people/VoipServers.h"
#include "pages/people/XLRIntegration.h"
#include "pages/reports/AgentAudit.h"
#include "pages/reports/ReportBusy.h"
#include "pages/reports/ReportCompare.h"
#include "pages/reports/ReportHistory.h"
#include "pages/reports/ReportInboundMsgs.h"
#include "pages/reports/ReportOpenTicketAge.h"
#include "pages/reports/ReportOutboundMsgs.h"
#include "pages/reports/ReportResolveTime.h"
#include "pages/reports/ReportRespTime.h"
#include "pages/reports/ReportStdResp.h"
#include "pages/reports/ReportStdUsage.h"
#include "pages/reports/ReportTicketBoxDetails.h"
#include "pages/reports/ReportTicketCountSum.h"
#include "pages/reports/ReportTicketDisp.h"
#include "pages/reports/ReportTicketDist.h"
#include "pages/reports/ReportTicketsOpen.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ScheduleReport.h"
#include "pages/reports/ViewResults.h"
#include "pages/routing/AgeAlerts.h"
#include "pages/routing/Alert.h"
#include "pages/routing/AlertConfig.h"
#include "pages/routing/AlertList.h"
#include "pages/routing/AutoMessages.h"
#include "pages/routing/AutoResponses.h"
#include "pages/routing/MessageDestinations.h"
#include "pages/routing/MessageSources.h"
#include "pages/routing/MyAlerts.h"
#include "pages/routing/ProcessingRules.h"
#include "pages/routing/QuarantinePage.h"
#include "pages/routing/RegExTest.h"
#include "pages/routing/RoutingRules.h"
#include "pages/routing/TestLogin.h"
#include "pages/routing/VirusConfig.h"
#include "pages/routing/WmAlerts.h"
#include "pages/tickets/ChangeTicket.h"
#include "pages/tickets/Columns.h"
#include "pages/tickets/CustomTicketBoxViews.h"
#include "pages/tickets/NewTicket.h"
#include "pages/tickets/PreferenceAgents.h"
#include "pages/tickets/PreferenceTicketboxes.h"
#include "pages/tickets/TicketActions.h"
#include "pages/tickets/TicketBox.h"
#include "pages/tickets/TicketBoxFooters.h"
#include "pages/tickets/TicketBoxHeaders.h"
#include "pages/tickets/TicketBoxOwners.h"
#include "pages/tickets/TicketBoxView.h"
#include "pages/tickets/TicketCategories.h"
#include "pages/tickets/TicketFields.h"
#include "pages/tickets/TicketHistory.h"
#include "pages/tickets/TicketList.h"
#include "pages/tickets/TicketNotes.h"
#include "pages/tickets/TicketProperties.h"
#include "pages/tickets/TicketSearch.h"
#include "pages/tickets/Trash.h"
#include "pages/tickets/UnlockTicket.h"
#include "runtime/FormDump.h"
#include "runtime/ISAPIData.h"
#include "runtime/Logout.h"
#include "runtime/Main.h"
#include "runtime/PageMap.h"
#include "runtime/SessionInfo.h"
#include "runtime/UploadProgressPage.h"

namespace {

// One line of kPages, filled by position, so the order of these fields is the order of the
// columns. The compiler notices a forgotten switch, because a GetChanges does not convert to bool,
// but it accepts two values of the same type in the wrong place: stylesheet and title, or allowXML
// and lastPage. Compare a new row with its neighbours column by column. A new field belongs at the
// end with a default, as access has, or else each row must be changed with it.
struct PageRow {
    // The page's name in the URL, without ".orv". CPageMap::Insert upper-cases it, so
    // "PreferenceTicketboxes" is stored as "PREFERENCETICKETBOXES" and answers to any case. Two
    // keys that differ in case alone are one key to the map, and the later row would replace the
    // earlier without a word. The same holds for keys that agree in their first 31 characters. A
    // '.' or '/' inside a key would be cut as in a URL, so neither may appear in one.
    const char* key;
    // Init does not read this column: the page object comes from factory. The name and the
    // template argument of MakePage stand side by side in a row, and the compiler does not compare
    // them, so change both together. The same class may stand in many rows, as CMessageList does
    // for "outbox", "drafts" and "approvals".
    const char* pageClass;  // documentation and tests; nullptr for stylesheet-only pages
    // The function that makes the page object for a request. MakePage<Class> is instantiated here
    // and calls the constructor of Class, so the header that defines the class must be included
    // above; a forward declaration would not do. The function returns null when memory runs out.
    // It is nullptr in the rows without a class, such as "colorselect" and "viewheaders", so code
    // that takes a factory from the registry has to allow for null before calling it.
    PageFactory factory;
    // A PageOutput value written as a plain number: 1 for a rendered page, 3 for a file download.
    // The value chooses the branch in Init and thereby how much of the row is used. With 1 each
    // column but pageClass counts; with another number stylesheet, title, allowXML and lastPage
    // are passed over. The field is an int, so the compiler does not hold it to the enumeration's
    // values.
    int type;
    // Becomes the path of the entry when type is 1. It is often the key with ".orv" added, but it
    // is not derived from the key and must be written out: "replytomessage", "replytoall" and
    // "forwardmessage" share "newmessage.orv", "contacthistory" shows "ticketlist.orv", and many
    // of the reports share "report.orv". Before renaming a stylesheet, search the column for each
    // row that uses it.
    const char* stylesheet;
    // The page title of a rendered page. It need not be unique: "ipaccess", "agent_ipaccess",
    // "group_ipaccess" and "ipranges" are all "IP Access Restrictions", so a title cannot serve to
    // find a row. It is read for type 1 alone; the empty title of "download" never reaches its
    // entry.
    const char* title;
    // Whether "OutputXML" may turn the rendered page into its raw XML. It has no say over a
    // request posted as XML: CPageMap::Lookup gives such a request kOutputXML without looking at
    // this switch. It belongs to the key and not to the class: "ticketread" allows it, while
    // "ticketlist" and "mytickets", served by the same CTicketList, do not.
    bool allowXML;
    // Whether a rendered answer becomes the last page of the browser session. Lists such as
    // "ticketlist" and "outbox" set it; "ticketread", which marks a ticket, and the composers do
    // not. Take care when copying a row: a page whose every GET changes something would, with true
    // here, become the page the session remembers.
    bool lastPage;
    // GetChanges has no default constructor and its other constructor is private, so a row that
    // stops before this column does not compile. The value has to come from Nothing, Always or On,
    // directly or through the constants below. It describes GET alone; the request guard asks
    // other methods for the token whatever stands here.
    GetChanges get;  // no default: each page says what its GET may change
    // The one column a row may leave out, and leaving it out opens the page to any logged-in
    // agent. The compiler cannot tell a forgotten Admin from an intended Agent, so check this
    // first in a new row. The rule goes with the key and not with the class: CAgents serves
    // "agents" and "editagent" for administrators only, but "agentpreferences" and
    // "preferencegeneral" for every agent. A second key for an administrators' class therefore
    // needs its own PageAccess::Admin.
    PageAccess access = PageAccess::Agent;
};

// For a page whose GET changes nothing whatever its parameters are. In this table it stands in the
// rows without a page class, such as "viewsource" and "modalframe", where no page object exists
// that could act on a parameter. A row that is given a class later needs this column looked at
// again, since the guard would go on letting its GETs through without a token.
constexpr GetChanges kReads = GetChanges::Nothing();
// For a page whose plain GET already does something, with no parameter to tell it apart:
// "ticketread", "viewalert", "updateinbound", "updateticketnote" and "logout". Each link to such a
// page has to carry the session's token, so changing a row from kOnAction to this also means
// changing the links that lead to it.
constexpr GetChanges kChanges = GetChanges::Always();
// The usual case: the page shows itself on a plain GET and changes something when the URL has an
// "Action". A page with a further switch must name both in one list, because On holds just the
// list it is given: "ticketlist" has "Action,ticketread", "sessioninfo" has "Action,ClearSession"
// and "uploadprogress" has "Action,docancel". With the second name alone, a GET with "Action"
// would no longer be asked for a token. GetChanges keeps the pointer and copies no text, so the
// list must be a string literal or live as long as the registry.
constexpr GetChanges kOnAction = GetChanges::On("Action");
// Opening a composer takes the ticket's edit lock and keeps unsaved rows for the message being
// written: the links and buttons that open one carry the token.
constexpr GetChanges kComposer = GetChanges::Always();

// Registration order matters: "download" only sets its type and factory and keeps the rest of the
// row before it.
const PageRow kPages[] = {
    {"main", "CMain", MakePage<CMain>, 1, "main.orv", "Main", false, false, kOnAction},
    {"ticketboxlist", "CTicketBoxView", MakePage<CTicketBoxView>, 1, "ticketboxlist.orv",
     "Ticket Boxes", true, false, kOnAction},
    {"ticketlist", "CTicketList", MakePage<CTicketList>, 1, "ticketlist.orv", "Ticket List", false,
     true, GetChanges::On("Action,ticketread")},
    {"mytickets", "CTicketList", MakePage<CTicketList>, 1, "mytickets.orv", "My Tickets", false,
     true, GetChanges::On("Action,ticketread")},
    {"ticketread", "CTicketList", MakePage<CTicketList>, 1, "ticketlist.orv", "Mark Ticket as Read",
     true, false, kChanges},
    {"customticketboxviews", "CCustomTicketBoxViews", MakePage<CCustomTicketBoxViews>, 1,
     "customticketboxviews.orv", "Custom Ticket Box Views", false, false, kOnAction},
    {"mycontacts", "CMyContacts", MakePage<CMyContacts>, 1, "mycontacts.orv", "My Contacts", false,
     false, kOnAction},
    {"sentitems", "CMessageList", MakePage<CMessageList>, 1, "sentitems.orv", "Sent Items", false,
     true, kOnAction},
    {"outbox", "CMessageList", MakePage<CMessageList>, 1, "outbox.orv", "Outbox", false, true,
     kOnAction},
    {"approvals", "CMessageList", MakePage<CMessageList>, 1, "approvals.orv", "Approvals", false,
     true, kOnAction},
    {"outboundapproval", "CMessageList", MakePage<CMessageList>, 1, "outboundapproval.orv",
     "Outbound Approval", false, true, kOnAction},
    {"drafts", "CMessageList", MakePage<CMessageList>, 1, "drafts.orv", "Drafts", false, true,
     kOnAction},
    {"outboundqueue", "CMessageList", MakePage<CMessageList>, 1, "outboundqueue.orv",
     "Outbound Queue", false, true, kOnAction},
    {"inboundqueue", "CMessageList", MakePage<CMessageList>, 1, "inboundqueue.orv", "Inbound Queue",
     false, true, kOnAction},
    {"alertlist", "CAlertList", MakePage<CAlertList>, 1, "alertlist.orv", "Alerts", false, true,
     kOnAction},
    {"viewmsg", "CViewMsg", MakePage<CViewMsg>, 1, "viewmsg.orv", "View Message", false, false,
     kOnAction},
    {"viewqmsg", "CViewMsg", MakePage<CViewMsg>, 1, "viewqmsg.orv", "View Queued Message", false,
     false, kOnAction},
    {"approvemsg", "CViewMsg", MakePage<CViewMsg>, 1, "approvemsg.orv", "Approve Message", false,
     false, kOnAction},
    {"viewalert", "CAlert", MakePage<CAlert>, 1, "viewalert.orv", "Alert", false, false, kChanges},
    {"printinboundmsg", "CViewMsg", MakePage<CViewMsg>, 1, "printinboundmsg.orv", "Print Message",
     false, false, kOnAction},
    {"newmessage", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "New Message", true, false,
     kComposer},
    {"replytomessage", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Reply To Message",
     true, false, kComposer},
    {"replytoall", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Reply To Message", true,
     false, kComposer},
    {"forwardmessage", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Forward Message", true,
     false, kComposer},
    {"sendagain", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Send Again", true, false,
     kComposer},
    {"senddraft", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Send Draft", true, false,
     kComposer},
    {"unlockmsg", "CMsgComp", MakePage<CMsgComp>, 1, "unlockmsg.orv", "Unlock Ticket", false, false,
     kComposer},
    {"ticketproperties", "CTicketProperties", MakePage<CTicketProperties>, 1,
     "ticketproperties.orv", "Ticket Properties", false, false, GetChanges::On("Action,alertId")},
    {"messagesources", "CMessageSources", MakePage<CMessageSources>, 1, "messagesources.orv",
     "Message Sources", false, true, kOnAction, PageAccess::Admin},
    {"messagesource", "CMessageSources", MakePage<CMessageSources>, 1, "messagesource.orv",
     "Edit Message Source", false, false, kOnAction, PageAccess::Admin},
    {"messagedestinations", "CMessageDestinations", MakePage<CMessageDestinations>, 1,
     "messagedestinations.orv", "Message Destinations", false, true, kOnAction, PageAccess::Admin},
    {"messagedestination", "CMessageDestinations", MakePage<CMessageDestinations>, 1,
     "messagedestination.orv", "Edit Message Destination", false, false, kOnAction,
     PageAccess::Admin},
    {"deliveryfailures", "CMessageDestinations", MakePage<CMessageDestinations>, 1,
     "deliveryfailures.orv", "Delivery Failures", false, true, kOnAction, PageAccess::Admin},
    {"routingrules", "CRoutingRules", MakePage<CRoutingRules>, 1, "routingrules.orv",
     "Custom Routing Rules", false, true, kOnAction, PageAccess::Admin},
    {"routingrule", "CRoutingRules", MakePage<CRoutingRules>, 1, "routingrule.orv",
     "Edit Routing Rule", false, false, kOnAction, PageAccess::Admin},
    {"processingrules", "CProcessingRules", MakePage<CProcessingRules>, 1, "processingrules.orv",
     "Processing Rules", false, true, kOnAction, PageAccess::Admin},
    {"processingrule", "CProcessingRules", MakePage<CProcessingRules>, 1, "processingrule.orv",
     "Edit Processing Rule", false, false, kOnAction, PageAccess::Admin},
    {"tickethistory", "CTicketHistory", MakePage<CTicketHistory>, 1, "tickethistory.orv",
     "Ticket History", true, false, kOnAction},
    {"updateinbound", "CUpdateInbound", MakePage<CUpdateInbound>, 1, "updateinbound.orv",
     "Update Inbound Message", true, false, kChanges},
    {"contacthistory", "CContactHistory", MakePage<CContactHistory>, 1, "ticketlist.orv",
     "Contact History", false, true, kOnAction},
    {"logconfig", "CLogConfig", MakePage<CLogConfig>, 1, "logconfig.orv", "Logging Options", false,
     true, kOnAction, PageAccess::Admin},
    {"showlogs", "CLogConfig", MakePage<CLogConfig>, 1, "showlogs.orv", "File System Logs", false,
     true, kOnAction, PageAccess::Admin},
    {"showdblogs", "CLogConfig", MakePage<CLogConfig>, 1, "showdblogs.orv", "Database Logs", false,
     true, kOnAction, PageAccess::Admin},
    {"showlogdetails", "CLogConfig", MakePage<CLogConfig>, 1, "showlogdetails.orv",
     "File System Log Details", false, false, kOnAction, PageAccess::Admin},
    {"showdblogdetails", "CLogConfig", MakePage<CLogConfig>, 1, "showdblogdetails.orv",
     "Database Log Details", false, false, kOnAction, PageAccess::Admin},
    {"agentaudit", "CAgentAudit", MakePage<CAgentAudit>, 1, "agentaudit.orv", "Agent Audit", false,
     false, kOnAction},
    {"ticketboxes", "CTicketBox", MakePage<CTicketBox>, 1, "ticketboxes.orv", "Ticket Boxes", false,
     true, kOnAction, PageAccess::Admin},
    {"editticketbox", "CTicketBox", MakePage<CTicketBox>, 1, "editticketbox.orv", "Edit TicketBox",
     false, true, kOnAction, PageAccess::Admin},
    {"formdump", "CFormDump", MakePage<CFormDump>, 1, "formdump.orv", "Form Dump", false, false,
     kOnAction},
    {"multiplecontacts", "CMultipleContacts", MakePage<CMultipleContacts>, 1,
     "multiplecontacts.orv", "Multiple Contacts", false, false, kOnAction},
    {"contact", "CContactDetails", MakePage<CContactDetails>, 1, "contact.orv",
     "Contact Properties", false, true, kOnAction},
    {"virusconfig", "CVirusConfig", MakePage<CVirusConfig>, 1, "virusconfig.orv",
     "Virus Scanning Settings", false, true, kOnAction, PageAccess::Admin},
    {"accessrights", "CACLPage", MakePage<CACLPage>, 1, "accessrights.orv", "Access Rights", false,
     false, kOnAction, PageAccess::Admin},
    {"objectrights", "CACLPage", MakePage<CACLPage>, 1, "objectrights.orv", "Object Rights", false,
     false, kOnAction, PageAccess::Admin},
    {"accesscontrol", "CACLPage", MakePage<CACLPage>, 1, "accesscontrol.orv",
     "Custom Access Control", false, true, kOnAction, PageAccess::Admin},
    {"default_accesscontrol", "CACLPage", MakePage<CACLPage>, 1, "default_accesscontrol.orv",
     "Default Access Control", false, true, kOnAction, PageAccess::Admin},
    {"ipaccess", "CIPRanges", MakePage<CIPRanges>, 1, "ipaccess.orv", "IP Access Restrictions",
     false, false, kOnAction, PageAccess::Admin},
    {"agent_ipaccess", "CIPRanges", MakePage<CIPRanges>, 1, "agent_ipaccess.orv",
     "IP Access Restrictions", false, true, kOnAction, PageAccess::Admin},
    {"group_ipaccess", "CIPRanges", MakePage<CIPRanges>, 1, "group_ipaccess.orv",
     "IP Access Restrictions", false, true, kOnAction, PageAccess::Admin},
    {"ipranges", "CIPRanges", MakePage<CIPRanges>, 1, "ipranges.orv", "IP Access Restrictions",
     false, true, kOnAction, PageAccess::Admin},
    {"dbmaintenance", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "dbmaintenance.orv",
     "Database Maintenance Settings", false, true, kOnAction, PageAccess::Admin},
    {"dbmaintenanceresults", "CDBMaintenance", MakePage<CDBMaintenance>, 1,
     "dbmaintenanceresults.orv", "Database Maintenance Status", true, false, kOnAction,
     PageAccess::Admin},
    {"dbbackups", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "dbbackups.orv",
     "Database Backups", false, true, kOnAction, PageAccess::Admin},
    {"dbarchives", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "dbarchives.orv",
     "Database Archives", false, true, kOnAction, PageAccess::Admin},
    {"editdbarchive", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "editdbarchive.orv",
     "Edit Database Archive", false, true, kOnAction, PageAccess::Admin},
    {"alertconfiglist", "CAlertConfig", MakePage<CAlertConfig>, 1, "alertconfiglist.orv", "Alerts",
     false, true, kOnAction, PageAccess::Admin},
    {"alertconfig", "CAlertConfig", MakePage<CAlertConfig>, 1, "alertconfig.orv", "Alerts", false,
     false, kOnAction, PageAccess::Admin},
    {"ticketboxheaders", "CTicketBoxHeaders", MakePage<CTicketBoxHeaders>, 1,
     "ticketboxheaders.orv", "TicketBox Headers", false, true, kOnAction, PageAccess::Admin},
    {"editticketboxheader", "CTicketBoxHeaders", MakePage<CTicketBoxHeaders>, 1,
     "editticketboxheader.orv", "Edit TicketBox Header", false, true, kOnAction, PageAccess::Admin},
    {"ticketboxowners", "CTicketBoxOwners", MakePage<CTicketBoxOwners>, 1, "ticketboxowners.orv",
     "TicketBox Owners", false, true, kOnAction, PageAccess::Admin},
    {"editticketboxowner", "CTicketBoxOwners", MakePage<CTicketBoxOwners>, 1,
     "editticketboxowner.orv", "Edit TicketBox Owner", false, true, kOnAction, PageAccess::Admin},
    {"ticketfields", "CTicketFields", MakePage<CTicketFields>, 1, "ticketfields.orv",
     "Ticket Fields", false, true, kOnAction, PageAccess::Admin},
    {"editticketfield", "CTicketFields", MakePage<CTicketFields>, 1, "editticketfield.orv",
     "Edit Ticket Field", false, true, kOnAction, PageAccess::Admin},
    {"editcolumns", "CColumns", MakePage<CColumns>, 1, "editcolumns.orv", "Edit Columns", false,
     true, kOnAction},
    {"ticketboxfooters", "CTicketBoxFooters", MakePage<CTicketBoxFooters>, 1,
     "ticketboxfooters.orv", "TicketBox Footers", false, true, kOnAction, PageAccess::Admin},
    {"editticketboxfooter", "CTicketBoxFooters", MakePage<CTicketBoxFooters>, 1,
     "editticketboxfooter.orv", "Edit TicketBox Footer", false, true, kOnAction, PageAccess::Admin},
    {"ntagents", "CAgents", MakePage<CAgents>, 1, "ntagents.orv", "Select NT User", false, false,
     kOnAction, PageAccess::Admin},
    {"agents", "CAgents", MakePage<CAgents>, 1, "agents.orv", "Agents", false, true, kOnAction,
     PageAccess::Admin},
    {"editagent", "CAgents", MakePage<CAgents>, 1, "editagent.orv", "Edit Agent", false, false,
     kOnAction, PageAccess::Admin},
    {"agentpreferences", "CAgents", MakePage<CAgents>, 1, "agentpreferences.orv",
     "Agent Preferences", false, true, kOnAction},
    {"testlogin", "CTestLogin", MakePage<CTestLogin>, 1, "testlogin.orv", "Login Test", false,
     false, kOnAction, PageAccess::Admin},
    {"testloginresults", "CTestLogin", MakePage<CTestLogin>, 1, "testloginresults.orv",
     "Login Test Results", true, false, kOnAction, PageAccess::Admin},
    {"signatures", "CSignatures", MakePage<CSignatures>, 1, "signatures.orv", "Signatures", false,
     true, kOnAction},
    {"signatures_agent", "CSignatures", MakePage<CSignatures>, 1, "signatures_agent.orv",
     "Signatures", false, true, kOnAction},
    {"signatures_group", "CSignatures", MakePage<CSignatures>, 1, "signatures_group.orv",
     "Signatures", false, true, kOnAction},
    {"editsignaturepref", "CSignatures", MakePage<CSignatures>, 1, "editsignaturepref.orv",
     "Edit Signature", false, false, kOnAction},
    {"ticketnotes", "CTicketNotes", MakePage<CTicketNotes>, 1, "ticketnotes.orv", "Ticket Notes",
     false, false, kOnAction},
    {"updateticketnote", "CTicketNotes", MakePage<CTicketNotes>, 1, "updateticketnote.orv",
     "Update Ticket Note", true, false, kChanges},
    {"contactnotes", "CContactNotes", MakePage<CContactNotes>, 1, "contactnotes.orv",
     "Contact Notes", false, false, kOnAction},
    {"deleteditems", "CTrash", MakePage<CTrash>, 1, "deleteditems.orv", "Deleted Items", false,
     true, kOnAction, PageAccess::Admin},
    {"standardresponses", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "standardresponses.orv", "Standard Responses", false, false, kOnAction},
    {"stdrespcategories", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "stdrespcategories.orv", "Standard Response Categories", false, false, kOnAction},
    {"standardresponse_menu", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "standardresponse_menu.orv", "Standard Response Menu", false, false, kOnAction},
    {"editstdrespcategory", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "editstdrespcategory.orv", "Edit Standard Response Category", false, false, kOnAction},
    {"stdresponselist", "CStdResponse", MakePage<CStdResponse>, 1, "stdresponselist.orv",
     "Standard Response List", false, false, GetChanges::On("Action,InsertResponse")},
    {"stdresponse", "CStdResponse", MakePage<CStdResponse>, 1, "stdresponse.orv",
     "View Standard Response", true, false, GetChanges::On("Action,InsertResponse")},
    {"editstdresponse", "CStdResponse", MakePage<CStdResponse>, 1, "editstdresponse.orv",
     "Edit Standard Response", false, false, GetChanges::On("Action,InsertResponse")},
    {"liststdrespcategories", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "liststdrespcategories.orv", "Standard Response Categories", false, false, kOnAction},
    {"sessioninfo", "CSessionInfo", MakePage<CSessionInfo>, 1, "sessioninfo.orv", "Active Sessions",
     false, true, GetChanges::On("Action,ClearSession"), PageAccess::Admin},
    {"spellcheck", "CSpellCheck", MakePage<CSpellCheck>, 1, "spellcheck.orv", "Spell Check", false,
     false, kOnAction},
    {"logout", "CLogout", MakePage<CLogout>, 1, "logout.orv", "Logout", false, false, kChanges},
    {"groups", "CGroups", MakePage<CGroups>, 1, "groups.orv", "Groups", false, true, kOnAction,
     PageAccess::Admin},
    {"editgroup", "CGroups", MakePage<CGroups>, 1, "editgroup.orv", "Edit Group", false, true,
     kOnAction, PageAccess::Admin},
    {"about", "CAbout", MakePage<CAbout>, 1, "about.orv", "About Lumora Tidewell", false, false,
     kOnAction},
    {"personaldatatypes", "CPersonalDataTypes", MakePage<CPersonalDataTypes>, 1,
     "personaldatatypes.orv", "Contact Properties", false, true, kOnAction, PageAccess::Admin},
    {"ticketcategories", "CTicketCategories", MakePage<CTicketCategories>, 1,
     "ticketcategories.orv", "Ticket Categories", false, true, kOnAction, PageAccess::Admin},
    {"editticketcategory", "CTicketCategories", MakePage<CTicketCategories>, 1,
     "editticketcategory.orv", "Edit Ticket Category", false, true, kOnAction, PageAccess::Admin},
    {"editpersonaldatatype", "CPersonalDataTypes", MakePage<CPersonalDataTypes>, 1,
     "editpersonaldatatype.orv", "Edit Property", false, true, kOnAction, PageAccess::Admin},
    {"ticketsearch", "CTicketSearch", MakePage<CTicketSearch>, 1, "ticketsearch.orv",
     "Ticket Search", false, true, kOnAction},
    {"ticketsearchresults", "CTicketSearch", MakePage<CTicketSearch>, 1, "ticketsearchresults.orv",
     "Ticket Search Results", false, true, kOnAction},
    {"contactsearch", "CContactSearch", MakePage<CContactSearch>, 1, "contactsearch.orv",
     "Contact Search", false, true, kOnAction},
    {"contactsearchresults", "CContactSearch", MakePage<CContactSearch>, 1,
     "contactsearchresults.orv", "Contact Search Results", false, true, kOnAction},
    {"automessages", "CAutoMessages", MakePage<CAutoMessages>, 1, "automessages.orv",
     "Auto Messages", false, true, kOnAction, PageAccess::Admin},
    {"editautomessage", "CAutoMessages", MakePage<CAutoMessages>, 1, "editautomessage.orv",
     "Edit Auto Message", false, true, kOnAction, PageAccess::Admin},
    {"autoresponses", "CAutoResponses", MakePage<CAutoResponses>, 1, "autoresponses.orv",
     "Auto Responses", false, true, kOnAction, PageAccess::Admin},
    {"editautoresponse", "CAutoResponses", MakePage<CAutoResponses>, 1, "editautoresponse.orv",
     "Edit Auto Response", false, true, kOnAction, PageAccess::Admin},
    {"agealerts", "CAgeAlerts", MakePage<CAgeAlerts>, 1, "agealerts.orv", "Age Alerts", false, true,
     kOnAction, PageAccess::Admin},
    {"editagealert", "CAgeAlerts", MakePage<CAgeAlerts>, 1, "editagealert.orv", "Edit Age Alert",
     false, true, kOnAction, PageAccess::Admin},
    {"wmalerts", "CWmAlerts", MakePage<CWmAlerts>, 1, "wmalerts.orv", "Watermark Alerts", false,
     true, kOnAction, PageAccess::Admin},
    {"editwmalert", "CWmAlerts", MakePage<CWmAlerts>, 1, "editwmalert.orv", "Edit Watermark Alert",
     false, true, kOnAction, PageAccess::Admin},
    {"myalerts", "CMyAlerts", MakePage<CMyAlerts>, 1, "myalerts.orv", "My Alerts", false, true,
     kOnAction},
    {"editmyalert", "CMyAlerts", MakePage<CMyAlerts>, 1, "editmyalert.orv", "Edit Alert", false,
     true, kOnAction},
    {"reportsysconfig", "CReportSysConfig", MakePage<CReportSysConfig>, 1, "reportsysconfig.orv",
     "Configuration Report", false, true, kOnAction, PageAccess::Admin},
    {"effectiverights", "CReportSysConfig", MakePage<CReportSysConfig>, 1, "effectiverights.orv",
     "Effective Rights", false, true, kOnAction, PageAccess::Admin},
    {"changeticket", "CChangeTicket", MakePage<CChangeTicket>, 1, "changeticket.orv",
     "Move Message", false, false, kOnAction},
    {"xlrconfig", "CXLRIntegration", MakePage<CXLRIntegration>, 1, "xlrconfig.orv",
     "Lumora Harbor Integration", false, true, kOnAction, PageAccess::Admin},
    {"xlragents", "CXLRIntegration", MakePage<CXLRIntegration>, 1, "xlragents.orv",
     "Lumora Harbor Users", false, false, kOnAction, PageAccess::Admin},
    {"clientsoft", "CClientSoft", MakePage<CClientSoft>, 1, "clientsoft.orv", "Client Software",
     false, true, kOnAction},
    {"uploadprogress", "CUploadProgressPage", MakePage<CUploadProgressPage>, 1,
     "uploadprogress.orv", "Upload Progress", true, false, GetChanges::On("Action,docancel")},
    {"securitysettings", "CSecuritySettings", MakePage<CSecuritySettings>, 1,
     "securitysettings.orv", "Other Security Restrictions", false, true, kOnAction,
     PageAccess::Admin},
    {"newticket", "CNewTicket", MakePage<CNewTicket>, 1, "newticket.orv", "New Ticket", false,
     false, kComposer},
    {"selectcontact", "CNewTicket", MakePage<CNewTicket>, 1, "selectcontact.orv", "Select Contact",
     false, false, kComposer},
    {"customdictionary", "CCustomDictionary", MakePage<CCustomDictionary>, 1,
     "customdictionary.orv", "Custom Dictionary", false, true, kOnAction},
    {"PreferenceTicketboxes", "CPreferenceTicketboxes", MakePage<CPreferenceTicketboxes>, 1,
     "PreferenceTicketboxes.orv", "TicketBox Views", false, false, kOnAction},
    {"PreferenceAgents", "CPreferenceAgents", MakePage<CPreferenceAgents>, 1,
     "PreferenceAgents.orv", "Agents Views", false, false, kOnAction},
    {"ticketactions", "CTicketActions", MakePage<CTicketActions>, 1, "ticketactions.orv",
     "Ticket History", true, false, kOnAction},
    {"quarantine", "CQuarantinePage", MakePage<CQuarantinePage>, 1, "quarantine.orv",
     "Quarantined Items", false, true, kOnAction, PageAccess::Admin},
    {"rroptions", "CRoutingRules", MakePage<CRoutingRules>, 1, "rroptions.orv",
     "Default Routing Rule", false, false, kOnAction, PageAccess::Admin},
    {"noteattachments", "CNoteAttach", MakePage<CNoteAttach>, 1, "noteattachments.orv",
     "Note Attachments", false, false, kOnAction},
    {"newmessage_attachments", "CMsgCompAttach", MakePage<CMsgCompAttach>, 1,
     "newmessage_attachments.orv", "Message Attachments", false, false, kOnAction},
    {"attachments", "CMsgAttach", MakePage<CMsgAttach>, 1, "attachments.orv", "Message Attachments",
     false, false, kOnAction},
    {"systememailaddress", "CSystemEmailAddress", MakePage<CSystemEmailAddress>, 1,
     "systememailaddress.orv", "System Email Address", false, false, kOnAction, PageAccess::Admin},
    {"download_svg", "CDownloadSvg", MakePage<CDownloadSvg>, 1, "download_svg.orv",
     "Download SVG Plug-in", false, false, kOnAction},
    {"download_acrobat", "CDownloadAcrobat", MakePage<CDownloadAcrobat>, 1, "download_acrobat.orv",
     "Download Acrobat Reader", false, false, kOnAction},
    {"download_3cxplugin", "CDownload3cxPlugin", MakePage<CDownload3cxPlugin>, 1,
     "download_3cxplugin.orv", "Download 3CX Plug-in", false, false, kOnAction},
    {"tidewell", "CMain", MakePage<CMain>, 1, "tidewell.orv", "Tidewell", false, false, kOnAction},
    {"apreferences", "CAgents", MakePage<CAgents>, 1, "apreferences.orv", "Agent Preferences",
     false, true, kOnAction},
    {"leftmenu", "CTicketBoxView", MakePage<CTicketBoxView>, 1, "leftmenu.orv", "Left Menu", false,
     false, kOnAction},
    {"client", "CClient", MakePage<CClient>, 1, "client.orv", "Client", true, false, kOnAction},
    {"preferencegeneral", "CAgents", MakePage<CAgents>, 1, "preferencegeneral.orv", "Preferences",
     false, false, kOnAction},
    {"showlogentry", nullptr, nullptr, 1, "showlogentry.orv", "Log Entry Details", false, false,
     kReads},
    {"preferencesignatures", "CAgents", MakePage<CAgents>, 1, "preferencesignatures.orv",
     "Signature Preferences", false, false, kOnAction},
    {"customsettings", "CCustomSettings", MakePage<CCustomSettings>, 1, "customsettings.orv",
     "Custom Settings", false, false, kOnAction, PageAccess::Admin},
    {"voipconfig", "CVoipConfig", MakePage<CVoipConfig>, 1, "voipconfig.orv", "VoIP Settings",
     false, false, kOnAction, PageAccess::Admin},
    {"unlockticket", "CUnlockTicket", MakePage<CUnlockTicket>, 1, "unlockticket.orv",
     "Unlock Ticket", false, true, kOnAction, PageAccess::Admin},
    {"reportcompare", "CReportCompare", MakePage<CReportCompare>, 1, "report.orv",
     "Comparison Report", false, true, kOnAction},
    {"reportinboundmsgs", "CReportInboundMsgs", MakePage<CReportInboundMsgs>, 1, "report.orv",
     "Inbound Messages Report", false, true, kOnAction},
    {"reportoutboundmsgs", "CReportOutboundMsgs", MakePage<CReportOutboundMsgs>, 1, "report.orv",
     "Outbound Messages Report", false, true, kOnAction},
    {"reportticketdist", "CReportTicketDist", MakePage<CReportTicketDist>, 1, "report.orv",
     "Ticket Distribution Report", false, true, kOnAction},
    {"reportticketboxdetails", "CReportTicketBoxDetails", MakePage<CReportTicketBoxDetails>, 1,
     "reportticketboxdetails.orv", "Ticket Box Details Report", false, true, kOnAction},
    {"reportticketcountsum", "CReportTicketCountSum", MakePage<CReportTicketCountSum>, 1,
     "reportticketcountsum.orv", "Ticket Count Summary", false, true, kOnAction},
    {"reportticketsopen", "CReportTicketsOpen", MakePage<CReportTicketsOpen>, 1,
     "reportticketsopen.orv", "Open Tickets Report", false, true, kOnAction},
    {"reportticketdisp", "CReportTicketDisp", MakePage<CReportTicketDisp>, 1, "report.orv",
     "Ticket Activity Report", false, true, kOnAction},
    {"reportstdresp", "CReportStdResp", MakePage<CReportStdResp>, 1, "report.orv",
     "Standard Response Distribution", false, true, kOnAction},
    {"reportstdusage", "CReportStdUsage", MakePage<CReportStdUsage>, 1, "report.orv",
     "Standard Response Usage", false, true, kOnAction},
    {"reportresptime", "CReportRespTime", MakePage<CReportRespTime>, 1, "report.orv",
     "Average Response Time", false, true, kOnAction},
    {"reportresolvetime", "CReportResolveTime", MakePage<CReportResolveTime>, 1, "report.orv",
     "Average Time to Resolve", false, true, kOnAction},
    {"reportbusy", "CReportBusy", MakePage<CReportBusy>, 1, "report.orv", "Busiest Time Report",
     false, true, kOnAction},
    {"reportopenticketage", "CReportOpenTicketAge", MakePage<CReportOpenTicketAge>, 1, "report.orv",
     "Open Ticket Age Report", false, true, kOnAction},
    {"reporthistory", "CReportHistory", MakePage<CReportHistory>, 1, "reporthistory.orv",
     "History Report", false, true, kOnAction},
    {"printreport", "CPrintReport", MakePage<CPrintReport>, 1, "printreport.orv", "Print Report",
     false, false, kOnAction},
    {"schedulereport", "CScheduleReport", MakePage<CScheduleReport>, 1, "schedulereport.orv",
     "Schedule a Report", false, true, kOnAction},
    {"scheduledreports", "CScheduleReport", MakePage<CScheduleReport>, 1, "scheduledreports.orv",
     "My Scheduled Reports", false, true, kOnAction},
    {"scheduledadminreports", "CScheduleReport", MakePage<CScheduleReport>, 1,
     "scheduledadminreports.orv", "Scheduled Reports", false, true, kOnAction, PageAccess::Admin},
    {"voipservers", "CVoipServers", MakePage<CVoipServers>, 1, "voipservers.orv", "VoIP Servers",
     false, true, kOnAction, PageAccess::Admin},
    {"voipserver", "CVoipServers", MakePage<CVoipServers>, 1, "voipserver.orv", "Edit VoIP Server",
     false, true, kOnAction, PageAccess::Admin},
    {"voipdialingcodes", "CVoipDialingCodes", MakePage<CVoipDialingCodes>, 1,
     "voipdialingcodes.orv", "Dialing Codes", false, true, kOnAction, PageAccess::Admin},
    {"voipdialingcode", "CVoipDialingCodes", MakePage<CVoipDialingCodes>, 1, "voipdialingcode.orv",
     "Edit Dialing Code", false, true, kOnAction, PageAccess::Admin},
    {"voipextensions", "CVoipExtensions", MakePage<CVoipExtensions>, 1, "voipextensions.orv",
     "VoIP Extensions", false, true, kOnAction},
    {"voipextension", "CVoipExtensions", MakePage<CVoipExtensions>, 1, "voipextension.orv",
     "Edit VoIP Extension", false, true, kOnAction},
    {"voipcall", "CVoipCall", MakePage<CVoipCall>, 1, "voipcall.orv", "Place a Call", false, true,
     kOnAction},
    {"viewresults", "CViewResults", MakePage<CViewResults>, 1, "viewresults.orv", "Report Results",
     false, true, kOnAction},
    {"viewreportdetails", "CViewResults", MakePage<CViewResults>, 1, "viewreportdetails.orv",
     "Report Result Details", false, true, kOnAction},
    {"servers", "CServers", MakePage<CServers>, 1, "servers.orv", "Servers", false, true, kOnAction,
     PageAccess::Admin},
    {"server", "CServers", MakePage<CServers>, 1, "server.orv", "Edit Server", false, true,
     kOnAction, PageAccess::Admin},
    {"regextest", "CRegExTest", MakePage<CRegExTest>, 1, "regextest.orv", "Regular Expression Test",
     false, true, kOnAction},
    {"download", "CDownload", MakePage<CDownload>, 3, "regextest.orv", "", false, true, kOnAction},
    {"colorselect", nullptr, nullptr, 1, "colorselect.orv", "Color Select", true, false, kReads},
    {"viewheaders", nullptr, nullptr, 1, "viewheaders.orv", "View Headers", false, false, kReads},
    {"viewsource", nullptr, nullptr, 1, "viewsource.orv", "View Source", false, false, kReads},
    {"stdeletecat", nullptr, nullptr, 1, "stdeletecat.orv", "Delete Standard Response Category",
     false, false, kReads},
    {"spelltemp", nullptr, nullptr, 1, "spelltemp.orv", "Spell Check", false, false, kReads},
    {"newmsg_print", nullptr, nullptr, 1, "newmsg_print.orv", "Print Message", false, false,
     kReads},
    {"ticketboxdelete", nullptr, nullptr, 1, "ticketboxdelete.orv", "Delete TicketBox", false,
     false, kReads},
    {"contactmenu", nullptr, nullptr, 1, "contactmenu.orv", "Contact Menu", false, false, kReads},
    {"contactsendto", nullptr, nullptr, 1, "contactsendto.orv", "Contact SendTo", false, false,
     kReads},
    {"contactframe", nullptr, nullptr, 1, "contactframe.orv", "Contact Frame", false, true, kReads},
    {"modalframe", nullptr, nullptr, 1, "modalframe.orv", "Modal Frame", false, false, kReads},
    {"nmsgframe", nullptr, nullptr, 1, "nmsgframe.orv", "Lumora Tidewell", false, false, kReads},
    {"vmsgframe", nullptr, nullptr, 1, "vmsgframe.orv", "Lumora Tidewell", false, false, kReads},
    {"searchstandardresponse", nullptr, nullptr, 1, "searchstandardresponse.orv",
     "Search Standard Responses", false, false, kReads},
    {"voipcallstatus", nullptr, nullptr, 1, "voipcallstatus.orv", "VOIP Call Status", false, false,
     kReads},
    {"sessiontickler", nullptr, nullptr, 1, "sessiontickler.orv", "Session Tickler", false, false,
     kReads},
};

}  // namespace

// Walks kPages from top to bottom with a single working entry and stores a copy of it for each
// row. A row of type 1 fills in its page fields afresh; a row of another type changes a few and
// inherits the rest from the row above. Rows already in the registry under other keys stay, and a
// row under the same key is replaced, so anything meant to override the table has to be inserted
// after this call. It writes the map without a lock and so must finish before workers begin to
// look pages up.
void CPageMap::Init() {
    // Declared outside the loop on purpose: it carries path, title, allowXML and lastPage from one
    // row to the next. Inside the loop, "download" would start from an empty entry and be stored
    // with no path, no title and lastPage false. For the same reason the first row of the table
    // has to be of type 1, as "main" is, since nothing stands above it to inherit from. Fields
    // that no column sets, fileName among them, keep the defaults of PageEntry_t in each stored
    // row.
    PageEntry_t entry;
    // The order of the rows counts here and not afterwards: the registry is a sorted map, so
    // look-ups and ForEach do not depend on it. Rows of type 1 may be moved freely as long as
    // their keys differ, with one exception: "regextest" must stay directly above "download". A
    // row put between those two would hand its own path, title and switches to "download".
    for (const PageRow& row : kPages) {
        // kOutputXSL is 1, the number in nearly all the rows. "download", with 3, takes the other
        // branch. A new row with 2 or 4 would go there too and take its path and title from the
        // row above it, not from its own columns, so such a row needs more than a line in the
        // table.
        if (row.type == kOutputXSL) {
            // Set takes the title before the path, while the table has the stylesheet before the
            // title. Both are plain strings, so exchanging them would compile and give each page
            // its stylesheet's name as title. Set also puts the type back to kOutputXSL and
            // replaces the factory, and this is what ends the effect of "download": "colorselect",
            // the row after it, gets type 1 again and a null factory instead of CDownload's.
            entry.Set(row.title, row.stylesheet, row.factory, row.allowXML);
            // Set does not touch lastPage, so without this line the value would stay as the first
            // row left it, false, for the whole table. With it, "mytickets" is stored with true
            // and "ticketread", right after it, with false.
            entry.lastPage = row.lastPage;
        } else {
            // The type is assigned directly and not through SetFileDownload, which would also
            // replace path, fileName and title. So "download" is stored with type 3 and with what
            // "regextest" left behind: path "regextest.orv", title "Regular Expression Test",
            // allowXML false and lastPage true. Its own columns repeat the path and both switches,
            // but they are not read; editing them has no effect.
            entry.type = row.type;
            // The factory has to come from the row itself. Left as it was, the entry would still
            // hold MakePage<CRegExTest>, and a request for "download" would create the regular
            // expression test page.
            entry.factory = row.factory;
        }
        // Stands after the branches because neither of them, nor Set, touches access, and it must
        // never be inherited. "server" is for administrators and "regextest" after it is for any
        // agent: without this line the value of an earlier row would stay, closing pages to agents
        // or, where an agents' row comes first, opening administrators' pages to them. Keep it
        // outside the if, so that a row of any type states its own access.
        entry.access = row.access;
        // Set per row for the same reason: "ticketread" changes something on every GET, while
        // "customticketboxviews" below it does so on "Action" alone. An inherited value would make
        // the guard ask for a token where the links carry none, or let a changing GET pass without
        // one. The assignment copies a flag and a pointer; the text of the list is shared with the
        // table, which lives as long as the program.
        entry.get = row.get;
        // Insert copies the entry into the map, so reusing it for the next row leaves the stored
        // ones alone. This has to be the last step of the loop: a field set after it would be
        // missing from this row and turn up in the next. No otherCase is passed, so each spelling
        // of a key gets the same variant: "TicketList" and "TICKETLIST" are answered alike.
        Insert(row.key, entry);
    }
}
