// Standard responses: the lists (category, favorites, most used, search), one response shown or
// edited, saving with attachments, deletion that switches off automatic replies using it,
// favorites, and the composer's insertion with its usage record.
#include "pages/messages/StdResponse.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Attachment.h"
#include "domain/AttachmentLinks.h"
#include "domain/Ticket.h"
#include "foundation/AttachFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ListCache.h"
#include "pages/messages/MessageXML.h"
#include "pages/messages/Signatures.h"
#include "pages/messages/StdResponse.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"
#include "runtime/UploadProgress.h"

namespace {

// A request asks for a list, for the insertion of a response into a message, or for one response
// to be shown, edited or changed, and Run tells these apart. Except for lists they meet in Show,
// which checks access, loads m_row and the attachments and has GenerateXML write them. CheckAccess
// leaves m_level and m_draftAccess behind, which decide the categories the form offers. The list
// methods convert the rows of their statements to ListRow and share WriteRows. Changes set
// m_updateStdList or m_favoriteMod, which the XML written afterwards reports to the page.
constexpr int kDrafts = 1;
// Negative selectors stand for lists that are no category, so they can share m_listSelector with
// category IDs, which start at 0.
constexpr int kSearchResults = -3;
constexpr int kFavorites = -2;
constexpr int kMostUsed = -1;
constexpr int kUncategorized = 0;
constexpr int kEngineConfigRoutingRules = 0;

using ListRow = CStdResponse::ListRow;

// Each Row must convert to ListRow. Converting here keeps WriteRows free of templates although the
// statements have row types of their own.
template <class Row>
std::vector<ListRow> AsList(const std::vector<Row>& rows) {
    return {rows.begin(), rows.end()};
}

// A missing date gives an empty text, so list rows without one still carry the attribute.
std::string DateText(const std::optional<TIMESTAMP_STRUCT>& value) {
    if (!value) return "";
    CORVString text;
    GetDateTimeString(&*value, sizeof *value, &text, true, true);
    return text.str();
}

// Run returns for lists and insertions before it consults this map, so the actions apply to the
// single response in m_row.
const CActionMap<CStdResponse> kActions{
    {"update", &CStdResponse::Save},
    {"delete", &CStdResponse::Delete},
    {"addfavorite", &CStdResponse::AddFavorite},
    {"removefavorite", &CStdResponse::RemoveFavorite},
};

}  // namespace

// Reports the ID in m_row, so m_row must not be replaced before the last check that can fail. Show
// and Delete keep to that order.
[[noreturn]] void CStdResponse::FailInvalidID() const {
    CORVString message;
    message.Format("Invalid StandardResponseID (%d)", m_row.id);
    ORV_THROW(kErrInvalid, message, 1, "");
}

int CStdResponse::Run(PageEntry_t& entry) {
    m_variant = entry.variant.As<variants::StdResponse>();
    if (m_variant == variants::StdResponse::List) {
        ShowList();
        return 0;
    }
    const bool edit = m_variant == variants::StdResponse::Edit;
    if (const std::optional<int> inserted = kInsertSwitch.Read(*m_request).responseId) {
        m_row.id = *inserted;
        const int messageId = kInsertForm.Read(*m_request).messageId;
        // Must come before InsertResponse, so that a message the agent may not change stops the
        // request before a usage is recorded or an attachment linked. Show has to run in between,
        // because it loads the attachments that InsertResponse links.
        RequireMessageEdit(messageId);
        Show(edit);
        InsertResponse(messageId);
        return 0;
    }
    if (kUsedSwitch.Read(*m_request).used) return 0;

    const PageForm form = kPageForm.Read(*m_request);
    m_row.id = form.id;
    // The category of the request is kept twice because Show replaces m_row when it loads a stored
    // response, while m_listSelector goes on naming the list the agent came from.
    if (form.category) m_listSelector = m_row.category = *form.category;
    const std::string& action = form.action;

    // After a change the response is shown, not edited.
    if (kActions.Dispatch(*this, action)) {
        entry.path = "stdresponse.orv";
        Show(false);
    } else {
        Show(edit);
    }
    return 0;
}

void CStdResponse::CheckAccess(AccessLevel required, bool fromForm) {
    // Cleared first, so that it is true afterwards only if the draft rule has let the request
    // through. Run can check twice, once for the action and again in Show.
    m_draftAccess = false;
    const int category =
        (fromForm ? kFormCategoryForm : kUrlCategoryForm).Read(*m_request).category;
    // For drafts view access is enough at first, so that authors without change rights can work on
    // their own. Take an agent with view access and kAccessChange required: his own draft passes
    // with m_draftAccess set, while a response filed in category 5 meets the full requirement in
    // the second check below.
    m_level = RequireAccess(kObjectStdResponses, 0, category == kDrafts ? kAccessView : required);
    // An agent with delete access needs no draft rule, so m_draftAccess stays false for him even
    // in category 1.
    if (category != kDrafts || m_level >= kAccessDelete) return;
    // A new response has no author to compare with; its category alone makes it a draft.
    if (m_row.id != 0) {
        const std::optional<OwnerRow> owner = kOwner.One(Db(), m_row.id);
        if (!owner) FailInvalidID();
        // The draft rule covers the author's own drafts only: naming category 1 in the request
        // does not open a response filed elsewhere.
        if (owner->author != SessionAgentID() || owner->category != kDrafts) {
            m_level = RequireAccess(kObjectStdResponses, 0, required);
            return;
        }
    }
    m_draftAccess = true;
}

void CStdResponse::ShowList() {
    m_level = RequireAccess(kObjectStdResponses, 0, kAccessView);
    m_listSelector = kListForm.Read(*m_request).selector;
    CXMLDocument& doc = PageDoc();
    {
        // Written before the rows, so an empty list still tells the page its category and the
        // agent's level.
        CXMLScope category(doc, "Category");
        category.Attr("ID", m_listSelector);
        AddStdResponseCategoryAttrib("Name", m_listSelector);
        category.Attr("Access", m_level);
    }

    const int32_t agentId = SessionAgentID();
    switch (m_listSelector) {
        case kMostUsed:
            WriteRows(AsList(kMostUsedList.All(Db(), agentId)), kMostUsedRows);
            return;
        case kFavorites:
            WriteRows(AsList(kFavoritesList.All(Db(), agentId)), kBodyRows);
            return;
        case kSearchResults:
            break;
        default:
            WriteRows(AsList(kCategoryList.All(Db(), m_listSelector)), kCategoryRows);
            return;
    }

    const SearchForm search = kSearchForm.Read(*m_request);
    const int exact = search.exact;
    const std::string &subject = search.subject, &content = search.content, &note = search.note;
    // A search without a criterion ends with an empty list instead of matching every response.
    if (subject.empty() && content.empty() && note.empty()) return;

    // The text is escaped before the percent signs go around it, so a '%' typed by the agent is
    // searched for literally and only the added ones are wildcards. "tax" becomes "%tax%", or
    // stays "tax" without surround.
    auto pattern = [](const std::string& text, bool surround) {
        CORVString p(text);
        p.EscapeLikePattern();
        return surround ? "%" + p.str() + "%" : p.str();
    };
    // Goes along with each pattern because an empty text still gives "%%" when surrounded and so
    // cannot show by itself that the criterion is unused.
    auto used = [](const std::string& text) { return text.empty() ? 0 : 1; };
    // Drafts are their authors' own: others' drafts are found only by those who manage all.
    const bool ownDraftsOnly = m_level < kAccessDelete;
    // The exact switch affects the subject alone; content and note are searched for as parts of
    // the text.
    WriteRows(AsList(kSearch.All(Db(), pattern(subject, exact == 0), used(subject),
                                 pattern(content, true), used(content), pattern(note, true),
                                 used(note), agentId, ownDraftsOnly ? 1 : 0)),
              kSearchRows);
}

void CStdResponse::WriteRows(const std::vector<ListRow>& rows, RowKind kind) {
    // The list page shows subjects only; the composer's lists carry the bodies.
    const bool forComposer = m_variant != variants::StdResponse::List;
    // Bodies go out for favorites, most used and lists by category name, and only outside the list
    // page. Search results and the full list carry the category name instead, since their rows
    // come from different categories.
    const bool withBody = (kind == kBodyRows || kind == kMostUsedRows) && forComposer;
    CXMLDocument& doc = PageDoc();
    int rowIndex = 0;
    for (const ListRow& row : rows) {
        // Set anew for each row, so that kinds without a count write 0 and not the number of an
        // earlier row.
        m_usageCount = kind == kMostUsedRows ? row.m_Uses : 0;
        CXMLScope item(doc, "StdResponse");
        item.Attr("rowIndex", rowIndex++)
            .Attr("ID", row.m_StandardResponseID)
            .Attr("Subject", row.m_Subject)
            .Attr("LastModified", DateText(row.m_Changed))
            .Attr("UsageCount", m_usageCount);
        if (kind == kSearchRows || kind == kAllRows) item.Attr("CategoryName", row.m_CategoryName);
        if (withBody) doc.AddElement("SRBody", row.m_Body, false, true);
    }
}

// Checks access itself because it does not come through ShowList. The rows are added under the
// element that is current in the document.
void CStdResponse::ListMostUsed() {
    RequireAccess(kObjectStdResponses, 0, kAccessView);
    WriteRows(AsList(kMostUsedList.All(Db(), SessionAgentID())), kMostUsedRows);
}

void CStdResponse::ListFavorites() {
    RequireAccess(kObjectStdResponses, 0, kAccessView);
    WriteRows(AsList(kFavoritesList.All(Db(), SessionAgentID())), kBodyRows);
}

void CStdResponse::ListAll() {
    const unsigned char level = RequireAccess(kObjectStdResponses, 0, kAccessView);
    // Drafts are their authors' own, as in the search.
    const bool ownDraftsOnly = level < kAccessDelete;
    WriteRows(AsList(kAllList.All(Db(), SessionAgentID(), ownDraftsOnly ? 1 : 0)), kAllRows);
}

// Expects the caller to have checked view access, as ListByTicketCategory and ListByTicketBox do.
void CStdResponse::ListByCategoryName(const std::string& name) {
    WriteRows(AsList(kByCategoryNameList.All(Db(), name)), kBodyRows);
}

void CStdResponse::ListByTicketCategory(int ticketCategoryId) {
    RequireAccess(kObjectStdResponses, 0, kAccessView);
    std::string name;
    // Ticket categories and response categories are matched by name, not by ID: the ticket
    // category "Billing" lists the responses filed under "Billing". Renaming one of them ends the
    // match. An unknown ID writes no rows.
    if (!GetTicketCategoryName(ticketCategoryId, name)) return;
    ListByCategoryName(name);
}

void CStdResponse::ListByTicketBox(int ticketBoxId) {
    RequireAccess(kObjectStdResponses, 0, kAccessView);
    std::string name;
    // Boxes are matched by name in the same way, and an unknown box writes nothing.
    if (!GetTicketBoxName(ticketBoxId, name)) return;
    ListByCategoryName(name);
}

void CStdResponse::Show(bool edit) {
    // Comes before loading, while m_row.id is still the ID asked for.
    CheckAccess(kAccessView);
    // Matters for a new response only, since loading a stored one replaces the whole of m_row,
    // category included.
    if (const std::optional<int> category = kShowForm.Read(*m_request).category)
        m_row.category = *category;
    if (m_row.id != 0) {
        const std::optional<Response> row = kLoad.One(Db(), m_row.id);
        if (!row) FailInvalidID();
        m_row = *row;
        m_isFavorite = kFavorite.One(Db(), m_row.id, SessionAgentID()).has_value();
        // A flag is used because an empty list is a valid result. Saving changes the attachments
        // before this runs, so the list read here already reflects the removals and uploads.
        if (!m_attachmentsLoaded) {
            m_attachments = domain::CAttachment::OfStdResponse(Db(), m_row.id);
            m_attachmentsLoaded = true;
        }
    }
    GenerateXML(edit);
}

void CStdResponse::GenerateXML(bool edit) {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope response(doc, "StdResponse");
        const int e = response.Element();
        // ID 0 marks a new response, whose dates and agent names are written empty rather than
        // looked up.
        const bool exists = m_row.id != 0;
        doc.SetAttribute(e, "UpdateStdList", m_updateStdList);
        doc.SetAttribute(e, "FavoriteMod", m_favoriteMod);
        doc.SetAttribute(e, "Access", m_level);
        doc.SetAttribute(e, "DraftAccess", m_draftAccess ? 1 : 0);
        doc.SetAttribute(e, "ID", m_row.id);
        doc.SetAttribute(e, "IsDeleted", m_row.isDeleted);
        doc.SetAttribute(e, "IsFavorite", m_isFavorite ? 1 : 0);
        // A response opened from the search keeps -3 here even though its own category has been
        // loaded into m_row by now.
        doc.SetAttribute(e, "CategoryID",
                         m_listSelector == kSearchResults ? kSearchResults : m_row.category);
        // The form starts on the response's own category (CategoryID names the list it came
        // from); a new one on the category being viewed, or Uncategorized when the list is no
        // category (favorites, most used, search results): never silently on Drafts.
        if (edit)
            doc.SetAttribute(e, "FormCategoryID",
                             m_row.category >= kUncategorized ? m_row.category : kUncategorized);
        doc.SetAttribute(e, "DateCreated", exists ? DateText(m_row.created) : "");
        doc.SetAttribute(e, "LastModified", exists ? DateText(m_row.modified) : "");
        if (exists) {
            AddAgentNameAttrib("Author", m_row.author, "Not Available");
            AddAgentNameAttrib("ModifiedBy", m_row.modifiedBy, "Not Available");
        } else {
            doc.SetAttribute(e, "Author", "");
            doc.SetAttribute(e, "ModifiedBy", "");
        }

        doc.AddElement("Subject", m_row.subject, false, true);
        // The subject is written twice: as stored for display, and escaped for use inside a
        // script.
        CORVString raw(m_row.subject.c_str());
        raw.EscapeJavaScript(true);
        doc.AddElement("SubjectRaw", raw.str(), false, true);

        std::string body, note;
        // The form gets the note as stored and the body as an editor needs it. Formatting them for
        // display here would put the formatted text into the database at the next save.
        if (edit) {
            note = m_row.note;
            body = CSignatures::TextForEditor(m_row.body.c_str(),
                                              CSignatures::IsInternetExplorer(m_request));
        } else {
            CORVString text(m_row.body.c_str());
            text.TextToHtml();
            body = text.str();
            CORVString formatted(m_row.note.c_str());
            formatted.FormatBodyForDisplay(false, 0, false, 0, false);
            note = formatted.str();
        }
        // Added empty and filled through its index. GetChild has to be asked straight after
        // AddElement, before another child is added.
        doc.AddElement("Body", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), body, true);
        doc.AddElement("Note", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), note, true);
        {
            CXMLScope keyword(doc, "keyword");
            doc.AddElement("usekeywords", m_row.useKeywords ? 1 : 0);
            // Keywords are held back while they are switched off, even if the row still has some.
            doc.AddElement("keywords", m_row.useKeywords ? m_row.keywords : "", false, true);
        }
        AddAttachmentElements(doc, m_attachments);
    }

    if (!edit) return;
    // A fresh ID for each form, under which SaveUploads reports progress when the form is posted.
    CXMLChild(doc, "Upload").Attr("ID", CUploadProgress::Instance().NewUploadID());
    auto category = [&doc](int id, const char* name) {
        CXMLScope entry(doc, "stdrespcategory");
        doc.AddElement("id", id);
        doc.AddElement("name", name, false, true);
    };
    // An agent whose access rests on the draft rule alone may file under Drafts only, so no other
    // category is offered to him.
    if (m_draftAccess && m_level < kAccessChange) {
        CXMLScope list(doc, "stdrespcategories");
        category(kDrafts, "Drafts");
        return;
    }
    // The cached list leaves out the two built-in categories, which are added to it here.
    std::string xml;
    m_request->m_cache->m_StdResponseCategories.GetXML(xml);
    if (xml.empty()) xml = "<stdrespcategories/>";
    doc.AddSubDocument(xml, false, true);
    // The two entries must be added inside the list just inserted; LeaveElement then returns to
    // the position before it.
    doc.EnterElement();
    category(kDrafts, "Drafts");
    category(0, "Uncategorized");
    doc.LeaveElement();
}

void CStdResponse::ReadForm() {
    // Overwrites the editable fields of m_row and leaves ID, author and dates alone. Insert and
    // Update call this before CheckAccess, which is harmless to the stored data as nothing is
    // written until that check has passed.
    const ResponseForm form = kResponseForm.Read(*m_request);
    // Placed here so that file names are refused before the response is written, not halfway
    // through the uploads.
    m_request->RequireFileNamesFit();
    // Browsers leave an unticked checkbox out of the form, so the presence of the field is its
    // value.
    const bool useKeywords = kKeywordsSwitch.Read(*m_request).useKeywords.has_value();
    m_row.category = form.category;
    m_row.subject = form.subject;
    m_row.body = form.body;
    m_row.note = form.note;
    m_row.useKeywords = useKeywords;
    m_row.keywords = form.keywords;
}

void CStdResponse::Insert() {
    ReadForm();
    // The category is taken from the posted form, as the response is about to be filed there.
    CheckAccess(kAccessChange, true);
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    m_row.author = m_row.modifiedBy = SessionAgentID();
    m_row.created = m_row.modified = now;
    m_row.isDeleted = 0;
    kInsert.Execute(Db(), m_row.subject, m_row.category, m_row.body, m_row.author, now, m_row.note,
                    now, m_row.modifiedBy, m_row.useKeywords, m_row.keywords);
    // Must follow the insert directly, since SaveUploads inserts rows of its own. It also needs
    // this ID to link the attachments to.
    m_row.id = LastInsertId(Db());
    SaveUploads();
    m_updateStdList = 1;
}

void CStdResponse::Save() {
    if (m_row.id == 0)
        Insert();
    else
        Update();
}

void CStdResponse::Update() {
    ReadForm();
    CheckAccess(kAccessChange, true);
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    const int32_t agentId = SessionAgentID(), id = m_row.id, category = m_row.category;
    // With keywords off the shorter statement runs, which is not given the posted keywords.
    const long changed =
        m_row.useKeywords
            ? kUpdateWithKeywords.Execute(Db(), m_row.subject, category, m_row.body, m_row.note,
                                          now, agentId, true, m_row.keywords, id)
            : kUpdate.Execute(Db(), m_row.subject, category, m_row.body, m_row.note, now, agentId,
                              id);
    // No row was changed, so the ID is not valid. Failing here leaves the attachments untouched.
    if (changed != 1) FailInvalidID();
    // Has to come before SaveUploads: the form's list of kept attachments cannot contain files
    // that are only now being stored, and they would be removed again.
    RemoveUnkeptAttachments();
    SaveUploads();
    m_updateStdList = 1;
}

void CStdResponse::RemoveUnkeptAttachments() {
    const std::vector<int> list = kKeptForm.Read(*m_request).ids;
    // With 4, 7 and 9 linked and 4 and 9 in the form, 7 is removed. A form that lists none removes
    // them all.
    const std::set<int> keep(list.begin(), list.end());

    for (const domain::CAttachment& attachment :
         domain::CAttachment::OfStdResponse(Db(), m_row.id)) {
        const int id = attachment.Row().AttachmentID;
        if (keep.count(id)) continue;
        // Unlinked first, because the attachment itself goes only if no link is left.
        // InsertResponse links the same attachment to messages, and those must keep it when the
        // response gives it up.
        kUnlinkAttachment.Execute(Db(), m_row.id, id);
        domain::DeleteIfUnlinked(Db(), id, false);
    }
}

void CStdResponse::SaveUploads() {
    std::string folder;
    for (const auto& [name, field] : m_request->FormFields()) {
        if (!field.isFile) continue;
        std::string fileName, path, major, minor;
        int size = 0;
        const int rc =
            m_request->GetFormFile(name.c_str(), fileName, path, major, minor, size, false);
        // A file field without a file is no error and is skipped, as is one without a path below.
        if (rc == kErrMissingField) continue;
        if (rc == kErrDiskFull) {
            RaiseDiskFullAlert(fileName.c_str());
            CORVString message;
            message.Format("Unable to save attachment (%s). The disk is full.", fileName.c_str());
            ORV_THROW(kErrUpload, message, 1, "");
        }
        if (path.empty()) continue;
        // Looked up at the first file to be stored, so a form without uploads does not ask for it.
        if (folder.empty()) GetOutboundAttachFolder(&folder);
        std::string virus;
        // Scanned before a row is written, so an infected file is neither recorded nor linked to
        // the response.
        const ScanState state = ScanFile(path.c_str(), virus);
        if (domain::VirusFound(state)) {
            // The infected upload leaves no file behind (the scanner keeps its quarantined copy).
            std::remove(path.c_str());
            ORV_THROW(kErrVirusFound, CORVString(256u), 1, fileName.c_str());
        }
        AttachmentsRow file;
        file.AttachmentLocation = path;
        // The location is stored relative to the folder: with "D:/att/", the path
        // "D:/att/12/a.pdf" becomes "12/a.pdf". A path outside the folder is stored in full.
        if (file.AttachmentLocation.compare(0, folder.size(), folder) == 0)
            file.AttachmentLocation.erase(0, folder.size());
        file.MediaType = major;
        file.MediaSubType = minor;
        file.ContentDisposition = "attachment";
        file.FileName = fileName;
        file.VirusName = virus;
        file.FileSize = size;
        file.VirusScanStateID = domain::StoredScanState(state);
        // InsertAttachment answers the ID that is linked here. m_row.id must be set by now, which
        // is why Insert reads its new ID before saving the uploads.
        kLinkAttachment.Execute(Db(), m_row.id, domain::InsertAttachment(Db(), file));
        CUploadProgress::Instance().SetProgress(m_request->UploadID(), -1);
    }
}

void CStdResponse::Delete() {
    CheckAccess(kAccessDelete);
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    const int32_t id = m_row.id;
    bool rulesChanged = false;
    {
        CDbTransaction transaction(Db());
        // Deleting and stopping the automatic replies share one transaction, so a response is not
        // left deleted while a rule or box still sends it. An ID that changes no row throws before
        // Commit.
        if (kDelete.Execute(Db(), now, SessionAgentID(), id) != 1) FailInvalidID();
        rulesChanged = kStopRuleReplies.Execute(Db(), id) > 0;
        kStopBoxReplies.Execute(Db(), id);
        transaction.Commit();
    }
    // Sent after the commit, so that the engine does not read the rules as they were before, and
    // only if a rule was changed.
    if (rulesChanged) m_request->m_engine.NotifyConfigChange(kEngineConfigRoutingRules);

    // Read after the deletion, which shows that the row is still there: it is marked with time and
    // agent, not removed.
    const std::optional<int32_t> category = kCategoryOf.One(Db(), id);
    if (!category) FailInvalidID();
    m_row = Response();
    // Run shows m_row next, so it is moved to another response of the same category. After
    // deleting 12 with 8 first in the category, 8 is shown; in an emptied category the ID is 0 and
    // the page is blank.
    m_row.id = kFirstInCategory.One(Db(), *category).value_or(0);
    m_row.category = *category;
    m_updateStdList = 1;
}

void CStdResponse::AddFavorite() {
    const int32_t id = m_row.id, agentId = SessionAgentID();
    // Adding a favorite twice is no error; the second request changes nothing and leaves
    // m_favoriteMod at 0.
    if (kFavorite.One(Db(), id, agentId)) return;
    kAddFavorite.Execute(Db(), id, agentId);
    m_favoriteMod = 1;
}

void CStdResponse::RemoveFavorite() {
    // Unlike adding, removing a favorite that is not there fails with the ID.
    if (kRemoveFavorite.Execute(Db(), m_row.id, SessionAgentID()) != 1) FailInvalidID();
    m_favoriteMod = 1;
}

// The response's attachments are linked to the message: the agent must be allowed to change it,
// as for attachments added in the composer (edit access to the message's ticket).
void CStdResponse::RequireMessageEdit(int messageId) {
    // The two levels tell two cases apart: the outer one is empty when the message does not exist,
    // the inner one when it has no ticket. A message without a ticket is checked as ticket 0.
    const std::optional<std::optional<int32_t>> ticket = kMessageTicket.One(Db(), messageId);
    if (!ticket) {
        CORVString message;
        message.Format("Invalid OutboundMessageID (%d)", messageId);
        ORV_THROW(kErrInvalid, message, 1, "");
    }
    domain::CTicket(Actor(), ticket->value_or(0)).RequireEdit(true);
}

void CStdResponse::InsertResponse(int messageId) {
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    // Written once per insertion, even when the response has no attachments.
    kAddUsage.Execute(Db(), m_row.id, SessionAgentID(), now);
    // The message gets links to the same attachments, not copies. A file that was never scanned is
    // scanned before it is linked.
    for (const domain::CAttachment& attachment : m_attachments) {
        if (domain::ScanStateOf(attachment.Row().VirusScanStateID) == ScanState::NotScanned)
            ScanAttachment(attachment.Row(), 0);
        domain::LinkToOutbound(Db(), attachment.Row().AttachmentID, messageId);
    }
}
