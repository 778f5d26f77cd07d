// CXMLDataClass: the base of every page object. A page lives for one request: its factory creates
// it with the worker's request object, Run is called once with a copy of the registry row, and the
// page is deleted through the virtual destructor. The base gives every page access checks, server
// parameters, cached names and name lists, alerts and virus scans.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <memory>
#include <string>

#include "domain/Access.h"
#include "domain/ServerParameterIds.h"

enum class ScanState : int32_t;
struct PageEntry_t;
namespace domain {
struct TicketReader;
class CActor;
class CActorFront;
}  // namespace domain
struct AttachmentsRow;
struct PersonalDataRow;
class CISAPIData;
class CXMLDocument;
class CORVString;
class CODBCConn;

class CXMLDataClass {
public:
    explicit CXMLDataClass(CISAPIData* request);
    virtual ~CXMLDataClass();
    CXMLDataClass(const CXMLDataClass&) = delete;
    CXMLDataClass& operator=(const CXMLDataClass&) = delete;

    // The page's work; it may change the row copy (type, path, file name, title). The result is
    // not used.
    virtual int Run(PageEntry_t& entry) = 0;
    // How the worker calls a page: the row's access rule first (kErrAccessDenied), then Run.
    int Serve(PageEntry_t& entry);

    // The logged-in agent as the domain takes him (domain/Actor.h), over the page's connection.
    domain::CActor& Actor();

    // Access checks (the actor's). Administrators hold level 4 on everything, without a database
    // look-up.
    unsigned char GetAccessLevel(int objectTypeId, int actualId);
    // The agent's level; throws kErrAccessDenied when it is below the required one.
    unsigned char RequireAccess(int objectTypeId, int actualId, AccessLevel requiredLevel);
    // An agent's personal views (his tickets, folders, outbox, sent items, drafts): his own, an
    // administrator's and those of agents given change rights on him, since every agent views
    // every other by default. The agent's level on agentId; throws kErrAccessDenied.
    unsigned char RequirePersonalViews(int agentId);
    // Throws kErrAccessDenied for an agent who is not an administrator.
    void RequireAdmin();
    // Alert messages are an agent's own inbox: he may always delete his own, while another
    // agent's need the delete level on that agent.
    void RequireAlertDelete(int ownerId);
    [[noreturn]] void ThrowAccessDenied(int objectTypeId, int actualId,
                                        unsigned char requiredLevel);

    // The URL parameter "MAXLINES" of the search pages (fallback when optional and absent),
    // kept between 1 and kMaxSearchLines: the statement asks for one row more than this.
    static constexpr int kMaxSearchLines = 1000;
    int ReadMaxLines(bool optional, int fallback);

    // Server parameters: the cached value, or the default when the id is not cached.
    void GetServerParameter(ServerParameterID id, std::string& out, const char* defaultValue);
    // Stores the value (first 256 bytes) and marks the cached parameters stale: the change is
    // seen from the next request on.
    void SetServerParameter(ServerParameterID id, std::string value);
    bool ListTicketPriorities();
    const char* GetAgentUserName();

    // Name attributes: set on the page document's current element, with a fall-back text when
    // the id is not cached.
    void AddAgentNameAttrib(const char* attribute, int agentId, const char* fallback);
    void AddGroupNameAttrib(const char* attribute, int groupId);
    void AddTicketBoxNameAttrib(const char* attribute, int ticketBoxId);
    void AddTicketCategoryAttrib(const char* attribute, int categoryId);
    void AddTicketPriorityAttrib(const char* attribute, int priorityId);
    void AddTicketStateAttrib(const char* attribute, int stateId);
    void AddTicketStateColorAttrib(const char* attribute, int stateId);
    void AddOutboundMsgStateAttrib(const char* attribute, int stateId);
    void AddMessageSourceTypeAttrib(const char* attribute, int typeId);
    void AddMessageSourceChoiceAttrib(const char* attribute, int sourceId);
    void AddMessageSourceAttrib(const char* attribute, int sourceId);
    void AddMessageDestinationAttrib(const char* attribute, int destinationId);
    void AddDeleteOptionAttrib(const char* attribute, unsigned char optionId);
    void AddObjectTypeAttrib(const char* attribute, int objectTypeId);
    void AddTicketBoxViewTypeAttrib(const char* attribute, int viewTypeId);
    void AddAlertMethodAttrib(const char* attribute, int methodId);
    void AddAlertEventAttrib(const char* attribute, int eventId);
    // False (and no attribute) for an unknown category.
    bool AddStdResponseCategoryAttrib(const char* attribute, int categoryId);
    void AddStyleSheetElements(const char* element, int styleSheetId);

    // Names into strings: true when the id was known; an unknown id leaves out as it was unless
    // noted.
    bool GetAgentName(int agentId, std::string& out);
    bool GetGroupName(int groupId, std::string& out);
    bool GetTicketBoxName(int ticketBoxId, std::string& out);
    bool GetTicketCategoryName(int categoryId, std::string& out);  // unknown: "Unassigned"
    bool GetRoutingRuleName(int ruleId, std::string& out);
    bool GetMessageSourceName(int sourceId, std::string& out);
    bool GetTicketPriorityName(int priorityId, std::string& out);
    bool GetTicketStateName(int stateId, std::string& out);
    bool GetStdResponseCategoryName(int categoryId, std::string& out);

    // List appenders: the cached list's fragment as a child of the current element. Those with
    // a result return the rows the list holds.
    int ListAllAgentNames();
    int ListGroupNames();
    int ListTicketBoxNames(CXMLDocument& doc);
    int ListDefaultEmailAddressNames(CXMLDocument& doc);
    int ListTicketBoxAddrs(CXMLDocument& doc);
    void ListMessageSourceChoices();
    void ListMessageSourceTypes();
    void ListDeleteOptions();
    void ListMatchLocations();
    void ListTicketStates();
    // The states an agent may give a ticket whose state is now currentState: the one list of the
    // composer, the properties page and the ticket page's header.
    void ListSettableTicketStates(int currentState);
    // The standard responses a form may choose for an automatic reply or message.
    void ListStdResponseChoices();
    void ListTicketBoxOwners();
    void ListLogSeverities();
    void ListLogEntryTypes();
    void ListPersonalDataTypes();
    // <PersonalData ID TypeID Value Note/> as a child of the current element: one personal data
    // row of a contact, an agent or a ticket box as their edit pages show it.
    void WritePersonalData(const PersonalDataRow& row);
    void ListAutoActionTypes();
    void ListAutoActionEvents();
    void ListAlertMethods();
    void ListAlertEvents();
    void ListMessageDestinations();
    void ListStdResponseCategories();
    void ListStyleSheets();
    void ListTicketBoxHeaders();
    void ListTicketBoxFooters();
    // "TicketCategoryNames" with one "TicketCategory" (ID, Description) per category, read from
    // the database in description order, as a child of doc's current element.
    void ListAllTicketCategories(CXMLDocument& doc);

    // Lists filtered by the logged-in agent's rights (administrators see everything).
    int ListAgentNames(unsigned char minLevel, int selectedId);
    void ListAccessibleAgentNames(unsigned char minLevel, int selectedId);
    void ListAccessibleTicketBoxNames(unsigned char minLevel, CXMLDocument& doc, int selectedId);
    void ListAgentAccessibleTicketBoxNames(int agentId, unsigned char minLevel, CXMLDocument& doc,
                                           int selectedId);
    void ListAccessibleDefaultEmailAddressNames(unsigned char minLevel, CXMLDocument& doc,
                                                int selectedId);
    void ListSignatures(int agentId, CXMLDocument& doc, bool withText, int defaultSignatureId);
    void ListAgentEmailAddresses(int agentId, CXMLDocument& doc);

    // Engine calls: alerts, and virus scans that log their outcome and answer a scan state.
    void RaiseDiskFullAlert(const char* fileName);
    void RaiseTicketAssignedAlert(int alertId, const char* text);
    void RaiseApprovalRequestAlert(int alertId, const char* text);
    void RaiseMessageApprovedAlert(int alertId, const char* text);
    void RaiseMessageReturnedAlert(int alertId, const char* text);
    // What a scan of the file found (not scanned while scanning is off); throws kErrVirusScan
    // when the scanner fails.
    ScanState ScanFile(const char* path, std::string& virusName);
    // 0 clean or off, 1036 repaired, 1029 infected, 1039 suspicious, 1040 not scanned.
    int ScanMessageBody(const char* body, CORVString* virusName, std::string* cleanedBody);
    // Scans the attachment's file and saves a changed state; with reject set an infected file
    // throws kErrVirusFound after the row is saved.
    void ScanAttachment(const AttachmentsRow& attachment, int reject);

    // Cache invalidation after a change to a table behind cached lists. now: reload the lists
    // at once on this worker (this request sees the change); otherwise mark them stale for the
    // reload before the next job.
    void InvalidateAgents(bool now);
    void InvalidateGroups(bool now);  // also clears the access-rights cache
    void InvalidateTicketBoxes(bool now);
    void InvalidateAgentEmailAddresses(bool now);
    void InvalidateMessageDestinations(bool now);
    void InvalidateMessageSources(bool now);
    void InvalidateRoutingRules(bool now);
    void InvalidateProcessingRules(bool now);
    void InvalidateSignatures(bool now);
    void InvalidateStdResponseCategories(bool now);
    void InvalidateServerParameters(bool now);
    void InvalidatePersonalDataTypes(bool now);
    void InvalidateTicketCategories(bool now);
    void InvalidateTicketBoxOwners(bool now);
    // The four lists loaded on demand: only an immediate call loads them.
    void InvalidateAutoMessages(bool now);
    void InvalidateAutoResponses(bool now);
    void InvalidateAgeAlerts(bool now);
    void InvalidateWaterMarkAlerts(bool now);

protected:
    // The page document with its position on the root when nothing was written yet.
    CXMLDocument& PageDoc();
    // The worker's connection, on which typed statements (db/Statement.h) run.
    CODBCConn& Db();
    // The logged-in agent as the session copy of the request has it.
    int SessionAgentID() const;
    bool SessionIsAdmin() const;
    // The logged-in agent as the reader that lists and counts of tickets are limited to
    // (domain/TicketReadRule.h): his boxes and categories, found once for the page.
    const domain::TicketReader& SessionReader();
    int SessionRowsPerPage() const;

    CISAPIData* m_request;  // not owned

private:
    void RaiseAlert(int eventId, int objectId, const char* text);

    std::unique_ptr<domain::CActorFront> m_front;
    std::unique_ptr<domain::CActor> m_actor;
};
