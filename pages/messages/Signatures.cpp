// Signatures of agents and groups: the lists, the edit form, saving with unique names and one
// default per owner and object, and deleting. The cached signature lists are flagged for
// reloading after each change.
#include "pages/messages/Signatures.h"

#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ListCache.h"
#include "pages/messages/Signatures.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"
#include "runtime/SessionManager.h"

namespace {

// Run takes a signature ID from the link or the first ticked box into m_id, then lists, deletes,
// shows the form or saves. A signature's owner is the group when groupId is not 0 and the agent
// otherwise, and RequireOwnerAccess applies that rule wherever a stored signature is opened or
// changed. Save builds a whole row from the posted form, tests it for clashes and inserts it when
// its ID is 0 or updates it otherwise. List and Show both end with the ticket box and category
// names, so that the page can name what an ActualID points to. Save and Delete invalidate the
// cached lists last, once their statement has succeeded.
[[noreturn]] void FailMissing() {
    ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
}

[[noreturn]] void FailInvalid(const char* message, const char* field) {
    ORV_THROW(kErrRequiredValue, message, 0, field);
}

}  // namespace

int CSignatures::Run(PageEntry_t& entry) {
    // A linked ID wins over ticked boxes. With neither, m_id stays 0, which Show takes as a
    // request for a new signature.
    if (const std::optional<int> linked = kLinkForm.Read(*m_request).id) {
        m_id = *linked;
    } else if (const std::vector<int> ids = kSelectionForm.Read(*m_request).ids; !ids.empty()) {
        m_id = ids.front();  // the first of the ticked signatures
    }
    // An action that is not in the map, an empty one included, falls through to List. A handled
    // delete writes no list itself.
    static const CActionMap<CSignatures> kListActions{{"delete", &CSignatures::Delete}};
    const std::string action = kActionForm.Read(*m_request).action;

    if (entry.variant.As<variants::ListEdit>() != variants::ListEdit::Edit) {
        if (!kListActions.Dispatch(*this, action)) List();
    } else if (m_request->IsXMLRequest()) {
        Save();
    } else {
        if (m_id == 0) entry.title = "New Signature";
        Show();
    }
    return 0;
}

// A request without a browser session counts as another browser. rfind with position 0 can match
// only at the start, so this is a prefix test.
bool CSignatures::IsInternetExplorer(const CISAPIData* request) {
    return request->m_browserSession &&
           request->m_browserSession->UserAgent.rfind("Internet.Explorer", 0) == 0;
}

std::string CSignatures::TextForEditor(const std::string& text, bool internetExplorer) {
    if (internetExplorer) return text;
    // Markup means a '<' with a '>' somewhere after it. "<b>Hi</b>" is returned as it is, while "5
    // > 3 < 4" has no '>' after its first '<' and is converted.
    const size_t lt = text.find('<');
    if (lt != std::string::npos && text.find('>', lt) != std::string::npos) return text;
    CORVString html(text);
    html.TextToHtml();
    return html.str();
}

void CSignatures::RequireOwnerAccess(int agentId, int groupId, AccessLevel level) {
    // The group decides alone when it is set, and agentId is then ignored. With both 0 the check
    // is made on agent 0, so Save refuses an owner of 0 before it calls this for a new owner.
    if (groupId != 0)
        RequireAccess(kObjectGroup, groupId, level);
    else
        RequireAccess(kObjectAgent, agentId, level);
}

void CSignatures::ListTicketObjects() {
    CXMLDocument& doc = PageDoc();
    ListTicketBoxNames(doc);
    std::string xml;
    m_request->m_cache->m_TicketCategoryNames.GetXML(xml);
    // An empty cache answer is replaced by an empty element, so that AddSubDocument is given a
    // well-formed document.
    if (xml.empty()) xml = "<TicketCategoryNames/>";
    doc.AddSubDocument(xml, false, true);
}

void CSignatures::List() {
    const OwnerForm owner = kOwnerForm.Read(*m_request);
    const int agentId = owner.agentId, groupId = owner.groupId;

    CXMLDocument& doc = PageDoc();
    {
        CXMLScope parameters(doc, "Parameters");
        parameters.Attr("GroupID", groupId);
        std::string name;
        GetGroupName(groupId, name);
        parameters.Attr("GroupName", name).Attr("AgentID", agentId);
        // Cleared between the look-ups, so that the group's name cannot show up as the agent's
        // when no agent is found.
        name.clear();
        GetAgentName(agentId, name);
        parameters.Attr("AgentName", name);
    }

    std::vector<SignatureRow> rows;
    // The group is tried first, so a request that names both owners lists the group's signatures.
    // Access is checked before each query, and the list across all owners needs an administrator.
    if (groupId != 0) {
        RequireAccess(kObjectGroup, groupId, kAccessView);
        rows = kOfGroup.All(Db(), groupId);
    } else if (agentId != 0) {
        RequireAccess(kObjectAgent, agentId, kAccessView);
        rows = kOfAgent.All(Db(), agentId, agentId);
    } else {
        RequireAdmin();
        rows = kAll.All(Db());
    }
    for (const SignatureRow& row : rows) {
        CXMLScope signature(doc, row.groupId != 0 ? "GroupSignature" : "AgentSignature");
        signature.Attr("ID", row.id).Attr("AgentID", row.agentId);
        AddAgentNameAttrib("AgentName", row.agentId, "");
        signature.Attr("GroupID", row.groupId);
        AddGroupNameAttrib("GroupName", row.groupId);
        signature.Attr("Name", row.name)
            .Attr("ActualID", row.actualId)
            .Attr("ObjectTypeID", row.objectTypeId)
            .Text(row.signature, true);
    }
    ListTicketObjects();
}

void CSignatures::Show() {
    SignatureRow row;
    if (m_id != 0) {
        const std::optional<SignatureRow> stored = kOne.One(Db(), m_id);
        if (!stored) FailMissing();
        row = *stored;
        // The owner comes from the stored row, not from the request, so an ID cannot be paired
        // with an owner the agent happens to have access to.
        RequireOwnerAccess(row.agentId, row.groupId, kAccessChange);
    } else {
        const OwnerForm owner = kOwnerForm.Read(*m_request);
        row.agentId = owner.agentId;
        row.groupId = owner.groupId;
    }
    // askGroup opens a new form as a group form before a group is known. groupId is 0 then, so
    // ownerId is 0 and the names of the groups are offered below.
    const bool group = row.groupId != 0 || kGroupSwitch.Read(*m_request).askGroup != 0;

    CXMLDocument& doc = PageDoc();
    const int ownerId = group ? row.groupId : row.agentId;
    {
        CXMLScope owner(doc, "Signatures");
        owner.Attr("Type", group ? "Group" : "Agent").Attr("ID", ownerId);
        std::string name;
        if (group)
            GetGroupName(ownerId, name);
        else
            GetAgentName(ownerId, name);
        owner.Attr("Name", name);
        CXMLChild(doc, "Signature")
            .Attr("ID", row.id)
            .Attr("Name", row.name)
            .Attr("ActualID", row.actualId)
            .Attr("ObjectTypeID", row.objectTypeId)
            .Text(TextForEditor(row.signature, IsInternetExplorer(m_request)), true);
    }

    if (m_id == 0 && ownerId == 0) {
        if (group)
            ListGroupNames();
        else
            ListAllAgentNames();
    }
    ListTicketObjects();
}

void CSignatures::Save() {
    SignatureRow row;
    const SaveForm form = kSaveForm.Read(*m_request);
    CORVString stored(form.text);
    stored.ConvertTempIdImages(false);
    row.signature = stored.str();
    row.name = form.name;

    // The type decides which of the two owner fields receives ownerId. The other keeps its initial
    // value, and the later tests of groupId rely on that.
    if (form.type == "Group")
        row.groupId = form.ownerId;
    else if (form.type == "Agent")
        row.agentId = form.ownerId;
    else
        FailMissing();
    const PlaceForm place = kPlaceForm.Read(*m_request);
    // The row to save is named by this form, not by m_id: 0 inserts, another ID updates.
    row.id = place.id;

    int objectId = 0;
    if (place.tbOrTc == "Tb") {
        objectId = kBoxForm.Read(*m_request).objectId;
        row.objectTypeId = kObjectTicketBox;
    } else {
        objectId = kCategoryForm.Read(*m_request).objectId;
        row.objectTypeId = kObjectTicketCategory;
    }
    if (objectId == 1)
        FailInvalid("Default Signatures cannot be associated with Unassigned Objects",
                    "Unassigned Objects");
    // Type and object are set or emptied together. A signature that is no default gets actualId 0,
    // which also skips the test for a duplicate default below.
    if (objectId != 0) {
        row.actualId = objectId;
    } else {
        row.actualId = 0;
        row.objectTypeId = kObjectNone;
    }

    const bool group = row.groupId != 0;
    // In both statement arrays index 0 serves agents and index 1 groups, and a row in the answer
    // means a clash. Both tests run before the write, for new and changed signatures alike.
    if (kNameTaken[group ? 1 : 0].One(Db(), row.name, row.id, form.ownerId))
        FailInvalid("Signature names must be unique", "Name");
    if (row.objectTypeId > 0 && row.actualId > 0 &&
        kDefaultTaken[group ? 1 : 0].One(Db(), row.id, row.objectTypeId, row.actualId,
                                         form.ownerId))
        FailInvalid("Duplicate default signature detected", "Object");

    if (row.id == 0) {
        if (form.ownerId == 0) FailMissing();
        RequireOwnerAccess(row.agentId, row.groupId, kAccessChange);
        kInsert.Execute(Db(), row.groupId, row.agentId, row.objectTypeId, row.actualId, row.name,
                        row.signature);
    } else {
        const std::optional<SignatureRow> before = kOne.One(Db(), row.id);
        if (!before) FailMissing();
        // A change needs access to the present owner and to the new one. Moving a signature from
        // agent 5 to group 3 checks agent 5 here and group 3 below; checking the new owner alone
        // would let an agent take over a signature of someone else.
        RequireOwnerAccess(before->agentId, before->groupId, kAccessChange);
        if (form.ownerId == 0) FailMissing();
        RequireOwnerAccess(row.agentId, row.groupId, kAccessChange);
        // A count other than 1 means the row has gone since it was read above. The failure leaves
        // the cached lists as they are.
        if (kUpdate.Execute(Db(), row.groupId, row.agentId, row.objectTypeId, row.actualId,
                            row.name, row.signature, row.id) != 1)
            FailMissing();
    }
    InvalidateSignatures(false);
}

void CSignatures::Delete() {
    // The row is read first because it holds the owner whose access must be checked. Run has put
    // the ID into m_id.
    const std::optional<SignatureRow> row = kOne.One(Db(), m_id);
    if (!row) FailMissing();
    RequireOwnerAccess(row->agentId, row->groupId, kAccessChange);
    if (kDelete.Execute(Db(), m_id) != 1) FailMissing();
    InvalidateSignatures(false);
}
