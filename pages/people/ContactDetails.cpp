// The contact page: show a contact, the empty form for a new one, and insert, update and merge
// through the domain contact; the page reads the form and writes the answer.
#include "pages/people/ContactDetails.h"

#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/ContactFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/people/ContactDetails.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

using domain::CContact;

// Picks one path in a fixed order: a merge, then a posted contact id, then an address, then the
// empty form. So "update" runs only with a non-zero id, and "insert" only with id 0 and no address
// in hand.
int CContactDetails::Run(PageEntry_t& entry) {
    const int contactId = kContactField.Read(*m_request).contactId;
    std::string email = kAddressForm.Read(*m_request).email;

    CAgentSession* session = m_request->m_agentSession;
    if (email.empty() && session && session->ContactEmailPending) {
        // The address of a login link is used once.
        email = Utf8FirstCharacters(session->ContactEmail, 255);
        // The pending address is cleared twice: in the session store for later requests, and below
        // in this request's own session object. Leaving either out would let the address be taken
        // up again.
        if (m_request->m_sessions) {
            m_request->m_sessions->SetContactEmailPending(session->AgentID, 0);
            m_request->m_sessions->SetContactEmail(session->AgentID, "");
        }
        session->ContactEmailPending = 0;
        session->ContactEmail.clear();
    }
    // A merge answers alone; a save acts on the contact shown or on the new one.
    static const CActionMap<CContactDetails> kActions{{"merge", &CContactDetails::Merge}};
    static const CActionMap<CContactDetails, int> kContactActions{
        {"update", &CContactDetails::Update}};
    static const CActionMap<CContactDetails> kNewContactActions{
        {"insert", &CContactDetails::Insert}};
    // XML requests and form posts carry the action in different fields, so the reader is chosen by
    // the kind of request.
    const std::string action =
        (m_request->IsXMLRequest() ? kXmlAction : kFormAction).Read(*m_request).action;

    if (kActions.Dispatch(*this, action)) return 0;
    if (contactId != 0) {
        // Update writes its own answer, so the contact is shown here only when no action ran.
        if (!kContactActions.Dispatch(*this, action, contactId)) ShowContact(contactId);
    } else if (!email.empty()) {
        // An address that already belongs to a contact opens that contact; only an unknown one
        // starts a new form with the address filled in.
        const int owner = domain::FindContactByEmail(Db(), email.c_str());
        if (owner != 0) {
            ShowContact(owner);
        } else {
            m_accessLevel = CContact::Require(Actor(), kAccessChange);
            entry.title = "New Contact";
            ShowNewContact(email);
        }
    } else {
        // Insert sets m_accessLevel itself. Without an insert the right is checked here, because
        // ShowNewContact writes the level but does not check it.
        if (!kNewContactActions.Dispatch(*this, action))
            m_accessLevel = CContact::Require(Actor(), kAccessChange);
        entry.title = "New Contact";
        // This also follows a successful insert: the answer then holds the NewContact element and
        // after it an empty form for the next contact.
        ShowNewContact("");
    }
    return 0;
}

// Replaces the contact held so far, so a reference from an earlier call is dead after this one.
// The methods that use m_contact directly need this call first.
CContact& CContactDetails::Contact(int contactId) {
    m_contact.emplace(Actor(), contactId);
    return *m_contact;
}

void CContactDetails::ShowContact(int contactId) {
    // Query has to run before GenerateXML, which reads the contact's row and personal data and
    // loads neither itself.
    m_accessLevel = Contact(contactId).Query();
    GenerateXML();
}

// Needs m_contact to be set. It writes whatever the contact holds at that moment, which lets it
// serve a contact just queried, one just saved and a form whose save failed.
void CContactDetails::GenerateXML() {
    const CContact& contact = *m_contact;
    const ContactsRow& row = contact.Row();
    const int32_t noteCount = contact.NoteCount();
    CORVString created;
    GetDateTimeString(row.DateCreated, &created, true, true);

    CXMLDocument& doc = PageDoc();
    {
        CXMLScope element(doc, "Contact");
        element.Attr("AccessLevel", m_accessLevel)
            .Attr("ID", contact.Id())
            .Attr("DateCreated", created.c_str())
            .Attr("IsDeleted", row.IsDeleted)
            .Attr("Owner", row.OwnerID)
            .Attr("NoteCount", noteCount)
            .Attr("PersonalDataMaxID", contact.DataMaxId());
        // The table keeps pointers into the contact, not copies, so the contact must not be
        // replaced or changed before the loop below is done.
        const std::pair<const char*, const std::string*> texts[] = {
            {"Title", &row.Title},
            {"Name", &row.Name},
            {"Company", &row.CompanyName},
            {"StreetAddress1", &row.StreetAddress1},
            {"StreetAddress2", &row.StreetAddress2},
            {"City", &row.City},
            {"State", &row.State},
            {"Zip", &row.ZipCode},
            {"Country", &row.Country},
            {"Website", &row.WebPageAddress},
            {"DefaultEmailAddress", &contact.DefaultEmail().DataValue},
        };
        for (const auto& [name, value] : texts) doc.AddElement(name, *value, false, true);
        for (const auto& [id, data] : contact.Data()) WritePersonalData(data);
    }
    // Outside the block above, so that the Contact element is closed first and the pickers become
    // its siblings.
    AppendPickers();
}

void CContactDetails::ShowNewContact(const std::string& email) {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope element(doc, "Contact");
        element.Attr("AccessLevel", m_accessLevel).Attr("ID", 0);
        if (!email.empty()) doc.AddElement("DefaultEmailAddress", email, false, true);
    }
    AppendPickers();
}

void CContactDetails::AppendPickers() {
    ListPersonalDataTypes();
    ListAgentNames(kAccessChange, 0);
}

// Fills the held contact from the form. The name or address is checked before the rows are
// touched, so a form that fails there keeps the rows the contact had.
void CContactDetails::ReadForm() {
    CContact& contact = *m_contact;
    kContactFields.ReadInto(*m_request, contact.Row());
    const FormTail tail = kFormTail.Read(*m_request);
    contact.SetDefaultAddress(tail.defaultEmail);
    contact.SetDataMaxId(tail.maxId);
    contact.CheckNameOrAddress();

    // The posted rows replace the held ones. Without the clearing, a row the user removed from the
    // form would stay in the contact.
    contact.ClearRows();
    for (int n : kRowList.Read(*m_request).numbers) {
        const PostedRow posted = kPostedRow.Read(*m_request, n);
        // Keeps the first free row number: the posted rows 2, 5 and 3 leave 6 here.
        // WriteAfterFailure sends it back as PersonalDataMaxID.
        if (n + 1 > m_seenMaxID) m_seenMaxID = n + 1;
        contact.AddRow(n, posted.type, posted.value);
    }
}

void CContactDetails::WriteAfterFailure() {
    // The answer keeps what was posted; a second failure here must not hide the first.
    try {
        m_contact->SetDataMaxId(m_seenMaxID);
        GenerateXML();
    } catch (...) {
    }
}

void CContactDetails::Insert() {
    // Created outside the try block, because the handler writes its answer from m_contact.
    CContact& contact = Contact(0);
    try {
        m_accessLevel = CContact::Require(Actor(), kAccessChange);
        ReadForm();
        contact.Insert();
        // Comes after contact.Insert, since it reads the id from the contact that was just stored.
        WriteNewContact();
    } catch (...) {
        WriteAfterFailure();
        throw;
    }
}

// Rights, form and save are inside the try block, so a failure in any of them answers with the
// contact as held and then passes the error on.
void CContactDetails::Update(int contactId) {
    CContact& contact = Contact(contactId);
    try {
        m_accessLevel = CContact::Require(Actor(), kAccessChange);
        ReadForm();
        contact.Update();
    } catch (...) {
        WriteAfterFailure();
        throw;
    }
    // Outside the try block: once the save has succeeded, an error while writing the answer is not
    // treated as a failed save and the form is not written a second time.
    GenerateXML();
    WriteNewContact();
}

void CContactDetails::WriteNewContact() {
    CXMLChild(PageDoc(), "NewContact")
        .Attr("ID", m_contact->Id())
        .Attr("Name", m_contact->Row().Name)
        .Attr("DefaultEmailAddress", m_contact->DefaultEmail().DataValue);
}

// The order of the ids carries the meaning: the first is merged into the second, and further ids
// are ignored. Posting 12 and then 40 merges 12 into 40 and shows 40.
void CContactDetails::Merge() {
    CContact::Require(Actor(), kAccessChange);
    const std::vector<int> ids = ParseFormIdList(kMergeList.Read(*m_request).list, "SELECTID");
    // The two checks tell which id is missing: an empty list lacks the source, a list of one lacks
    // the destination. Both run before anything is changed.
    if (ids.empty()) ORV_THROW(kErrInvalid, "A Source ContactID must be specified", 1, "");
    if (ids.size() < 2) ORV_THROW(kErrInvalid, "A Destination ContactID must be specified", 1, "");
    const int source = ids[0], destination = ids[1];
    CContact(Actor(), source).MergeInto(destination);

    CXMLChild(PageDoc(), "MERGE").Attr("SOURCE", source).Attr("DESTINATION", destination);
    // Loads the destination afresh, so the page shows it as it stands after the merge.
    ShowContact(destination);
}
