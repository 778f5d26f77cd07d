// The routing-rule pages: dispatch over the three page keys, the rule list with its sort,
// delete and reorder actions, the unmatched-mail options and the display of one rule. Saving a
// rule is in RoutingRuleSave.cpp.
#include "pages/routing/RoutingRules.h"

#include <map>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ServerParameters.h"
#include "pages/routing/RoutingRules.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

const CColumnList kSortColumns{"OrderIndex",
                               "RuleDescrip",
                               "IsEnabled",
                               "MessageSourceTypeID",
                               "AssignToTicketBox",
                               "AssignToAgent",
                               "AssignToTicketCategory",
                               "HitCount"};

// The constructor passes this set to the base class. At namespace scope it outlives every page
// object.
const rules::RuleStatements kStatements{{kOrdered, kSetOrder}, kResetHits, kDeletes, kDeleteRule};

// The unmatched-mail settings: server parameter, form field and attribute, in the order the
// options document shows them.
struct OptionField {
    // The posted field and the written attribute need separate names because they differ in
    // places: AssignToAgentId is read, but AssignToAgentID is written.
    ServerParameterID parameter;
    const char* field;
    const char* attribute;
};
// An option added here needs an entry in kOptionSaveOrder as well, or SaveOptions would read its
// value and never store it. The reverse matters too: a parameter listed only there would be saved
// as an empty string.
const OptionField kOptionFields[] = {
    {SP_ASSIGN_TICKET_BOX, "AssignTicketBox", "AssignTicketBox"},
    {SP_ASSIGN_OWNERSHIP, "AssignOwnership", "AssignOwnership"},
    {SP_ASSIGN_TO_AGENT, "AssignToAgentId", "AssignToAgentID"},
    {SP_ASSIGN_TO_TICKET_BOX, "AssignToTicketBoxId", "AssignToTicketBoxID"},
    {SP_ASSIGN_TO_TICKET_CATEGORY, "AssignToTicketCategoryId", "AssignToTicketCategory"},
    {SP_CREATE_NEW_TICKET, "CreateNewTicket", "CreateNewTicket"},
    {SP_MATCH_METHOD, "MatchMethod", "MatchMethod"},
};
// The order the options are saved in.
const ServerParameterID kOptionSaveOrder[] = {
    SP_ASSIGN_TICKET_BOX,         SP_ASSIGN_OWNERSHIP,  SP_ASSIGN_TO_TICKET_BOX, SP_ASSIGN_TO_AGENT,
    SP_ASSIGN_TO_TICKET_CATEGORY, SP_CREATE_NEW_TICKET, SP_MATCH_METHOD};

// Writes one child element per address, and nothing for an empty list. The row id is left out,
// which is why a later save has to match posted addresses to stored rows by their text.
void WriteAddresses(CXMLDocument& doc, const char* element,
                    const std::vector<CRoutingRules::Address>& rows) {
    for (const CRoutingRules::Address& row : rows)
        CXMLChild(doc, element).Attr("EmailAddress", row.address);
}

}  // namespace

CRoutingRules::CRoutingRules(CISAPIData* request) : CRulePage(request, kStatements) {}

// False tells the caller that the variant was not handled here. For the default rule, Options does
// both the posted action and the display, so true means that the page is complete.
bool CRoutingRules::RunOtherPage(PageVariant page) {
    if (page != variants::RoutingRules::DefaultRule) return false;
    Options();
    return true;
}

// Shared by Show, for the form of a new rule, and ReadForm, as the base under the posted values; a
// default changed here affects both. Assigning a fresh row first wipes earlier values, and columns
// not named below keep the row type's own initial values. The address, agent and match-text lists
// are not touched.
void CRoutingRules::SetDefaults() {
    m_rule = RoutingRulesRow{};
    m_rule.IsEnabled = true;
    m_rule.AutoReplyQuoteMsg = true;
    m_rule.ForwardFromContact = true;
    m_rule.AssignToAgentAlg = 4;
    m_rule.AssignToTicketBoxAlg = 1;
    m_rule.ForwardInTicket = true;
    m_rule.AutoReplyInTicket = true;
}

// Insert and Update call this after Commit, so whoever reloads the rules finds the saved ones, and
// a save that throws announces nothing.
void CRoutingRules::NotifyAndInvalidate() {
    m_request->m_engine.NotifyConfigChange(0);
    InvalidateRoutingRules(false);
}

void CRoutingRules::Show() {
    SetDefaults();
    // For id 0 the defaults are shown as they are. For a stored rule LoadRule replaces the whole
    // row, so none of the defaults set above survive in it.
    if (m_id == 0)
        m_entry->title = "New Routing Rule";
    else
        LoadRule();
    WriteRule();
}

void CRoutingRules::LoadRule() {
    CODBCConn& db = Db();
    std::optional<RoutingRulesRow> stored = RoutingRulesRow::ById(db, m_id);
    // An id without a row, such as that of a rule deleted in the meantime, has to stop here: the
    // next line takes the value out of the optional, which is undefined when it is empty.
    if (!stored) rules::FailGeneric();
    m_rule = std::move(*stored);

    m_matchTo = kMatchTo.select.All(db, m_id);
    m_agents.clear();
    for (const int32_t agent : kAgents.All(db, m_id)) m_agents.push_back(agent);
    for (const BoxRow& row : kTicketBoxes.All(db, m_id))
        m_ticketBoxes.emplace_back(row.box, row.percentage);
    m_matchFrom = kMatchFrom.select.All(db, m_id);
    // The call fills m_matchTextMaxId as well as returning the texts, so the copy on the next line
    // must come after it. Both maxima therefore start out equal when a stored rule is shown.
    m_matchTexts = rules::LoadMatchTexts(db, rules::MatchTable::Routing, m_id, m_matchTextMaxId);
    m_dbMatchTextMaxId = m_matchTextMaxId;
    m_forwardTo = kForwardTo.select.All(db, m_id);
    m_forwardCc = kForwardCc.select.All(db, m_id);

    // Id 0 means that no standard response is chosen. If the response itself can no longer be
    // found, the name stays empty and the rule can still be displayed.
    if (m_rule.AutoReplyWithStdResponse != 0)
        m_stdResponseName = kResponseSubject.One(db, m_rule.AutoReplyWithStdResponse).value_or("");
}

void CRoutingRules::WriteRule() {
    CXMLDocument& doc = PageDoc();
    {
        // The inner braces decide the shape of the document: the rule's addresses, texts and
        // members are written while this scope is open, and the choice lists after the closing
        // brace no longer belong to the rule element.
        CXMLScope rule(doc, "RoutingRule");
        const int e = rule.Element();
        const RoutingRulesRow& r = m_rule;
        doc.SetAttribute(e, "ID", m_id);
        doc.SetAttribute(e, "RuleDescrip", r.RuleDescrip);
        doc.SetAttribute(e, "IsEnabled", r.IsEnabled);
        doc.SetAttribute(e, "AutoReplyEnable", r.AutoReplyEnable);
        doc.SetAttribute(e, "AutoReplyWithStdResponseID", r.AutoReplyWithStdResponse);
        doc.SetAttribute(e, "AlertEnable", r.AlertEnable);
        doc.SetAttribute(e, "AlertIncludeSubject", r.AlertIncludeSubject);
        // A negative recipient is the negated id of a group.
        if (r.AlertToAgentID < 0)
            doc.SetAttribute(e, "AlertToGroupID", -r.AlertToAgentID);
        else
            doc.SetAttribute(e, "AlertToAgentID", r.AlertToAgentID);
        doc.SetAttribute(e, "AlertText", r.AlertText);
        doc.SetAttribute(e, "ForwardEnable", r.ForwardEnable);
        doc.SetAttribute(e, "ForwardFromEmail", r.ForwardFromEmail);
        doc.SetAttribute(e, "ForwardFromName", r.ForwardFromName);
        doc.SetAttribute(e, "ForwardInTicket", r.ForwardInTicket);
        // The reverse of ReadForm: a contact sender goes out as 0, otherwise the stored value is
        // sent, for example 5 or -1.
        doc.SetAttribute(e, "ForwardFromID", r.ForwardFromContact ? 0 : r.ForwardFromAgent);
        doc.SetAttribute(e, "AssignToAgentID", r.AssignToAgent);
        doc.SetAttribute(e, "DeleteImmediately", r.DeleteImmediately);
        doc.SetAttribute(e, "DeleteImmediatelyEnable", r.DeleteImmediatelyEnable);
        doc.SetAttribute(e, "AssignToTicketBoxID", r.AssignToTicketBox);
        doc.SetAttribute(e, "AssignToTicketCategoryID", r.AssignToTicketCategory);
        doc.SetAttribute(e, "MessageSourceTypeID", r.MessageSourceTypeID);
        doc.SetAttribute(e, "PriorityID", r.PriorityID);
        doc.SetAttribute(e, "AutoReplyQuoteMsg", r.AutoReplyQuoteMsg);
        doc.SetAttribute(e, "AutoReplyInTicket", r.AutoReplyInTicket);
        doc.SetAttribute(e, "AllowRemoteReply", r.AllowRemoteReply);
        doc.SetAttribute(e, "AutoReplyCloseTicket", r.AutoReplyCloseTicket);
        doc.SetAttribute(e, "HitCount", r.HitCount);
        doc.SetAttribute(e, "OrderIndex", r.OrderIndex);
        // The page has to send both maxima back, since ReadForm takes them from the form and not
        // from the database.
        doc.SetAttribute(e, "DBMatchTextMaxID", m_dbMatchTextMaxId);
        doc.SetAttribute(e, "MatchTextMaxID", m_matchTextMaxId);
        // The same value as AssignToTicketCategoryID above under a second name, so a change to one
        // must be made to the other.
        doc.SetAttribute(e, "AssignToTicketCategory", r.AssignToTicketCategory);
        doc.SetAttribute(e, "ToOrFrom", r.ToOrFrom);
        doc.SetAttribute(e, "ConsiderAllOwned", r.ConsiderAllOwned);
        doc.SetAttribute(e, "DoProcessingRules", r.DoProcessingRules);
        // The escaping is done on a copy, so m_stdResponseName keeps the plain name.
        CORVString responseName(m_stdResponseName);
        responseName.EscapeJavaScript(true);
        doc.SetAttribute(e, "AutoReplyStdResponseName", responseName.c_str());
        doc.SetAttribute(e, "AutoReplyEmailAddress", r.AutoReplyFrom);
        // This and the next attribute carry the assignment methods, under the names the options
        // document also uses. The chosen agent and ticket box are in AssignToAgentID and
        // AssignToTicketBoxID.
        doc.SetAttribute(e, "AssignOwnership", r.AssignToAgentAlg);
        doc.SetAttribute(e, "AssignTicketBox", r.AssignToTicketBoxAlg);
        doc.SetAttribute(e, "assignuniqueticketid", r.AssignUniqueTicketID);
        // A rule that always opens a new ticket matches no existing ticket, whatever is stored.
        doc.SetAttribute(e, "MatchMethod", r.AssignUniqueTicketID ? 2 : r.MatchMethod);

        WriteAddresses(doc, "MatchToAddress", m_matchTo);
        WriteAddresses(doc, "MatchFromAddress", m_matchFrom);
        rules::WriteMatchTexts(doc, m_matchTexts);
        for (int agent : m_agents) CXMLChild(doc, "AgentMembers").Attr("AGID", agent);
        for (const auto& [box, percentage] : m_ticketBoxes)
            CXMLChild(doc, "TicketBoxMembers").Attr("TBID", box).Attr("PERC", percentage);
        WriteAddresses(doc, "ForwardToAddress", m_forwardTo);
        WriteAddresses(doc, "ForwardCCAddress", m_forwardCc);
    }

    // These lists are written for a new rule too, because its form needs the same choices.
    ListMessageSourceChoices();
    ListTicketPriorities();
    ListDeleteOptions();
    ListAgentNames(0, 0);
    ListMatchLocations();
    ListTicketBoxNames(doc);
    ListAllTicketCategories(doc);
    ListGroupNames();
    ListStdResponseChoices();
}

void CRoutingRules::List() {
    CXMLDocument& doc = PageDoc();
    // The sort column and direction are turned into arguments of the list statement, so the rows
    // arrive in display order and are written as they come.
    for (const ListRow& row :
         kList.All(Db(), rules::SortSlots(kSortColumns, m_sortBy, m_sortAscending))) {
        CXMLScope rule(doc, "RoutingRule");
        rule.Attr("ID", row.id);
        // The helpers that add a name are given no element. They depend on the scope opened above
        // being the current one, so they must be called before it closes.
        AddTicketBoxNameAttrib("AssignToTicketBox", row.box);
        AddDeleteOptionAttrib("DeleteImmediately", row.deleteOption);
        rule.Attr("HitCount", row.hits);
        // Priority 0 is the rule form's "Default" (the ticket keeps the priority it would have
        // had); "Unknown" stays for a priority that no longer exists.
        if (row.priority == 0)
            rule.Attr("Priority", "Default");
        else
            AddTicketPriorityAttrib("Priority", row.priority);
        // The order index goes out one higher than stored: 4 is shown as 5.
        rule.Attr("RuleDescrip", row.description)
            .Attr("OrderIndex", row.order + 1)
            .Attr("IsEnabled", row.enabled);
        AddMessageSourceChoiceAttrib("MessageSourceType", row.source);
        AddAgentNameAttrib("AssignToAgent", row.agent, "");
        AddTicketCategoryAttrib("AssignToTicketCategory", row.category);
    }

    // Two of the unmatched-mail settings accompany the rules; a parameter that is not set gives an
    // empty attribute.
    std::string ticketBoxMethod, ownerMethod;
    GetServerParameter(SP_ASSIGN_TICKET_BOX, ticketBoxMethod, "");
    GetServerParameter(SP_ASSIGN_OWNERSHIP, ownerMethod, "");
    CXMLChild(doc, "Options")
        .Attr("UseMatchTicketBox", ticketBoxMethod)
        .Attr("UseMatchAgentAddress", ownerMethod);
    // The sort in effect is returned with the list, so the page can tell which column and
    // direction it is showing.
    CXMLChild(doc, "RoutingRules").Attr("SortBy", m_sortBy).Attr("SortAscending", m_sortAscending);
}

void CRoutingRules::Options() {
    static const CActionMap<CRoutingRules> kActions{{"update", &CRoutingRules::SaveOptions}};
    // The action runs before anything is written, so after an update the values read below are the
    // new ones. SaveOptions invalidates the server parameters for the same reason.
    kActions.Dispatch(*this, m_action);

    CXMLDocument& doc = PageDoc();
    CXMLChild options(doc, "RoutingRule");
    // Each setting is passed on as text, without a check or conversion; one that is not set
    // appears as an empty attribute.
    for (const OptionField& option : kOptionFields) {
        std::string value;
        GetServerParameter(option.parameter, value, "");
        options.Attr(option.attribute, value);
    }
    ListAgentNames(0, 0);
    ListTicketBoxNames(doc);
    ListAllTicketCategories(doc);
}

void CRoutingRules::SaveOptions() {
    // Every field is read before the first write, so a missing one changes nothing.
    std::map<int, std::string> values;
    for (const OptionField& option : kOptionFields) {
        int value = 0;
        // This one setting is read as a byte, which holds 0 to 255. Widening it to int lets it
        // share the conversion to text below, where 1 becomes "1".
        if (option.parameter == SP_CREATE_NEW_TICKET) {
            unsigned char byte = 0;
            m_request->GetXMLFormByte(option.field, byte, false);
            value = byte;
        } else {
            m_request->GetXMLFormInt(option.field, value, false);
        }
        values[option.parameter] = std::to_string(value);
    }
    {
        // The settings are stored together: if one write throws, Commit is not reached and none of
        // them takes effect. The braces end the transaction before the notifications.
        CDbTransaction transaction(Db());
        for (ServerParameterID parameter : kOptionSaveOrder)
            SetServerParameter(parameter, values[parameter]);
        transaction.Commit();
    }
    // Both calls wait for the commit, so that a reload they cause does not pick up the old
    // settings.
    InvalidateServerParameters(true);
    m_request->m_engine.NotifyConfigChange(0);
}
