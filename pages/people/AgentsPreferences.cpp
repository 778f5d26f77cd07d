// The agent preference pages of CAgents: the frames, the general settings with the default
// ticket-list columns, and the signature list with its default and delete actions.

#include <cstdlib>
#include <string>
#include <variant>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/TBVInfo.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/people/Agents.h"
#include "pages/people/AgentsPreferences.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

// Serves an agent's preferences: it shows and saves the general settings and default view columns,
// and runs the signature page's actions. Preferences drives the rest: it checks access first, then
// either reads and saves a posted XML form, or loads data and writes the page. The steps share
// m_agent, m_viewColumns, m_signatureId and m_action, so the read or query step must come before
// the one that saves or writes. One table of member pointers serves both reading and writing of
// the general settings, while the save statement lists its values by hand.
constexpr const char* kSource = "pages/people/Agents.cpp";

using Agent = CAgents::Agent;

// The general preferences: form field, attribute of the shown "Agent" element and the setting,
// in the order the form is read and the attributes are written. A bit takes 0 or 1, whatever
// number the form sends.
struct PreferenceField {
    // With nullptr here the form loop skips the row, so a posted value for that setting is never
    // read.
    const char* field;      // posted form field; nullptr: shown only
    const char* attribute;  // attribute of the page's "Agent" element
    // The alternative held tells std::visit which member type to read or write. A setting of a
    // further type needs its own alternative here.
    std::variant<int Agent::*, bool Agent::*, unsigned char Agent::*> member;
};
// A new row is read and shown at once, but is loaded and saved only if PreferencesRow::Columns and
// the kSavePreferences call carry it too. ReplyQuotedPrefix has no row: it is handled next to
// QuoteMsgInReply, which both loops find by its name.
const PreferenceField kPreferences[] = {
    {"MaxReportRowsPerPage", "MaxReportRowsPerPage", &Agent::maxReportRowsPerPage},
    {"QuoteMsgInReply", "QuoteMsgInReply", &Agent::quoteMsgInReply},
    {"StyleSheetID", "StyleSheetID", &Agent::styleSheetId},
    {"ForceSpellCheck", "ForceSpellCheck", &Agent::forceSpellCheck},
    {"SignatureTopReply", "SignatureTopReply", &Agent::signatureTopReply},
    {nullptr, "UseIM", &Agent::useIM},
    {"NewMessageFormat", "NewMessageFormat", &Agent::newMessageFormat},
    {"UseAutoFill", "UseAutoFill", &Agent::useAutoFill},
    {"UsePreviewPane", "UsePreviewPane", &Agent::usePreviewPane},
    {"ShowMessages", "ShowMessages", &Agent::showMessagesInbound},
    {"CloseTicketAfterSend", "CloseTicketAfterSend", &Agent::closeTicket},
    {"AutoRouteToInbox", "AutoRouteToInbox", &Agent::routeToInbox},
    {"OutboxHoldTime", "OutboxHoldTime", &Agent::outboxHoldTime},
    {"chkMarkMsgRead", "usemarkasread", &Agent::useMarkAsRead},
    {"txtMarkMsgRead", "markasreadseconds", &Agent::markAsReadSeconds},
    {"DefaultTicketBoxID", "DefaultTicketBoxID", &Agent::defaultTicketBoxId},
    {"TicketDblClick", "TicketDblClick", &Agent::defaultTicketDblClick},
    {"ReadReceipt", "ReadReceipt", &Agent::readReceipt},
    {"DeliveryConfirmation", "DeliveryConfirmation", &Agent::deliveryConfirmation},
};

}  // namespace

// Each name is both the posted field and the shown attribute. Its index is also the index into
// m_viewColumns and ViewRow::show, so ShowTicketID, at 3, goes with show[3]; reordering the names
// alone would attach values to the wrong columns.
const char* const CAgents::kViewColumns[kViewColumnCount] = {
    "ShowState",   "ShowPriority", "ShowNumNotes", "ShowTicketID", "ShowNumMsgs",  "ShowSubject",
    "ShowContact", "ShowDate",     "ShowCategory", "ShowOwner",    "ShowTicketBox"};

// Gives null for an action without an entry, which callers take as no signature action. The map is
// static because the result is a pointer that is used after the call returns.
const CAgents::SignatureAction* CAgents::FindSignatureAction(std::string_view action) {
    static const CKeyMap<SignatureAction> kActions{
        {"makedefault", {&CAgents::MakeDefaultSignature, kAccessChange}},
        {"delete", {&CAgents::DeleteSignature, kAccessDelete}},
    };
    return kActions.Find(action);
}

// The signature's owner decides which object is checked. Only a group owner uses the level passed
// in: "delete" needs kAccessDelete there, but kAccessChange when an agent owns the signature.
void CAgents::RequireSignatureAccess(AccessLevel groupLevel) {
    // The id posted as "selectId" names the signature here.
    const std::optional<SignatureOwner> owner = kSignatureOwner.One(Db(), std::abs(m_agent.id));
    if (!owner) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    // The group is tested first, so a row with both ids set counts as the group's.
    if (owner->groupId != 0)
        RequireAccess(kObjectGroup, owner->groupId, groupLevel);
    else if (owner->agentId != 0)
        RequireAccess(kObjectAgent, owner->agentId, kAccessChange);
    else
        RequireAccess(kObjectAgent, m_agent.id, kAccessChange);
}

void CAgents::Preferences(PageEntry_t& entry, const std::string& action) {
    // On other pages the action is ignored: "delete" posted to the general settings leaves this
    // null, and the plain check on the agent applies.
    const SignatureAction* signatureAction =
        OnPage(variants::Agents::SignaturePreferences) ? FindSignatureAction(action) : nullptr;
    if (signatureAction)
        RequireSignatureAccess(signatureAction->groupLevel);
    else
        RequireAccess(kObjectAgent, m_agent.id, kAccessChange);

    // A posted form is saved without QueryPreferences or page output, so the save works from what
    // the form read put into the members.
    if (m_request->IsXMLRequest()) {
        ReadPreferencesForm();
        SavePreferences();
        return;
    }
    QueryPreferences();
    GeneratePreferencesXML();
    // The name is filled for the frames page. The general settings row does not select it, so
    // there the title stays as it was.
    if (!m_agent.name.empty()) entry.title = "Preferences for " + m_agent.name;
}

void CAgents::QueryPreferences() {
    const int32_t agentId = m_agent.id;
    if (OnPage(variants::Agents::PreferenceFrames)) {
        // An empty optional means no such agent and throws; an agent with an empty name passes.
        const std::optional<std::string> name = kName.One(Db(), agentId);
        if (!name) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
        m_agent.name = *name;
        return;
    }
    if (!OnPage(variants::Agents::GeneralPreferences)) return;

    const std::optional<PreferencesRow> row = kPreferencesOf.One(Db(), agentId);
    if (!row) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    // The assignment replaces the whole Agent, including members the row does not select. The
    // row's id is still the default 0, so the next line must put the real one back.
    m_agent = *row;
    m_agent.id = agentId;

    // Until the agent saves a default column set of his own, every column shows.
    if (const std::optional<ViewRow> view = kView.One(Db(), agentId))
        m_viewColumns = view->show;
    else
        m_viewColumns.fill(true);
}

void CAgents::WritePreferenceAttributes(CXMLDocument& doc, int element, bool withRefresh) {
    doc.SetAttribute(element, "ID", m_agent.id);
    for (const PreferenceField& p : kPreferences) {
        // The unary plus promotes bool and unsigned char to int, so that closeTicket with value 2
        // is written as the number 2 and not as a character.
        std::visit([&](auto member) { doc.SetAttribute(element, p.attribute, +(m_agent.*member)); },
                   p.member);
        // The reply prefix is shown beside the quoting switch.
        if (std::string(p.attribute) == "QuoteMsgInReply")
            doc.SetAttribute(element, "ReplyQuotedPrefix", m_agent.replyQuotedPrefix);
        if (withRefresh && std::string(p.attribute) == "UseAutoFill")
            doc.SetAttribute(element, "RefreshLeftPane", 0);
    }
    for (int i = 0; i < kViewColumnCount; ++i)
        doc.SetAttribute(element, kViewColumns[i], m_viewColumns[i] ? 1 : 0);
}

// The general settings go out twice, into the page document and into the script document; only the
// second carries RefreshLeftPane.
void CAgents::GeneratePreferencesXML() {
    CXMLDocument& doc = PageDoc();
    const int32_t agentId = m_agent.id;
    if (OnPage(variants::Agents::GeneralPreferences)) {
        WritePreferenceAttributes(doc, CXMLChild(doc, "Agent").Element(), false);
        {
            // The columns by the names the column editor gives them.
            CXMLScope names(doc, "ColumnNames");
            // This list has its own count and names from CTBVInfo, separate from kViewColumns.
            for (int i = 0; i < domain::CTBVInfo::kShowCount; ++i)
                CXMLChild(doc, "Column")
                    .Attr("ID", domain::CTBVInfo::kShowNames[i])
                    .Attr("Name", domain::CTBVInfo::kShowLabels[i]);
        }
        // The script document stays inside its "Agent" element.
        CXMLDocument& second = m_request->m_scriptDoc;
        second.AddElement("Agent");
        WritePreferenceAttributes(second, second.GetCurrent(), true);
        ListStyleSheets();
        ListAgentAccessibleTicketBoxNames(agentId, 3, doc, 0);
    } else if (OnPage(variants::Agents::SignaturePreferences)) {
        ListSignatures(agentId, doc, false, 0);
        ListAgentAccessibleTicketBoxNames(agentId, 3, doc, 0);
        ListAllTicketCategories(doc);
    } else {
        CXMLChild(doc, "Agent").Attr("ID", agentId).Attr("Name", m_agent.name);
    }
}

// Every table field with a name is required. On the signature page the form's own agent id
// replaces the one in m_agent, so later steps work on that agent.
void CAgents::ReadPreferencesForm() {
    CISAPIData& r = *m_request;
    if (OnPage(variants::Agents::GeneralPreferences)) {
        for (const PreferenceField& p : kPreferences) {
            if (!p.field) continue;
            std::visit(
                [&](auto member) {
                    form::ReadField(r, FormSource::Xml, p.field, kRequired, {}, &(m_agent.*member));
                },
                p.member);
            if (std::string(p.field) == "QuoteMsgInReply") kQuotePrefixField.ReadInto(r, m_agent);
        }
        for (int i = 0; i < kViewColumnCount; ++i)
            form::ReadField(r, FormSource::Xml, kViewColumns[i], kRequired, {}, &m_viewColumns[i]);
    } else if (OnPage(variants::Agents::SignaturePreferences)) {
        SignatureForm form = kSignatureForm.Read(r);
        kSignatureIdForm.ReadInto(r, form);
        m_action = form.action;
        m_agent.id = form.agentId;
        m_signatureId = form.signatureId;
    }
}

void CAgents::SavePreferences() {
    const Agent& a = m_agent;
    const int32_t agentId = a.id;
    if (OnPage(variants::Agents::GeneralPreferences)) {
        CDbTransaction transaction(Db());
        // Zero changed rows means no set is stored yet, and the insert follows. The update takes
        // the agent id last, the insert takes it first.
        const long viewChanged = std::apply(
            [&](auto... show) { return kSaveView.Execute(Db(), show..., agentId); }, m_viewColumns);
        // The first save stores the set, which the page showed as every column till then.
        if (viewChanged == 0)
            std::apply([&](auto... show) { kAddView.Execute(Db(), agentId, show...); },
                       m_viewColumns);

        // The stored style must be read before the update below overwrites it, or the two would
        // always match. With 1 stored and 2 posted, an agent saving his own settings gets a
        // "Refresh" element.
        const std::optional<int32_t> storedStyle = kStyleSheetOf.One(Db(), agentId);
        if (!storedStyle) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
        if (*storedStyle != a.styleSheetId && agentId == SessionAgentID())
            CXMLChild(PageDoc(), "Refresh");

        // Zero rows here means the agent does not exist; the throw comes before Commit, so the
        // column set written above is not committed either.
        if (kSavePreferences.Execute(Db(), a.maxReportRowsPerPage, a.quoteMsgInReply,
                                     a.styleSheetId, a.replyQuotedPrefix, a.newMessageFormat,
                                     a.forceSpellCheck, a.signatureTopReply, a.usePreviewPane,
                                     a.showMessagesInbound, a.closeTicket, a.routeToInbox,
                                     a.outboxHoldTime, a.useMarkAsRead, a.markAsReadSeconds,
                                     a.useAutoFill, a.defaultTicketBoxId, a.defaultTicketDblClick,
                                     a.readReceipt, a.deliveryConfirmation, agentId) == 0)
            ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
        transaction.Commit();

        // Sessions are touched only after the commit, so a reload finds the saved values. Any
        // saved agent is marked for refresh, but only the agent's own current session is reloaded
        // at once.
        if (m_request->m_sessions) {
            m_request->m_sessions->SetRefreshPending(agentId);
            if (m_request->m_agentSession && agentId == SessionAgentID())
                m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession, Db());
        }
        return;
    }
    if (!OnPage(variants::Agents::SignaturePreferences)) return;
    // The action is looked up again because the form read has replaced m_action; one without an
    // entry changes nothing.
    if (const SignatureAction* signatureAction = FindSignatureAction(m_action))
        (this->*signatureAction->run)();
}

// Checks access itself because the agent id now comes from the form. The outer optional is empty
// when the agent is missing, the inner one when no default is stored. With 5 stored, choosing 5
// writes 0 and choosing 7 writes 7; with none stored, 5 writes 5.
void CAgents::MakeDefaultSignature() {
    const int32_t agentId = m_agent.id;
    RequireAccess(kObjectAgent, agentId, kAccessChange);
    const std::optional<std::optional<int32_t>> stored = kDefaultSignatureOf.One(Db(), agentId);
    if (!stored) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    // Choosing the default again clears it.
    const int32_t chosen = *stored == m_signatureId ? 0 : m_signatureId;
    if (kSetDefaultSignature.Execute(Db(), chosen, agentId) == 0)
        ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    InvalidateSignatures(true);
}

void CAgents::DeleteSignature() {
    // Without a positive id there is nothing to delete, and the request ends without an error.
    if (m_signatureId <= 0) return;
    // The owner must be looked up before the delete, since it is read by the signature's id.
    const std::optional<SignatureOwner> owner = kSignatureOwner.One(Db(), m_signatureId);
    if (!owner) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    if (owner->agentId != 0)
        RequireAccess(kObjectAgent, owner->agentId, kAccessChange);
    else
        RequireAccess(kObjectGroup, 0, kAccessChange);
    kDeleteSignature.Execute(Db(), m_signatureId);
    InvalidateSignatures(true);
}
