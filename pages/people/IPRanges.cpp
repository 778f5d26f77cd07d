// The login address restrictions. Addresses are kept as 32-bit numbers, first part in the
// highest byte, in a signed column: 128.0.0.0 and above are stored as negative numbers.
#include "pages/people/IPRanges.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/people/IPRanges.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// Shows, lists and saves the address ranges that belong to an agent or a group. Run picks the work
// by page variant, and only the ranges page accepts the update action. ShowRanges sends the
// browser the stored ids with a boundary above them, and SaveRanges uses that boundary to tell
// stored rows from new ones. Saving makes the owner's stored ranges match the posted rows, so a
// range missing from the form is deleted. Addresses pass through Dotted on the way out and Stored
// on the way in.
constexpr const char* kSource = "pages/people/IPRanges.cpp";

// The forms start from these (IPRanges.sql) to mark a field that was not posted: no posted id is
// INT_MIN and no posted text holds a NUL.
const int kAbsentId = OwnerForm{}.agentId;
const std::string kAbsentText = RangeForm{}.lower;

[[noreturn]] void Fail() {
    ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
}

// The cast to unsigned comes before the shifts, because shifting a negative number right would
// carry its sign into the first part. The stored value -1062731775 becomes 3232235521 and is
// written as 192.168.0.1.
std::string Dotted(int32_t address) {
    const auto a = static_cast<uint32_t>(address);
    std::string text;
    FormatString(text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return text;
}

int32_t Stored(const std::string& dotted) {
    return static_cast<int32_t>(StringToIP(dotted));
}

void AddRange(CXMLDocument& doc, const RangeRow& range) {
    CXMLChild(doc, "IPRange")
        .Attr("ID", range.id)
        .Attr("LowerRange", Dotted(range.lower))
        .Attr("UpperRange", Dotted(range.upper));
}

}  // namespace

int CIPRanges::Run(PageEntry_t& entry) {
    static const CActionMap<CIPRanges> kActions{{"update", &CIPRanges::SaveRanges}};
    const std::string action = kActionField.Read(*m_request).action;
    switch (entry.variant.As<variants::IPRanges>()) {
        case variants::IPRanges::Ranges:
            // A handled update writes no ranges; they are shown only when no action matched.
            if (!kActions.Dispatch(*this, action)) ShowRanges();
            break;
        case variants::IPRanges::ByAgent:
            ListByAgent();
            break;
        case variants::IPRanges::ByGroup:
            ListByGroup();
            break;
        case variants::IPRanges::Nothing:
            break;
    }
    return 0;
}

void CIPRanges::ShowRanges() {
    const ShownOwnerForm shown = kShownOwnerForm.Read(*m_request);
    const int agentId = shown.agentId, groupId = shown.groupId;
    CXMLDocument& doc = PageDoc();

    // True when neither id is given or both are, as with 0 and 0 or 5 and 3. No single owner is
    // then known, so the page gets the names to choose from.
    if ((agentId != 0) == (groupId != 0)) {
        ListGroupNames();
        ListAllAgentNames();
        doc.SetAttribute(doc.GetChild(), "MaxID", 0);
        return;
    }

    const bool forAgent = agentId != 0;
    const int32_t owner = forAgent ? agentId : groupId;
    std::string name;
    if (forAgent)
        GetAgentName(owner, name);
    else
        GetGroupName(owner, name);
    const std::vector<RangeRow> ranges = (forAgent ? kOfAgent : kOfGroup).All(Db(), owner);
    int maxId = 0;
    // One above the highest stored id, or 0 without ranges: ids 4 and 9 give 10. Rows numbered
    // from there on count as new in SaveRanges.
    for (const RangeRow& range : ranges) maxId = std::max(maxId, range.id + 1);

    CXMLScope list(doc, "IPRanges");
    list.Attr("Type", forAgent ? "Agent" : "Group").Attr("ID", owner).Attr("Name", name);
    for (const RangeRow& range : ranges) AddRange(doc, range);
    list.Attr("MaxID", maxId);
}

void CIPRanges::ListByAgent() {
    ListAllRanges(true);
}

void CIPRanges::ListByGroup() {
    ListAllRanges(false);
}

// Opens an owner element whenever the owner id changes, so the query must return each owner's rows
// together; scattered rows would repeat the element.
void CIPRanges::ListAllRanges(bool byAgent) {
    CXMLDocument& doc = PageDoc();
    std::optional<CXMLScope> owner;
    int32_t previous = 0;
    for (const RangeRow& range : (byAgent ? kByAgent : kByGroup).All(Db())) {
        const int32_t ownerId = byAgent ? range.agentId : range.groupId;
        // Testing for an open element as well makes the first row start one even if its owner id
        // equals the initial 0.
        if (!owner || ownerId != previous) {
            owner.reset();
            std::string name;
            if (byAgent)
                GetAgentName(ownerId, name);
            else
                GetGroupName(ownerId, name);
            owner.emplace(doc, byAgent ? "Agent" : "Group");
            owner->Attr("ID", ownerId).Attr("Name", name);
            previous = ownerId;
        }
        AddRange(doc, range);
    }
}

void CIPRanges::SaveRanges() {
    OwnerForm owner = kOwnerForm.Read(*m_request);
    // Rows numbered at or above maxId are new ones from the browser. A form that names its
    // owner directly carries no boundary: then every row whose id the owner has is kept.
    int maxId = INT_MAX;
    // A posted agent id takes precedence over a group id. The other id is set to 0, so that each
    // row belongs to one owner only.
    if (owner.agentId != kAbsentId) {
        owner.groupId = 0;
    } else if (owner.groupId != kAbsentId) {
        owner.agentId = 0;
    } else {
        const TypedOwnerForm typed = kTypedOwnerForm.Read(*m_request);
        maxId = typed.maxId;
        owner.agentId = typed.type == "Agent" ? typed.id : 0;
        owner.groupId = typed.type == "Group" ? typed.id : 0;
        if (typed.type != "Agent" && typed.type != "Group") Fail();
    }
    // Zero and negative owner ids end here, before anything is read from or written to the
    // database.
    if (owner.agentId <= 0 && owner.groupId <= 0) Fail();

    kRowsForm.ReadInto(*m_request, owner);
    std::vector<RangeRow> rows;
    for (int n : owner.rows) {
        const RangeForm posted = kRangeForm.Read(*m_request, n);
        // A row lacking either bound is dropped. Its id then does not count as kept, so a stored
        // range with that id is deleted below.
        if (posted.lower == kAbsentText || posted.upper == kAbsentText) continue;
        rows.push_back(
            {n, owner.agentId, owner.groupId, Stored(posted.lower), Stored(posted.upper)});
    }

    CDbTransaction transaction(Db());
    std::set<int32_t> stored;
    // Holds this owner's ids only, so a posted id that belongs to another owner is inserted as a
    // new range and does not overwrite the other's.
    for (int32_t id : kStoredIds.All(Db(), owner.agentId, owner.groupId)) stored.insert(id);
    std::set<int32_t> kept;
    for (const RangeRow& row : rows) kept.insert(row.id);
    for (int32_t id : stored)
        if (!kept.count(id)) kDelete.Execute(Db(), id);
    for (const RangeRow& row : rows) {
        // With 4 and 9 stored, a boundary of 10 and rows 4 and 10 posted, 9 is deleted, 4 updated
        // and 10 inserted. The boundary test matters if another save has meanwhile stored a range
        // with id 10 for this owner: the browser's row 10 is still inserted and the other range
        // stays as it is.
        if (stored.count(row.id) && row.id < maxId)
            kUpdate.Execute(Db(), row.agentId, row.groupId, row.lower, row.upper, row.id);
        else
            kInsert.Execute(Db(), row.agentId, row.groupId, row.lower, row.upper);
    }
    transaction.Commit();
}
