// Ticket-box administration: list, show, insert, update and delete boxes with their hanging
// rows, and the bulk operations over all tickets of a box. Nothing here runs in a transaction:
// a failure leaves the steps already done in place.
#include "pages/tickets/TicketBox.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/Access.h"
#include "domain/Actor.h"
#include "domain/AgentFns.h"
#include "domain/PersonalDataFns.h"
#include "domain/TBVInfo.h"
#include "domain/TicketBoxViewFns.h"
#include "domain/TicketBulkFns.h"
#include "domain/TicketFieldFns.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/BoxViews.h"
#include "pages/framework/ListChoice.h"
#include "pages/tickets/TicketBox.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// This box keeps its stored name and description in Update, and Delete refuses it.
constexpr int kDefaultBox = 1;

// The box changed or went away under the request.
[[noreturn]] void FailChanged() {
    ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
}

// Actions of the list page. Run writes the list after them in any case, so they need not answer
// themselves.
const CActionMap<CTicketBox> kListActions{
    {"delete", &CTicketBox::Delete},
};
// Actions of the edit page. Once one of them has run, Run returns without writing the form, so an
// action that has something to report writes it itself.
const CActionMap<CTicketBox> kEditActions{
    {"update", &CTicketBox::Update},
    {"insert", &CTicketBox::Insert},
    {"move", &CTicketBox::MoveAllTickets},
    {"deleteAll", &CTicketBox::DeleteAllTickets},
    {"modify", &CTicketBox::ChangeStateOfAllTickets},
};

}  // namespace

// The working state of one request. Query fills it from the database and ReadForm from the posted
// form; GenerateXML and the Save methods then read it without caring which of the two it was. An
// id of 0 stands for a box not yet stored.
struct CTicketBox::EditedBox {
    int id = 0;
    Box row;
    std::string stdResponseSubject;
    std::vector<FieldSetting> fields;
    std::vector<AutoAction> actions;
    std::vector<PersonalDataRow> personalData;
    std::vector<int> agentIds;
    // The first numbers free for rows added in the form: one above the highest in use when read by
    // Query, the posted maxId when read by ReadForm.
    int nextPersonalDataId = 0;
    int nextAutoActionId = 0;
    // Set by Delete and written out by List, which runs after it in the same request.
    bool refreshLeftPane = false;
    bool assignDefaultValues = false;
};

// The ticket starts with id 0 and is only a carrier: the bulk operations point it at one ticket
// after another with SetId.
CTicketBox::CTicketBox(CISAPIData* request)
    : CXMLDataClass(request), m_box(std::make_unique<EditedBox>()), m_ticket(Actor(), 0) {}

// Defined here, where EditedBox is complete, because unique_ptr needs the full type to destroy it.
CTicketBox::~CTicketBox() = default;

int CTicketBox::Run(PageEntry_t& entry) {
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    m_box->id = target.id;
    if (entry.variant.As<variants::ListEdit>() != variants::ListEdit::Edit) {
        // The action runs before the list is read, so a deleted box is already gone from the
        // answer.
        kListActions.Dispatch(*this, target.action);
        List();
        return 0;
    }
    if (kEditActions.Dispatch(*this, target.action)) return 0;
    if (m_box->id != 0) {
        Query();
    } else {
        GenerateXML();
        entry.title = "New TicketBox";
    }
    return 0;
}

void CTicketBox::List() {
    // Boxes that the count query returns no row for are missing from this map, and are written
    // with a count of 0 below.
    std::map<int, int> counts;
    for (const BoxCount& c : kLiveCounts.All(Db())) counts[c.box] = c.count;
    CXMLDocument& doc = PageDoc();
    for (const ListRow& row : kList.All(Db())) {
        const auto count = counts.find(row.id);
        CXMLChild(doc, "TicketBox")
            .Attrs(row)
            .Attr("InUse", row.assigned ? 1 : 0)
            .Attr("Count", count == counts.end() ? 0 : count->second);
    }
    CXMLChild(doc, "RefreshLeftPane").Attr("Value", m_box->refreshLeftPane ? 1 : 0);
}

// Loads the stored box with its hanging rows and writes the form. A box that no longer exists
// fails before anything is written.
void CTicketBox::Query() {
    const std::optional<Box> stored = kBox.One(Db(), m_box->id);
    if (!stored) FailChanged();
    m_box->row = *stored;
    // 0 means that no standard response is chosen; a chosen one that cannot be found leaves the
    // subject empty.
    if (m_box->row.autoReplyWithStdResponse != 0)
        m_box->stdResponseSubject =
            kResponseSubject.One(Db(), m_box->row.autoReplyWithStdResponse).value_or("");
    m_box->fields = kFieldSettings.All(Db(), m_box->id);
    m_box->actions = kAutoActions.All(Db(), m_box->id);
    // With actions 3 and 7 the next number is 8; without actions it stays 0.
    for (const AutoAction& a : m_box->actions)
        m_box->nextAutoActionId = std::max(m_box->nextAutoActionId, a.id + 1);
    // Personal data of a box is kept under the negated box id, so box 5 uses -5. Loading, saving
    // and dropping must all use the same sign, or the rows are not found again.
    const auto personalData = kPersonalData.All(Db(), -m_box->id);
    m_box->personalData.assign(personalData.begin(), personalData.end());
    for (const PersonalDataRow& p : m_box->personalData)
        m_box->nextPersonalDataId = std::max(m_box->nextPersonalDataId, p.PersonalDataID + 1);
    GenerateXML();
}

void CTicketBox::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    {
        const Box& r = m_box->row;
        // Escaped in a copy, so that the subject held in m_box stays as it was read.
        CORVString subject(m_box->stdResponseSubject.c_str());
        subject.EscapeJavaScript(true);
        CXMLScope box(doc, "TicketBox");
        box.Attr("ID", m_box->id)
            .Attrs(r)
            .Attr("MaxPersonalDataID", m_box->nextPersonalDataId)
            .Attr("MaxAutoActionID", m_box->nextAutoActionId)
            .Attr("MessageDestinationID", r.messageDestinationId)
            .Attr("AutoReplyStdResponseName", subject.c_str());
        for (const PersonalDataRow& p : m_box->personalData) WritePersonalData(p);
        for (const FieldSetting& f : m_box->fields) CXMLChild(doc, "TicketFields").Attrs(f);
        for (const AutoAction& a : m_box->actions) CXMLChild(doc, "AutoActions").Attrs(a);
    }

    ListTicketBoxHeaders();
    ListTicketBoxFooters();
    ListTicketBoxOwners();
    ListTicketBoxNames(doc);
    ListPersonalDataTypes();
    ListAutoActionTypes();
    ListAutoActionEvents();
    ListTicketStates();

    {
        // The same element name as the settings inside TicketBox above, but here it holds every
        // field there is to choose from. The scope above is closed first, so the two do not nest.
        CXMLScope fields(doc, "TicketFields");
        for (const IdName& f : kTicketFields.All(Db()))
            CXMLChild(doc, "TicketField").Attr("ID", f.id).Attr("Description", f.name);
    }
    ListStdResponseChoices();

    ListMessageDestinations();
    // Must follow ListMessageDestinations, as it puts its entry at the head of the list written
    // there.
    PutChoiceFirst(doc, "MessageDestinations", "MessageDestination", "Address",
                   "Select Message Destination");

    ShowAgents();
}

// The agents who see the box ("Group") and the others ("AgentNames"), each with whether he may
// view the box: the form names those who may not, so that nobody gets a box in his menu that
// answers "Access denied". A new box starts in its creator's menu.
void CTicketBox::ShowAgents() {
    CXMLDocument& doc = PageDoc();
    std::vector<IdName> viewers, others;
    if (m_box->id != 0) {
        viewers = kViewers.All(Db(), m_box->id);
        others = kOthers.All(Db(), m_box->id);
    } else {
        // A box without an id has no views to query, so the enabled agents are split here: the
        // session's agent goes to the viewers and everyone else to the others.
        for (const IdName& a : kEnabledAgents.All(Db()))
            (a.id == SessionAgentID() ? viewers : others).push_back(a);
    }
    for (const auto& [element, agents] : {std::pair{"Group", &viewers}, {"AgentNames", &others}}) {
        CXMLScope group(doc, element);
        for (const IdName& a : *agents)
            CXMLChild(doc, "Agent")
                .Attr("ID", a.id)
                .Attr("Name", a.name)
                .Attr("MayView", MayView(a.id) ? 1 : 0);
    }
}

// Judges the rights of the agent given, not those of the session's agent, by building an actor for
// him with his own administrator flag.
bool CTicketBox::MayView(int agentId) {
    // A new box follows the default rights of ticket boxes, which id 0 names.
    domain::CActor agent(Db(), agentId, domain::IsAgentAdmin(Db(), agentId));
    return agent.Level(kObjectTicketBox, m_box->id) >= kAccessView;
}

// Only agents being added are checked. One who already has the box in his menu passes even if he
// may no longer view it, so an old entry does not block saving. With existing views 2 and 3 and a
// posted list of 3 and 9, only 9 is tested. Both callers run this before their first write, so a
// refusal leaves the box untouched.
void CTicketBox::RequireAgentsMayView() {
    const std::vector<int32_t> existing =
        m_box->id == 0 ? std::vector<int32_t>{} : kViewerIds.All(Db(), m_box->id);
    for (int agentId : m_box->agentIds) {
        if (std::find(existing.begin(), existing.end(), agentId) != existing.end()) continue;
        if (MayView(agentId)) continue;
        std::string name;
        GetAgentName(agentId, name);
        CORVString text;
        text.Format(
            "%s may not view this ticket box, so it cannot go into that agent's menu. Give %s "
            "view rights on the box (Access rights) first.",
            name.c_str(), name.c_str());
        ORV_THROW(kErrRequiredValue, text, 0, "AgentIDCollection");
    }
}

// Fills m_box from the form. The lists are appended to, so it must run on a fresh m_box, once per
// request.
void CTicketBox::ReadForm() {
    const CISAPIData& r = *m_request;
    // The default box's name and description are not taken from the form; Update fills them in
    // from the stored row.
    if (m_box->id != kDefaultBox) kNameForm.ReadInto(r, m_box->row);
    kBoxForm.ReadInto(r, m_box->row);
    m_box->row.maxRecordsSize = 0;
    m_box->assignDefaultValues = kExtraForm.Read(r).assignDefaultValues == 1;

    // The address is optional: an empty one passes, and only a filled one must be valid.
    if (!m_box->row.defaultEmailAddress.empty() &&
        !CORVString(m_box->row.defaultEmailAddress.c_str()).IsValidEmailAddress()) {
        CORVString text;
        text.Format("The email address specified [%s] is invalid",
                    m_box->row.defaultEmailAddress.c_str());
        ORV_THROW(kErrRequiredValue, text, 0, "DefaultEmailAddress");
    }

    // The list form gives the ids, and each id then selects the group of form fields that belongs
    // to it. Actions and personal data below follow the same pattern.
    for (int id : kFieldListForm.Read(r).ids) {
        FieldSetting& f = m_box->fields.emplace_back(kFieldSettingForm.Read(r, id));
        f.fieldId = id;
    }
    const IdListForm actions = kActionListForm.Read(r);
    m_box->nextAutoActionId = actions.maxId;
    for (int id : actions.ids) {
        AutoAction& a = m_box->actions.emplace_back(kAutoActionForm.Read(r, id));
        a.id = id;
    }
    const IdListForm personal = kPersonalDataListForm.Read(r);
    m_box->nextPersonalDataId = personal.maxId;
    for (int id : personal.ids) {
        PersonalDataRow& p = m_box->personalData.emplace_back(kPersonalDataForm.Read(r, id));
        p.PersonalDataID = id;
    }
    m_box->agentIds = kAgentListForm.Read(r).ids;
}

// A stored box is compared with the others only, so saving it under its unchanged name is no
// conflict.
bool CTicketBox::IsNameTaken() {
    return m_box->id == 0 ? kNamed.One(Db(), m_box->row.name).has_value()
                          : kOtherNamed.One(Db(), m_box->row.name, m_box->id).has_value();
}

void CTicketBox::Insert() {
    // The id is cleared first, whatever the request named, because IsNameTaken and
    // RequireAgentsMayView take 0 to mean a new box.
    m_box->id = 0;
    ReadForm();
    if (IsNameTaken()) ORV_THROW(kErrConflict, "Name must be unique", 1, "");
    RequireAgentsMayView();
    // The box row and its access object refer to each other. The object comes first because its id
    // is a column of the box, and CompleteAccessObject adds the box id once the insert has
    // produced it.
    const int32_t objectId =
        domain::AddAccessObject(Db(), kObjectTicketBox, NewObjectRights::FollowDefaults);
    m_box->row.waterMarkStatus = 0;
    m_box->row.maxRecordsSize = 0;
    // Columns() is unpacked into the statement's parameters in order with objectId last, so a
    // column added to Box must take the same place in the insert.
    std::apply([&](const auto&... column) { kInsertBox.Execute(Db(), column..., objectId); },
               m_box->row.Columns());
    // Must be read straight after the insert, because the saves below insert rows of their own.
    m_box->id = LastInsertId(Db());

    domain::CompleteAccessObject(Db(), objectId, m_box->id);

    SaveFieldSettings();
    SaveAutoActions();
    if (m_box->assignDefaultValues) ApplyDefaultValues();
    domain::SavePersonalData(Db(), -m_box->id, m_box->personalData);
    SaveAgentViews();
    // Everyone who may read the new box sees it in his menu; he may stop watching it later.
    GiveViewsOfReadableBoxes(Db(), 0, m_box->id);
    InvalidateTicketBoxes(false);
    // A new box cannot have been in the agent's menu before, hence false: the menu is refreshed if
    // he has a view of it now.
    AnswerOwnViewChange(false);
}

void CTicketBox::Update() {
    ReadForm();
    if (m_box->id != kDefaultBox && IsNameTaken())
        ORV_THROW(kErrConflict, "Name must be unique", 1, "");
    // The stored row is needed for the values the form may not change, and shows whether the box
    // still exists.
    const std::optional<Box> found = kBox.One(Db(), m_box->id);
    if (!found) FailChanged();
    RequireAgentsMayView();
    const Box& stored = *found;
    if (m_box->id == kDefaultBox) {
        m_box->row.name = stored.name;
        m_box->row.description = stored.description;
    }
    // While a feature is switched off its detail settings keep their stored values, whatever the
    // form posted, so they are still there when it is switched on again. The auto-reply settings
    // below are treated alike.
    if (!m_box->row.ageAlertingEnabled)
        m_box->row.ageAlertingThresholdMins = stored.ageAlertingThresholdMins;
    if (!m_box->row.autoReplyEnable) {
        m_box->row.autoReplyWithStdResponse = stored.autoReplyWithStdResponse;
        m_box->row.autoReplyThreshHoldMins = stored.autoReplyThreshHoldMins;
        m_box->row.autoReplyQuoteMsg = stored.autoReplyQuoteMsg;
        m_box->row.autoReplyCloseTicket = stored.autoReplyCloseTicket;
        m_box->row.autoReplyInTicket = stored.autoReplyInTicket;
    }
    m_box->row.waterMarkStatus = stored.waterMarkStatus;
    // Turning auto-replies on answers only new tickets unless the form asks otherwise.
    if (!stored.autoReplyEnable && m_box->row.autoReplyEnable &&
        kReplyForm.Read(*m_request).replyToExisting == 0)
        domain::MarkBoxTicketsAutoReplied(Db(), m_box->id);
    const long changed = std::apply(
        [this](const auto&... column) { return kUpdateBox.Execute(Db(), column..., m_box->id); },
        m_box->row.Columns());
    // No row changed means that the box went away after it was read above.
    if (changed == 0) FailChanged();

    SaveFieldSettings();
    SaveAutoActions();
    if (m_box->assignDefaultValues) ApplyDefaultValues();

    domain::SavePersonalData(Db(), -m_box->id, m_box->personalData);
    for (const PersonalDataRow& p : m_box->personalData)
        m_box->nextPersonalDataId = std::max(m_box->nextPersonalDataId, p.PersonalDataID + 1);
    // Must be asked before SaveAgentViews, which may add or remove this very view.
    const bool hadOwnView = HasOwnView();
    SaveAgentViews();
    InvalidateTicketBoxes(false);
    AnswerOwnViewChange(hadOwnView);
}

// Replaces the whole set: the stored settings are cleared and the posted ones added, so a field
// missing from the form loses its setting.
void CTicketBox::SaveFieldSettings() {
    kClearFieldSettings.Execute(Db(), m_box->id);
    for (const FieldSetting& f : m_box->fields)
        kAddFieldSetting.Execute(Db(), m_box->id, f.fieldId, f.isRequired, f.isViewed, f.setDefault,
                                 f.defaultValue);
}

// Replaced as a whole like the field settings. The posted action ids are not passed to the insert.
void CTicketBox::SaveAutoActions() {
    kClearAutoActions.Execute(Db(), m_box->id);
    for (const AutoAction& a : m_box->actions)
        kAddAutoAction.Execute(Db(), m_box->id, a.val, a.freq, a.eventId, a.typeId, a.targetId);
}

// Unlike the settings, views are compared and not replaced, so a view that stays keeps its row.
// With existing views 2 and 3 and a posted list of 3, 9 and 9, agent 9 gets one view, 2 loses his
// and 3 is left alone.
void CTicketBox::SaveAgentViews() {
    const std::vector<int32_t> existing = kViewerIds.All(Db(), m_box->id);
    std::set<int> present(existing.begin(), existing.end());
    for (int agentId : m_box->agentIds) {
        // A list naming an agent twice must not give the agent two views of the box.
        if (!present.insert(agentId).second) continue;
        kAddView.Execute(Db(), agentId, m_box->id, kViewTicketBox, kSortDate);
    }
    // Walks the views as they were before the additions, so only old ones can be removed.
    for (int agentId : existing)
        if (std::find(m_box->agentIds.begin(), m_box->agentIds.end(), agentId) ==
            m_box->agentIds.end())
            kDeleteView.Execute(Db(), agentId, m_box->id);
}

bool CTicketBox::HasOwnView() {
    return m_box->id != 0 && kOwnView.One(Db(), SessionAgentID(), m_box->id).has_value();
}

// Both directions count: the value is 1 when the agent gained the box as well as when he lost it,
// and 0 when nothing changed for him.
void CTicketBox::AnswerOwnViewChange(bool hadOwnView) {
    // The saving agent's own menu shows the change at once, without a new login.
    CXMLChild(PageDoc(), "RefreshLeftPane").Attr("Value", HasOwnView() != hadOwnView ? 1 : 0);
}

// Reads the defaults from the database, so SaveFieldSettings must have run first. Each live ticket
// gets each default, one call apiece: 200 tickets and 3 defaults make 600 calls.
void CTicketBox::ApplyDefaultValues() {
    const std::vector<FieldDefault> defaults = kFieldDefaults.All(Db(), m_box->id);
    if (defaults.empty()) return;
    for (int ticket : kLiveTickets.All(Db(), m_box->id))
        for (const FieldDefault& d : defaults)
            domain::SetTicketFieldValue(Db(), ticket, d.fieldId, d.value);
}

void CTicketBox::Delete() {
    // Refuses both 0, which names no box, and the default box 1, which takes over the tickets of
    // deleted boxes.
    if (m_box->id < 2) FailChanged();
    // The outer optional is empty when the box has no row, the inner one when its object column is
    // null; either ends the request. The id is fetched now because the box row is gone by the time
    // the object is removed.
    const std::optional<std::optional<int32_t>> object = kObjectOf.One(Db(), m_box->id);
    if (!object || !*object) FailChanged();
    const int32_t objectId = **object;
    const std::string opt = kDeleteForm.Read(*m_request).opt;
    // Tested before the tickets are moved, so a box still used by a routing rule is left as it
    // was.
    if (kRoutingRules.One(Db(), m_box->id))
        ORV_THROW(kErrInvalid, "TicketBox is in use by a Routing Rule", 1, "");

    // The tickets leave before the box row is deleted, so none of them is left pointing at a
    // missing box.
    domain::MoveBoxTicketsToDefault(Db(), m_box->id, opt == "delete");
    if (kDeleteBox.Execute(Db(), m_box->id) <= 0) FailChanged();
    // Asked before the hanging rows are deleted, since the agent's own view of the box may be
    // among them.
    if (kOwnView.One(Db(), SessionAgentID(), m_box->id)) m_box->refreshLeftPane = true;
    for (const auto& hanging : kDeleteHanging) hanging.Execute(Db(), m_box->id);
    domain::RemoveAccessObject(Db(), objectId);
    domain::DropPersonalDataOf(Db(), -m_box->id);
    InvalidateTicketBoxes(true);
}

void CTicketBox::MoveAllTickets() {
    const int newBox = kBulkForm.Read(*m_request).newBox;
    // The list is read in full before the loop, so moving tickets out of the box does not disturb
    // it. It comes from kTickets, while the other two bulk operations read the live tickets.
    for (int ticket : kTickets.All(Db(), m_box->id)) {
        m_ticket.SetId(ticket);
        m_ticket.SetTicketBox(newBox);
    }
}

void CTicketBox::DeleteAllTickets() {
    if (m_box->id == 0) FailChanged();
    // Tickets are deleted one by one through the ticket object, as in the other bulk operations,
    // so a failure part way leaves the earlier ones deleted.
    for (int ticket : kLiveTickets.All(Db(), m_box->id)) {
        m_ticket.SetId(ticket);
        m_ticket.Delete(false);
    }
}

void CTicketBox::ChangeStateOfAllTickets() {
    if (m_box->id == 0) FailChanged();
    const StateForm form = kStateForm.Read(*m_request);
    // An old state of 0 means any state: all live tickets of the box are then taken.
    const std::vector<int32_t> tickets =
        form.oldState != 0 ? kLiveTicketsInState.All(Db(), m_box->id, form.oldState)
                           : kLiveTickets.All(Db(), m_box->id);
    for (int ticket : tickets) {
        m_ticket.SetId(ticket);
        // Each state is reached through the ticket's own method for it. A new state not listed
        // here leaves the tickets as they are.
        switch (form.newState) {
            case kTicketClosed:
                m_ticket.Close();
                break;
            case kTicketOpen:
                m_ticket.Open(true);
                break;
            case kTicketOnHold:
                m_ticket.OnHold();
                break;
            case kTicketEscalated:
                m_ticket.Escalate();
                break;
            default:
                break;
        }
    }
}
