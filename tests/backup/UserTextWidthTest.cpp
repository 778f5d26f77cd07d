// Texts of their column's full width, in characters of two-, three- and four-byte UTF-8, taken
// along the road a user's text takes: posted in the form of the page that stores it (or written
// by the domain call that stores mail's text), shown by the page (or reader) that shows it, and
// shown the same after a backup restored on each database and across them. One character more
// typed into a form is refused with a clear message and nothing of it is stored.
//
// No user's text reaches keys and codes (Agents.Password, VoipExtensions.Pin and the mail
// servers' passwords hold hashes or ciphertext), the names of the built-in reference tables
// (states, priorities, object, action, event and report types, log kinds) that no page edits, or
// what the system writes for itself (attachment locations and media types, spool, temp and
// archive paths, report result files and rows, log and history texts, UIDL markers), nor
// PersonalData.Note, which no form offers: those columns have no row here. A reply's subject is
// typed in the composer, whose own tests take it to its width and one beyond; the sent copy is
// cut to leave room for the ticket tag, by design. Every column goes through its typed row
// (records/CatalogueRoundTripTest) and through a backup filled to its width (RoundTripTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/BackupDriver.h"
#include "db/rows/Rows.h"
#include "domain/Attachment.h"
#include "domain/ContactFns.h"
#include "foundation/Utf8.h"
#include "pages/admin/CustomSettings.h"
#include "pages/admin/Servers.h"
#include "pages/messages/CustomDictionary.h"
#include "pages/messages/Signatures.h"
#include "pages/messages/StdRespCategories.h"
#include "pages/messages/StdResponse.h"
#include "pages/people/Agents.h"
#include "pages/people/ContactDetails.h"
#include "pages/people/ContactNotes.h"
#include "pages/people/Groups.h"
#include "pages/people/PersonalDataTypes.h"
#include "pages/people/VoipDialingCodes.h"
#include "pages/people/VoipExtensions.h"
#include "pages/people/VoipServers.h"
#include "pages/reports/ScheduleReport.h"
#include "pages/routing/AgeAlerts.h"
#include "pages/routing/AlertConfig.h"
#include "pages/routing/AutoMessages.h"
#include "pages/routing/AutoResponses.h"
#include "pages/routing/MessageDestinations.h"
#include "pages/routing/MessageSources.h"
#include "pages/routing/ProcessingRules.h"
#include "pages/routing/RoutingRules.h"
#include "pages/routing/WmAlerts.h"
#include "pages/tickets/CustomTicketBoxViews.h"
#include "pages/tickets/NewTicket.h"
#include "pages/tickets/TicketBox.h"
#include "pages/tickets/TicketBoxFooters.h"
#include "pages/tickets/TicketBoxHeaders.h"
#include "pages/tickets/TicketCategories.h"
#include "pages/tickets/TicketFields.h"
#include "pages/tickets/TicketNotes.h"
#include "pages/tickets/TicketProperties.h"
#include "tests/backup/BackupWorld.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/PostedForms.h"
#include "tests/support/WideText.h"

namespace backup_test {
namespace {

// An installation with its pages, signed in as the administrator; `key` is the row the last
// write made or changed, for the page that shows it.
struct Road : PageWorld {
    // The source and the target of the restore are both built by this constructor, so the target
    // already has folders, people and a signed-in administrator of its own before the backup's
    // rows arrive. The form lists below name fixed ids, such as agent 1 or ticket box 7, without
    // creating them.
    explicit Road(CTestDb::Kind kind) : PageWorld(kind) {
        ConfigureFolders(db.Folder());
        SeedPeople(*this);
        As(1, true, "Administrator");
    }

    // Runs Page on path and query with an XML form (a save) or without (a view): "" or
    // "<code>: <text>" of the failure.
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& form = "") {
        // The request belongs to the world and not to this call, so what the page wrote can still
        // be read after Run returns: Open takes it through Xml(), kShowTicketFields also through
        // request.m_scriptDoc. Read it before the next Run or RunForm, which begins another
        // request.
        Begin(path, query, form);
        PageEntry_t entry = RenderedEntry();
        return ServePage<Page>(request, entry, DescribeCodeAndText);
    }

    // The same with an url-encoded form body, as a browser posts an ordinary form.
    template <class Page>
    std::string RunForm(const std::string& path, const std::string& query,
                        const std::string& body) {
        // Unlike Run, the body must arrive already url-encoded. SaveStdResponse is the caller and
        // encodes the text itself.
        BeginForm(path, query, body);
        PageEntry_t entry = RenderedEntry();
        return ServePage<Page>(request, entry, DescribeCodeAndText);
    }

    // It changes with each successful write, and After also moves it to the row it prepares, even
    // if the write that follows is refused. Whoever needs the key later must copy it at once, as
    // the test does in its keys list. In the target it is set by hand before a page is shown.
    int key = 0;
    // Tells apart the names a form must keep unique.
    int serial = 0;
};

// Stores a text: "" or the refusal.
using Write = std::function<std::string(Road&, const std::string& text)>;
// What the user is shown of it: the page's document (or the reader's text).
using Show = std::function<std::string(Road&)>;
using Fields = PostedForm;

// Replaces each occurrence of mark, working on its own copy of text. The mark must not be empty,
// because an empty one is found at every position.
std::string Replace(std::string text, const std::string& mark, const std::string& value) {
    // The search goes on behind the inserted value, so a value that itself contains the mark is
    // not expanded again and the loop ends. With "a{n}{n}" and the value "7", the first match at 1
    // gives "a7{n}", the search resumes at 2, and the result is "a77".
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

// The current key in place of {key}, a number not used before in place of {n}, the database's
// folder in place of {folder}.
std::string Fill(Road& r, const std::string& text) {
    return Replace(
        Replace(Replace(text, "{key}", std::to_string(r.key)), "{n}", std::to_string(++r.serial)),
        "{folder}", r.db.Folder());
}

// fields with changes: each changed field set where it stands, or added at the end.
Fields With(Fields fields, const Fields& changes) {
    // The list is a copy, so the shared constants such as kAgent and kBox stay as they are for the
    // next caller. Changes are applied in order, and when one field is named twice the later text
    // wins.
    for (const auto& [field, text] : changes) {
        auto at = std::find_if(fields.begin(), fields.end(),
                               [&](const auto& f) { return f.first == field; });
        // For example, kAgeAlertByMail turns the AlertMethod of kAgeAlert from 1 to 2 in its old
        // place, while EmailAddress and FromEmailAddress, which kAgeAlert lacks, go to the end.
        if (at == fields.end())
            fields.emplace_back(field, text);
        else
            at->second = text;
    }
    return fields;
}

// The XML form of fields with {text} in field.
std::string XmlForm(const Fields& fields, const std::string& field) {
    // The {text} mark replaces the field's usual value, or adds the field when the list lacks it.
    // The fields ID=0 and HEADERTEXT=Hello with the field DESCRIPTION give
    // <ID>0</ID><HEADERTEXT>Hello</HEADERTEXT><DESCRIPTION>{text}</DESCRIPTION>.
    std::string xml;
    // Names and values are joined as they stand, without escaping, so the field lists must hold no
    // character that means something in XML, such as < or &.
    for (const auto& [name, value] : With(fields, {{field, "{text}"}}))
        xml += "<" + name + ">" + value + "</" + name + ">";
    return xml;
}

// Posts the XML form of fields to Page with the text in field; the key is then the first column
// of keySql's first row (when given).
template <class Page>
Write Post(std::string path, std::string query, Fields fields, std::string field,
           std::string keySql = "") {
    // The form is put together once, when the path is built, with its marks still in it. They are
    // filled on each write, because the key, the serial and the folder are known only then.
    const std::string form = XmlForm(fields, field);
    // The lambda copies path, query, form and keySql, since it is kept in a Write long after this
    // function has returned.
    return [=](Road& r, const std::string& text) {
        // The text goes in last, after Fill, so nothing in it is taken for a {key}, {n} or
        // {folder}. Each write draws new numbers, so when the test posts the same form a second
        // time with a text too long, its names are new and the refusal is not about a duplicate.
        const std::string failure =
            r.Run<Page>(path, Fill(r, query), Replace(Fill(r, form), "{text}", text));
        // A refused post leaves the key alone. Without a keySql the key also stays, which the
        // ticket properties path needs: its ticket was made by After and is only changed by the
        // post. The statement runs as written, without Fill, and a MAX(id) finds the new row only
        // while ids grow and nothing else inserts into that table in between.
        if (failure.empty() && !keySql.empty()) r.key = r.Count(keySql);
        return failure;
    };
}

// Opens Page on path and query and answers its document.
template <class Page>
Show Open(std::string path, std::string query) {
    // The query keeps its {key} until the page is opened, so one Show serves both installations:
    // it shows whatever row the key of the Road it is given names.
    return [=](Road& r) {
        const std::string failure = r.Run<Page>(path, Fill(r, query));
        // A failure is returned as text instead of stopping the test. It does not contain the text
        // looked for, so the check in the test fails and prints the reason.
        return failure.empty() ? r.Xml() : "failed: " + failure;
    };
}

// Runs statements first (the row the text goes into), the key then keySql's answer.
Write After(std::vector<std::string> statements, std::string keySql, Write write) {
    // The statements run again on every write, so the attempt with a text too long gets a prepared
    // row of its own and does not touch the one that holds the good text.
    return [=](Road& r, const std::string& text) {
        // Each statement is filled by its own call, so {n} differs between statements, and a {key}
        // in one would still mean the row of the write before.
        for (const std::string& sql : statements) r.db.Exec(Fill(r, sql).c_str());
        // The key has to be set before write runs, because its query and form name the prepared
        // row as {key}. If write has a keySql of its own, the key then moves on: for a dialing
        // code it is first the telephone server's id and afterwards the code's.
        r.key = r.Count(keySql);
        return write(r, text);
    };
}

// An address ends in a domain within its width, so that a field which takes only e-mail addresses
// has no reason but length to refuse it.
enum class Shape { kPlain, kAddress };
// Texts from mail are written by a domain call or a typed row, without a form that could refuse
// them, so the test leaves out the attempt with one character too many.
enum class Source { kTyped, kMail };

// One road of a text into a column and back to the user. Several entries may name the same column,
// as the three for Tickets.Subject do, because each page or call that stores the text could cut it
// in its own way. Entries in Paths are written as plain brace lists, so the order of these members
// matters, and an entry that gives a source must also give its shape.
struct UserPath {
    // Table and column are the names in the database: the test looks up the width by them and
    // builds its search for refused texts from them. They need not be the table of the row that
    // key names, since an address in a rule's list is shown through the rule.
    const char* table;
    const char* column;
    // It must leave key at a row from which show can find the text, unless show does not use the
    // key.
    Write write;
    Show show;
    Shape shape = Shape::kPlain;
    // Text typed into a form must be refused when too long; mail's text is not typed.
    Source source = Source::kTyped;
};

// Inserts the row directly, without a page, and answers the id of the new ticket, which the
// callers keep as the key.
int NewTicket(Road& r, const std::string& subject) {
    TicketsRow ticket;
    ticket.Subject = subject;
    ticket.TicketStateID = 1;
    ticket.TicketBoxID = 1;
    ticket.PriorityID = 3;
    return TicketsRow::Insert(r.db.Conn(), ticket);
}

// The member pointer lets one reader serve both Subject and Contacts. A missing ticket gives a
// text that cannot be mistaken for the one stored, so the comparison fails instead of the reader.
std::string TicketText(Road& r, std::string TicketsRow::*field) {
    const std::optional<TicketsRow> row = TicketsRow::ById(r.db.Conn(), r.key);
    return row ? (*row).*field : "<no ticket>";
}

// Posted with AgentID 0 the form adds an agent, although its action is called update, so SaveAgent
// takes the highest AgentID as the key. The first name and the login carry {n} because the same
// form is posted many times into one installation; the field under test loses its {n} to the text.
const Fields kAgent = {{"Action", "update"},
                       {"AgentID", "0"},
                       {"Enabled", "1"},
                       {"FirstName", "Agent{n}"},
                       {"AgentOrGroup", "Agent"},
                       {"Agent", "0"},
                       {"AppAgentOrGroup", "Agent"},
                       {"AgentApp", "0"},
                       {"UserType", "0"},
                       {"Password", "Pass-word-1"},
                       {"Username", "agent{n}"},
                       {"GroupIDCollection", "1"},
                       {"PersonalDataMaxID", "0"},
                       {"DefaultEmail", ""},
                       {"RequireGetOldest", "0"},
                       {"PersonalDataIDCollection", ""}};
Write SaveAgent(const char* field) {
    return Post<CAgents>("/editagent.orv", "POSTXML=1", kAgent, field,
                         "SELECT MAX(AgentID) FROM Agents");
}
// The page shows the login, the name, the domain and the default e-mail address alike, so this one
// Show serves the agent's entries of both Agents and PersonalData.
const Show kShowAgent = Open<CAgents>("/editagent.orv", "selectId={key}");

// The field list shared with other tests is the base; only what makes the post an insert with a
// name and address of its own is set here.
const Fields kBox = With(TicketBoxFields(), {{"Action", "insert"},
                                             {"ID", "0"},
                                             {"Name", "Box{n}"},
                                             {"DefaultEmailAddress", "box{n}@x.test"},
                                             {"AgentIDCollection", "1"}});
// Also used for the address and its name, which are columns of the box itself. The box's entry in
// PersonalData needs more fields than kBox has and posts its own form in Paths.
Write SaveBox(const char* field) {
    return Post<CTicketBox>("/editticketbox.orv", "POSTXML=1", kBox, field,
                            "SELECT MAX(TicketBoxID) FROM TicketBoxes");
}
const Show kShowBox = Open<CTicketBox>("/editticketbox.orv", "ID={key}");

// Each contact gets an address of its own through {n}, so posting the form once for every contact
// column does not bring the same address twice.
const Fields kContact =
    With(ContactFields(),
         {{"Action", "insert"}, {"DEFAULTEMAIL", "c{n}@x.test"}, {"PERSONALDATAIDCOLLECTION", ""}});
// The field DEFAULTEMAIL ends up in PersonalData and not in Contacts, yet the key is the contact's
// id in that case too, because the contact's page is where the address is shown.
Write SaveContact(const char* field) {
    return Post<CContactDetails>("/contact.orv", "POSTXML=1", kContact, field,
                                 "SELECT MAX(ContactID) FROM Contacts");
}
const Show kShowContact = Open<CContactDetails>("/contact.orv", "contact={key}");

// A rule that forwards, so that the forward's sender is kept.
const Fields kRoutingRule = With(RoutingRuleFields(), {{"RuleDescrip", "Rule{n}"},
                                                       {"ForwardCopyEnabled", "1"},
                                                       {"ForwardFromId", "-1"},
                                                       {"ForwardInTicket", "0"},
                                                       {"ForwardFromEmail", ""},
                                                       {"ForwardFromName", ""}});
// The address lists of a rule go through here as well. Their texts are stored in tables of their
// own, such as MatchFromAddresses, but the key stays the rule's id, since the rule's page shows
// them.
Write SaveRoutingRule(const char* field) {
    return Post<CRoutingRules>("/routingrule.orv", "POSTXML=1", kRoutingRule, field,
                               "SELECT MAX(RoutingRuleID) FROM RoutingRules");
}
const Show kShowRoutingRule = Open<CRoutingRules>("/routingrule.orv", "ID={key}");

// An automatic action's form: whom it alerts or sends to and when.
const Fields kAgeAlert = {{"Description", "Age{n}"}, {"IsEnabled", "1"},     {"ThresholdMins", "3"},
                          {"ThresholdFreq", "2"},    {"AlertOnTypeID", "0"}, {"AlertOnTbID", "7"},
                          {"AlertMethod", "1"},      {"AlertToTypeID", "1"}, {"Group", "3"}};
// The same alert sent by e-mail, to and from addresses of its own.
const Fields kAgeAlertByMail = With(kAgeAlert, {{"AlertMethod", "2"},
                                                {"EmailAddress", "to{n}@x.test"},
                                                {"FromEmailAddress", "from{n}@x.test"}});
// Used as it is for the description, which needs no address. The two address columns are tested
// with the variant sent by e-mail below.
const Fields kWaterMark = {{"Description", "Mark{n}"}, {"IsEnabled", "1"},
                           {"LowWaterMark", "2"},      {"HighWaterMark", "8"},
                           {"SendLowAlert", "0"},      {"AlertOnTypeID", "0"},
                           {"AlertOnTbID", "7"},       {"AlertMethod", "1"},
                           {"AlertToTypeID", "1"},     {"Group", "3"}};
// Whom an automatic message or reply goes to and when, and from whom.
const Fields kSend = {{"Description", "Send{n}"}, {"IsEnabled", "1"},
                      {"SendToTypeID", "1"},      {"SendToTcID", "1"},
                      {"WhenToSendVal", "3"},     {"WhenToSendFreq", "1"},
                      {"WhenToSendTypeID", "1"},  {"SrToSendID", "0"},
                      {"SendFromTypeID", "0"},    {"ReplyToAddress", "help@x.test"},
                      {"ReplyToName", "Help"},    {"SendToPercent", "50"}};
// The text under test replaces one of the two addresses and the other keeps its valid value, so a
// refusal can only concern the field being tested.
const Fields kWaterMarkByMail = With(kWaterMark, {{"AlertMethod", "2"},
                                                  {"EmailAddress", "to{n}@x.test"},
                                                  {"FromEmailAddress", "from{n}@x.test"}});
// Copies kSend while the program starts. Objects at this level are initialised in the order they
// stand in the file, so kSend has to stay above this line, and likewise the base of every other
// list made with With.
const Fields kAutoMessage = With(
    kSend,
    {{"CreateNewTicket", "1"}, {"OwnerID", "2"}, {"TicketBoxID", "8"}, {"TicketCategoryID", "0"}});
// A reply sent from an address of its own, which it keeps.
const Fields kAutoResponse = With(kSend, {{"SendFromTypeID", "2"},
                                          {"AutoReplyQuoteMsg", "1"},
                                          {"AutoReplyCloseTicket", "0"},
                                          {"AutoReplyInTicket", "1"},
                                          {"HeaderID", "0"},
                                          {"FooterID", "0"},
                                          {"FooterLocation", "1"}});
// The ID=0 in the query asks for a new response, so each call adds a row and the highest id is the
// one just saved.
Write SaveAutoResponse(const char* field) {
    return Post<CAutoResponses>("/editautoresponse.orv", "POSTXML=1&ID=0", kAutoResponse, field,
                                "SELECT MAX(AutoResponseID) FROM AutoResponses");
}
const Show kShowAutoResponse = Open<CAutoResponses>("/editautoresponse.orv", "ID={key}");

// A note on a contact made for it; its page names the contact as well as the note.
Write SaveContactNote(const char* field) {
    // The key changes its meaning on the way: After sets it to the new contact, which fills
    // CONTACTID in the query, and after a successful post it is the id of the note. The note's
    // page needs both, so kShowContactNote looks the contact up again.
    return After({"INSERT INTO Contacts (Name,IsDeleted) VALUES ('Noted{n}',0)"},
                 "SELECT MAX(ContactID) FROM Contacts",
                 Post<CContactNotes>("/contactnotes.orv", "CONTACTID={key}&selectId=0&POSTXML=1",
                                     {{"action", "insert"},
                                      {"IsPhone", "0"},
                                      {"subject", "Note"},
                                      {"NOTE", "Wants a refund"}},
                                     field, "SELECT MAX(ContactNoteID) FROM ContactNotes"));
}
const Show kShowContactNote = [](Road& r) {
    // The key names the note here, and the contact is read from the database instead of being
    // remembered from the write. That way the same lookup works in the target, where no write has
    // run.
    const int contact =
        r.Count(Fill(r, "SELECT ContactID FROM ContactNotes WHERE ContactNoteID={key}"));
    // Opened through a Show made on the spot, because the contact's id is known only now. The
    // {key} in the rest of the query is left for Open to fill.
    return Open<CContactNotes>("/contactnotes.orv", "CONTACTID=" + std::to_string(contact) +
                                                        "&action=view&selectId={key}")(r);
};

// The folder fields get the folder of the installation's own database, which exists while the
// installation does. It differs from one Road to the next and is therefore a mark and not a fixed
// path.
const Fields kServer = {{"Action", "insert"},
                        {"ID", "0"},
                        {"Description", "Server"},
                        {"ServerType", "1"},
                        {"InboundAttach", "{folder}"},
                        {"OutboundAttach", "{folder}"},
                        {"NoteAttach", "{folder}"},
                        {"BackupFolder", "{folder}"},
                        {"ArchiveFolder", "{folder}"},
                        {"SpoolFolder", "{folder}"},
                        {"TempFolder", "{folder}"},
                        {"chkDBMaint", "0"},
                        {"chkMsgCol", "0"},
                        {"chkMsgRtr", "0"},
                        {"chkMsgSnd", "0"},
                        {"chkReporter", "0"},
                        {"chkTktMon", "0"}};

// The ReportID is a mark because a schedule needs a report to run: SaveSchedule creates one first,
// and the key is that report's id at the moment this form is filled.
const Fields kSchedule = {{"Action", "insert"},       {"Description", "Schedule"},
                          {"IsEnabled", "1"},         {"OwnerID", "1"},
                          {"ReportID", "{key}"},      {"TbTargetID", "7"},
                          {"AgentsTargetID", "2"},    {"Flag1", "1"},
                          {"RunFreq", "1"},           {"RunOn", "2"},
                          {"RunAtAmPm", "PM"},        {"RunAtHour", "12"},
                          {"RunAtMin", "30"},         {"SumPeriod", "1"},
                          {"MaxResults", "100"},      {"SendAlertToOwner", "1"},
                          {"SendResultToEmail", "0"}, {"IncludeResultFile", "0"},
                          {"SaveResultToFile", "1"},  {"ResultEmailTo", "a@b.test"}};
// The report is inserted with IsEnabled and CanSchedule set to 1. Once the schedule is saved the
// key is the ScheduledReportID, no longer the report's id, and kShowSchedule relies on that.
Write SaveSchedule(const char* field) {
    return After({"INSERT INTO ReportStandard (Description,IsEnabled,CanSchedule,ReportTypeID,"
                  "ReportObjectID) VALUES ('Inbound by box',1,1,1,1)"},
                 "SELECT MAX(StandardReportID) FROM ReportStandard",
                 Post<CScheduleReport>("/schedulereport.orv", "POSTXML=1", kSchedule, field,
                                       "SELECT MAX(ScheduledReportID) FROM ReportScheduled"));
}
const Show kShowSchedule = Open<CScheduleReport>("/schedulereport.orv", "ID={key}");

// A standard response as the browser posts its ordinary form, the text in field.
Write SaveStdResponse(const std::string& field) {
    // This page takes an ordinary form body and not XML, so Post cannot be used. The lambda does
    // the same work by hand: it fills, posts, and moves the key only on success.
    return [=](Road& r, const std::string& text) {
        // The fields that are the same for each post. SUBJECT and keywords follow separately,
        // since either may be the one that carries the text.
        std::string body =
            "ID=0&ACTION=update&CATEGORYID=0&BODY=Body&NOTES=&SAVEDATTACHMENT=&chkKeywords=on";
        // The text must be url-encoded, as its multi-byte characters could not stand in such a
        // body as they are. When another field is tested the subject is "Subject" with a fresh
        // number, for example Subject12, so no two responses share one.
        body += "&SUBJECT=" + (field == "SUBJECT" ? UrlEncoded(text) : "Subject" + Fill(r, "{n}"));
        body += "&keywords=" + (field == "keywords" ? UrlEncoded(text) : std::string("word"));
        const std::string failure = r.RunForm<CStdResponse>("/editstdresponse.orv", "", body);
        // The form is posted with ID=0, so a successful save has added a response and the highest
        // id is its own.
        if (failure.empty())
            r.key = r.Count("SELECT MAX(StandardResponseID) FROM StandardResponses");
        return failure;
    };
}
const Show kShowStdResponse = Open<CStdResponse>("/editstdresponse.orv", "ID={key}&CATEGORYID=0");

// A new ticket: the form opened (which reserves the ticket) and saved with the text in field;
// changes are set in the form first.
Write SaveNewTicket(const std::string& field, const Fields& changes = {}) {
    // This Post has no keySql on purpose: the ticket exists before the save, and its id must
    // remain the key afterwards. The changes go in before the text does, so {"IsPhoneNote", "1"}
    // can turn the form into one for a call while the text goes into timetextarea.
    const Write save = Post<CNewTicket>("/newticket.orv", "POSTXML=1",
                                        With({{"TicketID", "{key}"},
                                              {"SUBJECT", "New"},
                                              {"TICKETBOX", "7"},
                                              {"TICKETCATEGORY", "1"},
                                              {"OWNER", "0"},
                                              {"PRIORITY", "3"},
                                              {"CLOSETICKET", "0"},
                                              {"IsPhoneNote", "0"},
                                              {"IsCopy", "0"},
                                              {"NAME", ""},
                                              {"EMAIL", "new{n}@x.test"}},
                                             changes),
                                        field);
    return [=](Road& r, const std::string& text) {
        // Opening comes first because the saved form must name an existing ticket in its TicketID.
        // A write that is refused later has opened the form too, and so has reserved one more
        // ticket.
        const std::string opened = r.Run<CNewTicket>("/newticket.orv", "");
        // The words in front keep a failure to open from passing as a refusal of the text: the
        // test expects a refusal to begin with a digit, and this begins with a letter.
        if (!opened.empty()) return "opening the form: " + opened;
        // The ticket just reserved is the newest one. The key has to be set before save runs,
        // because save fills it into the form.
        r.key = r.Count("SELECT MAX(TicketID) FROM Tickets");
        return save(r, text);
    };
}
// Shared by the subject of a new ticket and, through kShowTicketFields, by the values of its
// ticket fields.
const Show kShowTicket =
    Open<CTicketProperties>("/ticketproperties.orv", "TicketID={key}&Method=props");

// The properties page hands the ticket's field values to its script, not in its document.
const Show kShowTicketFields = [](Road& r) {
    // The page must run first, since this run is what fills the script document read in the next
    // step.
    const std::string document = kShowTicket(r);
    // Both parts are searched as one text, so it does not matter to the test which of them carries
    // the value.
    return document + r.request.m_scriptDoc.Text();
};

// The ticket's call note, opened by its id.
const Show kShowCallNote = [](Road& r) {
    // The key is the ticket, because SaveNewTicket leaves it there. The note made by that save is
    // found as the newest note of this ticket.
    const int note =
        r.Count(Fill(r, "SELECT MAX(TicketNoteID) FROM TicketNotes WHERE TicketID={key}"));
    return Open<CTicketNotes>("/ticketnotes.orv",
                              "TICKETID={key}&SELECTID=" + std::to_string(note))(r);
};

// A new ticket's value of a field made for box 7, posted as "input<field id>".
const Write kSaveNewTicketField =
    After({"INSERT INTO TicketFields (Description) VALUES ('Serial{n}')"},
          "SELECT MAX(TicketFieldID) FROM TicketFields", [](Road& r, const std::string& text) {
              // Taken from the key right away: After has left the id of the new ticket field
              // there, and SaveNewTicket is about to overwrite it with the id of the ticket.
              const std::string field = std::to_string(r.key);
              // The field is tied to box 7 because that is the box the new ticket's form names. It
              // is not required, which matters as the fields of earlier writes stay in the box and
              // later new tickets do not post a value for them.
              r.db.Exec(("INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,"
                         "IsViewed,SetDefault,DefaultValue) VALUES (7," +
                         field + ",0,1,0,'')")
                            .c_str());
              // The Write is made here and not in advance because the name of the form's field
              // contains the id: ticket field 12 is posted as input12.
              return SaveNewTicket("input" + field)(r, text);
          });

// The custom settings, every field posted; the text goes into a setting kept as text.
Fields CustomSettings() {
    // All fields are posted with acceptable values, so that only the length of the tested text can
    // be refused.
    Fields f = {{"action", "Update"},          {"txtDBTimeout", "90"},
                {"dtCutOffObj", "3,5,2014"},   {"txtMaxTicketLockTime", "30"},
                {"PlugIn3cxVersion", "1.2"},   {"TidewellClientVersion", "6.0"},
                {"CloseTicketAfterSend", "1"}, {"AutoRouteToInbox", "0"},
                {"chkEnableMyTickets", "1"}};
    // Adds seven days times six names, 42 fields from SunHrStart to SatAmPMEnd, to the nine above.
    // The names are matched as text, so keep the different spelling of AmPmStart and AmPMEnd.
    for (const char* day : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
        for (const char* field : {"HrStart", "MinStart", "AmPmStart", "HrEnd", "MinEnd", "AmPMEnd"})
            f.emplace_back(std::string(day) + field, "1");
    return f;
}

// Only the description is tested with this form. The empty collection and the two zero maxima post
// a rule without any match texts.
const Fields kProcessingRule = {
    {"Action", "insert"},      {"RuleDescrip", "Tag{n}"}, {"RuleEnabled", "1"},
    {"PrePost", "1"},          {"ActionType", "3"},       {"ActionID", "1"},
    {"DBMatchTextMaxID", "0"}, {"MatchTextMaxID", "0"},   {"MatchTextCollection", ""}};

// The password is posted because the form has it, but it has no entry in Paths, as the column
// holds ciphertext and not what was typed.
const Fields kMessageSource = {{"Action", "insert"},
                               {"ID", "0"},
                               {"RemoteAddress", "pop.x.test"},
                               {"RemotePort", "110"},
                               {"AuthUserName", "user"},
                               {"AuthPassword", "pw"},
                               {"IsAPOP", "0"},
                               {"LeaveCopiesOnServer", "0"},
                               {"IsActive", "1"},
                               {"CheckFreqMins", "5"},
                               {"MaxMsgSize", "2000"},
                               {"ConnTimeoutSecs", "30"},
                               {"MessageDestination", "0"},
                               {"MessageSourceType", "1"},
                               {"Description", "Inbox{n}"},
                               {"usereplyto", "1"},
                               {"ServerID", "1"},
                               {"IsSSL", "0"},
                               {"OfficeHours", "3"}};
// Serves the address, the user name and the description. In each case the other two keep the plain
// values of the list, so a refusal points at the tested field.
Write SaveMessageSource(const char* field) {
    return Post<CMessageSources>("/messagesource.orv", "POSTXML=1", kMessageSource, field,
                                 "SELECT MAX(MessageSourceID) FROM MessageSources");
}
const Show kShowMessageSource = Open<CMessageSources>("/messagesource.orv", "ID={key}");

// As with the incoming server, the password is part of the form but not a tested column.
// UseSMTPAuth is 1, so the form describes a login and the user name under test belongs to it.
const Fields kMessageDestination = {
    {"Action", "insert"},      {"ID", "0"},           {"ServerAddress", "smtp.x.test"},
    {"UseSMTPAuth", "1"},      {"AuthUser", "user"},  {"AuthPass", "pw"},
    {"SMTPPort", "587"},       {"IsActive", "1"},     {"ConnTimeoutSecs", "30"},
    {"ProcessFreqMins", "2"},  {"MaxMsgSize", "900"}, {"SendRetryHours", "12"},
    {"Description", "Out{n}"}, {"ServerID", "1"},     {"UseSSL", "0"},
    {"sslMode", "0"},          {"OfficeHours", "4"}};
// The highest id is the new server's because the form is posted with the action insert and ID 0.
Write SaveMessageDestination(const char* field) {
    return Post<CMessageDestinations>("/messagedestination.orv", "POSTXML=1", kMessageDestination,
                                      field,
                                      "SELECT MAX(MessageDestinationID) FROM MessageDestinations");
}
const Show kShowMessageDestination =
    Open<CMessageDestinations>("/messagedestination.orv", "ID={key}");

// Url holds a short host name and is tested as a plain text, not as an address, so its entry in
// Paths has no @ or domain in it.
const Fields kVoipServer = {{"Action", "insert"}, {"Description", "Pbx{n}"}, {"IsEnabled", "1"},
                            {"IsDefault", "0"},   {"Url", "pbx.local"},      {"Port", "8080"}};
Write SaveVoipServer(const char* field) {
    return Post<CVoipServers>("/voipserver.orv", "POSTXML=1", kVoipServer, field,
                              "SELECT MAX(VoipServerID) FROM VoipServers");
}
const Show kShowVoipServer = Open<CVoipServers>("/voipserver.orv", "ID={key}");

// A dialing code of a telephone server made for it.
Write SaveDialingCode(const char* field) {
    // The server's id is needed twice, in the query as VSID and in the form as VoipServerID. Both
    // are filled while the key still names the server; only after the save does it name the code.
    return After(
        {"INSERT INTO VoipServers (Description,Url,Port,IsEnabled,IsDefault) VALUES "
         "('Pbx{n}','pbx.local',8080,1,0)"},
        "SELECT MAX(VoipServerID) FROM VoipServers",
        Post<CVoipDialingCodes>("/voipdialingcode.orv", "VSID={key}&POSTXML=1",
                                {{"Action", "insert"},
                                 {"Description", "Code{n}"},
                                 {"VoipServerID", "{key}"},
                                 {"IsEnabled", "1"},
                                 {"IsDefault", "0"},
                                 {"DialingCode", "9"}},
                                field, "SELECT MAX(VoipDialingCodeID) FROM VoipDialingCodes"));
}
// The edit page names the code's server as well as the code.
const Show kShowDialingCode = [](Road& r) {
    // By now the key is the code's id, so the server is read from the code's row. This also works
    // in the target, where only the restored rows can tell.
    const int server =
        r.Count(Fill(r, "SELECT VoipServerID FROM VoipDialingCodes WHERE VoipDialingCodeID={key}"));
    return Open<CVoipDialingCodes>("/voipdialingcode.orv",
                                   "VSID=" + std::to_string(server) + "&ID={key}")(r);
};

// A ticket field and its setting in box 7.
Write SaveTicketField(const char* field) {
    // The names ending in 7 are the field's settings for box 7, the box listed in TFCollection.
    // One form therefore covers two tables: Description goes to TicketFields and DefaultValue7 to
    // TicketFieldsTicketBox. The key is the ticket field's id in both cases.
    return Post<CTicketFields>("/editticketfield.orv", "POSTXML=1&ID=0",
                               {{"Description", "Field{n}"},
                                {"TFCollection", "7"},
                                {"IsRequired7", "0"},
                                {"IsViewed7", "1"},
                                {"SetDefault7", "1"},
                                {"DefaultValue7", "EU"}},
                               field, "SELECT MAX(TicketFieldID) FROM TicketFields");
}
const Show kShowTicketField = Open<CTicketFields>("/editticketfield.orv", "ID={key}");

// Grouped by table, as the catalogue lists them.
const std::vector<UserPath>& Paths() {
    // Built once, on the first call, which comes from the test and so after the lists and Shows
    // above have been initialised. The order is then fixed for the whole run, and the test depends
    // on it: a position in this list ties together the text, the key and the entry in source and
    // target.
    static const std::vector<UserPath> paths = {
        // A new ticket's subject from mail, as the ticket object inserts and loads it.
        {"Tickets", "Subject",
         [](Road& r, const std::string& text) {
             // The row is written and read through TicketsRow, without a page on either side, so a
             // text cut by the typed row itself would show here.
             r.key = NewTicket(r, text);
             return std::string();
         },
         [](Road& r) { return TicketText(r, &TicketsRow::Subject); }, Shape::kPlain, Source::kMail},
        // A subject changed on the properties page.
        {"Tickets", "Subject",
         After({"INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
                "IsDeleted,AutoReplied,LockedBy,TicketCategoryID,OpenMins) VALUES "
                "(2,7,0,'props',1,0,0,0,1,0)"},
               "SELECT MAX(TicketID) FROM Tickets",
               Post<CTicketProperties>("/ticketproperties.orv",
                                       "TicketID={key}&Method=props&POSTXML=1",
                                       {{"TICKETBOXID", "-1"},
                                        {"TICKETCATEGORYID", "-1"},
                                        {"OWNERID", "-1"},
                                        {"STATEID", "-1"},
                                        {"PRIORITYID", "-1"},
                                        {"FOLDERID", "-1"},
                                        {"chkUseTickler", "0"},
                                        {"chkSubject", "1"}},
                                       "txtSubject")),
         Open<CTicketProperties>("/ticketproperties.orv", "TicketID={key}&Method=props")},
        {"Tickets", "Subject", SaveNewTicket("SUBJECT"), kShowTicket},
        // The length of a call noted with a new ticket.
        {"TicketNotes", "ElapsedTime", SaveNewTicket("timetextarea", {{"IsPhoneNote", "1"}}),
         kShowCallNote},
        {"TicketFieldsTicket", "DataValue", kSaveNewTicketField, kShowTicketFields},
        // The ticket's list of contact names, rebuilt when a contact joins it.
        {"Tickets", "Contacts",
         [](Road& r, const std::string& text) {
             // The ticket and the contact must both exist before they can be joined. The text is
             // given as the contact's name and reaches Tickets.Contacts only through
             // AddTicketContact. With a single contact on the ticket, the whole list can be the
             // one name.
             r.key = NewTicket(r, "contacts");
             const int contact = domain::CreateContact(r.db.Conn(), "list@x.test", text.c_str());
             domain::AddTicketContact(r.db.Conn(), contact, r.key, true);
             return std::string();
         },
         [](Road& r) { return TicketText(r, &TicketsRow::Contacts); }, Shape::kPlain,
         Source::kMail},
        {"TicketCategories", "Description",
         Post<CTicketCategories>("/editticketcategory.orv", "ID=0&POSTXML=1", {}, "Description",
                                 "SELECT MAX(TicketCategoryID) FROM TicketCategories"),
         Open<CTicketCategories>("/editticketcategory.orv", "ID={key}")},
        // A custom ticket-box view of the agent's.
        {"Folders", "Name",
         Post<CCustomTicketBoxViews>("/customticketboxviews.orv", "AgentID=1&POSTXML=1",
                                     {{"action", "insert"}}, "txtFolder",
                                     "SELECT MAX(FolderID) FROM Folders"),
         Open<CCustomTicketBoxViews>("/customticketboxviews.orv", "AgentID=1")},
        {"TicketBoxes", "Name", SaveBox("Name"), kShowBox},
        {"TicketBoxHeaders", "Description",
         Post<CTicketBoxHeaders>("/editticketboxheader.orv", "POSTXML=1",
                                 {{"ID", "0"}, {"HEADERTEXT", "Hello"}}, "DESCRIPTION",
                                 "SELECT MAX(HeaderID) FROM TicketBoxHeaders"),
         Open<CTicketBoxHeaders>("/editticketboxheader.orv", "selectId={key}")},
        {"TicketBoxFooters", "Description",
         Post<CTicketBoxFooters>("/editticketboxfooter.orv", "POSTXML=1",
                                 {{"ID", "0"}, {"FOOTERTEXT", "Bye"}}, "DESCRIPTION",
                                 "SELECT MAX(FooterID) FROM TicketBoxFooters"),
         Open<CTicketBoxFooters>("/editticketboxfooter.orv", "selectId={key}")},
        {"TicketFields", "Description", SaveTicketField("Description"), kShowTicketField},
        {"TicketFieldsTicketBox", "DefaultValue", SaveTicketField("DefaultValue7"),
         kShowTicketField},
        {"TicketBoxes", "Description", SaveBox("Description"), kShowBox},
        {"TicketBoxes", "DefaultEmailAddress", SaveBox("DefaultEmailAddress"), kShowBox,
         Shape::kAddress},
        {"TicketBoxes", "DefaultEmailAddressName", SaveBox("DefaultEmailAddressName"), kShowBox},
        // The name of the virus a scan found in an attachment.
        {"Attachments", "VirusName",
         [](Road& r, const std::string& text) {
             // The attachment is inserted without a virus name. The name must arrive through
             // StoreScanState, the call under test, and not with the row.
             AttachmentsRow row;
             row.AttachmentLocation = "2025/01/scanned.bin";
             row.FileName = "scanned.bin";
             row.ContentDisposition = "attachment";
             row.VirusScanStateID = 2;
             r.key = AttachmentsRow::Insert(r.db.Conn(), row);
             // The key is already the attachment's id at this point, so the scan result is stored
             // on the row just inserted, and the reader below finds the same row.
             domain::StoreScanState(r.db.Conn(), r.key, ScanState::Deleted, text);
             return std::string();
         },
         [](Road& r) {
             // Read back through the domain call. If the row is missing, the answer is a text that
             // cannot match, and the test reports it as a difference.
             const std::optional<AttachmentsRow> row = domain::FindAttachment(r.db.Conn(), r.key);
             return row ? row->VirusName : "<no attachment>";
         },
         Shape::kPlain, Source::kMail},
        {"StandardResponses", "Subject", SaveStdResponse("SUBJECT"), kShowStdResponse},
        {"StandardResponses", "Keywords", SaveStdResponse("keywords"), kShowStdResponse},
        {"StdResponseCategories", "CategoryName",
         Post<CStdRespCategories>("/editstdrespcategory.orv", "selectId=0&POSTXML=1",
                                  {{"Action", "update"}}, "name",
                                  "SELECT MAX(StdResponseCatID) FROM StdResponseCategories"),
         Open<CStdRespCategories>("/editstdrespcategory.orv", "selectId={key}")},
        {"Signatures", "Name",
         Post<CSignatures>("/editsignaturepref.orv", "POSTXML=1",
                           {{"SignatureText", "Regards"},
                            {"Type", "Agent"},
                            {"TypeID", "1"},
                            {"ID", "0"},
                            {"TbOrTc", "Tb"},
                            {"Tb", "0"}},
                           "Name", "SELECT MAX(SignatureID) FROM Signatures"),
         Open<CSignatures>("/editsignaturepref.orv", "selectId={key}")},
        {"CustomDictionary", "Word",
         Post<CCustomDictionary>("/customdictionary.orv", "POSTXML=1&AgentID=1",
                                 {{"action", "insert"}}, "WORD",
                                 "SELECT MAX(CustomDictionaryID) FROM CustomDictionary"),
         Open<CCustomDictionary>("/customdictionary.orv", "AgentID=1")},
        {"Agents", "LoginName", SaveAgent("Username"), kShowAgent},
        {"Agents", "Name", SaveAgent("FirstName"), kShowAgent},
        // Only a domain login keeps the domain it is typed with.
        {"Agents", "NTDomain",
         Post<CAgents>("/editagent.orv", "POSTXML=1", With(kAgent, {{"UserType", "1"}}), "Domain",
                       "SELECT MAX(AgentID) FROM Agents"),
         kShowAgent},
        {"Groups", "GroupName",
         Post<CGroups>("/editgroup.orv", "POSTXML=1&ID=0",
                       {{"Action", "insert"},
                        {"AgentIDCollection", "1"},
                        {"isEscGroup", "0"},
                        {"useEscTicketBox", "0"}},
                       "GroupName", "SELECT MAX(GroupID) FROM Groups"),
         Open<CGroups>("/editgroup.orv", "ID={key}")},
        {"Contacts", "Name", SaveContact("FULLNAME"), kShowContact},
        // A contact made from a message's sender.
        {"Contacts", "Name",
         [](Road& r, const std::string& text) {
             // The same column as the entry above, but reached without the contact form, so a
             // limit kept only by the form would not protect it.
             r.key = domain::CreateContact(r.db.Conn(), "width@x.test", text.c_str());
             return std::string();
         },
         [](Road& r) {
             // Looks the contact up by the key alone, so after the restore it finds the row only
             // if the contact kept its id.
             const std::optional<ContactsRow> row = ContactsRow::ById(r.db.Conn(), r.key);
             return row ? row->Name : "<no contact>";
         },
         Shape::kPlain, Source::kMail},
        {"Contacts", "CompanyName", SaveContact("COMPANY"), kShowContact},
        {"Contacts", "Title", SaveContact("TITLE"), kShowContact},
        {"Contacts", "WebPageAddress", SaveContact("WEBSITE"), kShowContact},
        {"Contacts", "StreetAddress1", SaveContact("ADDRESS1"), kShowContact},
        {"Contacts", "StreetAddress2", SaveContact("ADDRESS2"), kShowContact},
        {"Contacts", "City", SaveContact("CITY"), kShowContact},
        {"Contacts", "State", SaveContact("STATE"), kShowContact},
        {"Contacts", "ZipCode", SaveContact("ZIP"), kShowContact},
        {"Contacts", "Country", SaveContact("COUNTRY"), kShowContact},
        // A contact's and an agent's e-mail address.
        {"ContactNotes", "Subject", SaveContactNote("subject"), kShowContactNote},
        {"PersonalData", "DataValue", SaveContact("DEFAULTEMAIL"), kShowContact, Shape::kAddress},
        {"PersonalData", "DataValue", SaveAgent("DefaultEmail"), kShowAgent, Shape::kAddress},
        // A ticket box's own row of personal data (type 2 is not an address).
        {"PersonalData", "DataValue",
         Post<CTicketBox>("/editticketbox.orv", "POSTXML=1",
                          With(kBox, {{"PersonalDataMaxID", "2"},
                                      {"PersonalDataIDCollection", "1"},
                                      {"PersonalDataType1", "2"}}),
                          "PersonalData1", "SELECT MAX(TicketBoxID) FROM TicketBoxes"),
         kShowBox},
        {"PersonalDataTypes", "TypeName",
         Post<CPersonalDataTypes>("/editpersonaldatatype.orv", "ID=0&POSTXML=1",
                                  {{"Action", "update"}}, "Description",
                                  "SELECT MAX(PersonalDataTypeID) FROM PersonalDataTypes"),
         Open<CPersonalDataTypes>("/editpersonaldatatype.orv", "ID={key}")},
        {"RoutingRules", "RuleDescrip", SaveRoutingRule("RuleDescrip"), kShowRoutingRule},
        {"RoutingRules", "AlertText", SaveRoutingRule("AlertText"), kShowRoutingRule},
        {"RoutingRules", "AutoReplyFrom", SaveRoutingRule("AutoReplyEmailAddress"),
         kShowRoutingRule, Shape::kAddress},
        {"RoutingRules", "ForwardFromEmail", SaveRoutingRule("ForwardFromEmail"), kShowRoutingRule,
         Shape::kAddress},
        {"RoutingRules", "ForwardFromName", SaveRoutingRule("ForwardFromName"), kShowRoutingRule},
        // One address in each of the rule's lists.
        {"MatchFromAddresses", "EmailAddress", SaveRoutingRule("MatchFromAddressCollection"),
         kShowRoutingRule, Shape::kAddress},
        {"MatchToAddresses", "EmailAddress", SaveRoutingRule("MatchToAddressCollection"),
         kShowRoutingRule, Shape::kAddress},
        {"ForwardToAddresses", "EmailAddress", SaveRoutingRule("ForwardToAddressCollection"),
         kShowRoutingRule, Shape::kAddress},
        {"ForwardCCAddresses", "EmailAddress", SaveRoutingRule("ForwardCcAddressCollection"),
         kShowRoutingRule, Shape::kAddress},
        {"ProcessingRules", "RuleDescrip",
         Post<CProcessingRules>("/processingrule.orv", "POSTXML=1", kProcessingRule, "RuleDescrip",
                                "SELECT MAX(ProcessingRuleID) FROM ProcessingRules"),
         Open<CProcessingRules>("/processingrule.orv", "ID={key}")},
        {"MessageSources", "RemoteAddress", SaveMessageSource("RemoteAddress"), kShowMessageSource},
        {"MessageSources", "AuthUserName", SaveMessageSource("AuthUserName"), kShowMessageSource},
        {"MessageSources", "Description", SaveMessageSource("Description"), kShowMessageSource},
        {"MessageDestinations", "ServerAddress", SaveMessageDestination("ServerAddress"),
         kShowMessageDestination},
        {"MessageDestinations", "AuthUser", SaveMessageDestination("AuthUser"),
         kShowMessageDestination},
        {"MessageDestinations", "Description", SaveMessageDestination("Description"),
         kShowMessageDestination},
        {"Servers", "Description",
         Post<CServers>("/server.orv", "POSTXML=1", kServer, "Description",
                        "SELECT MAX(ServerID) FROM Servers"),
         Open<CServers>("/server.orv", "ID={key}")},
        // A setting kept as text among the server parameters.
        {"ServerParameters", "DataValue",
         Post<CCustomSettings>("/customsettings.orv", "POSTXML=1", CustomSettings(),
                               "PlugIn3cxVersion"),
         Open<CCustomSettings>("/customsettings.orv", "")},
        {"Alerts", "FromEmailAddress",
         Post<CAlertConfig>("/alertconfig.orv", "POSTXML=1",
                            {{"ALERTMETHOD", "2"},
                             {"ALERTEVENT", "5"},
                             {"TICKETBOX", "0"},
                             {"EMAILADDRESS", "ops@x.test"}},
                            "FROMEMAILADDRESS", "SELECT MAX(AlertID) FROM Alerts"),
         Open<CAlertConfig>("/alertconfiglist.orv", ""), Shape::kAddress},
        {"Alerts", "EmailAddress",
         Post<CAlertConfig>("/alertconfig.orv", "POSTXML=1",
                            {{"ALERTMETHOD", "2"},
                             {"ALERTEVENT", "5"},
                             {"TICKETBOX", "0"},
                             {"FROMEMAILADDRESS", "desk@x.test"}},
                            "EMAILADDRESS", "SELECT MAX(AlertID) FROM Alerts"),
         Open<CAlertConfig>("/alertconfiglist.orv", ""), Shape::kAddress},
        {"AgeAlerts", "EmailAddress",
         Post<CAgeAlerts>("/editagealert.orv", "POSTXML=1&ID=0", kAgeAlertByMail, "EmailAddress",
                          "SELECT MAX(AgeAlertID) FROM AgeAlerts"),
         Open<CAgeAlerts>("/editagealert.orv", "ID={key}"), Shape::kAddress},
        {"AgeAlerts", "FromEmailAddress",
         Post<CAgeAlerts>("/editagealert.orv", "POSTXML=1&ID=0", kAgeAlertByMail,
                          "FromEmailAddress", "SELECT MAX(AgeAlertID) FROM AgeAlerts"),
         Open<CAgeAlerts>("/editagealert.orv", "ID={key}"), Shape::kAddress},
        {"AgeAlerts", "Description",
         Post<CAgeAlerts>("/editagealert.orv", "POSTXML=1&ID=0", kAgeAlert, "Description",
                          "SELECT MAX(AgeAlertID) FROM AgeAlerts"),
         Open<CAgeAlerts>("/editagealert.orv", "ID={key}")},
        {"WaterMarkAlerts", "EmailAddress",
         Post<CWmAlerts>("/editwmalert.orv", "POSTXML=1&ID=0", kWaterMarkByMail, "EmailAddress",
                         "SELECT MAX(WaterMarkAlertID) FROM WaterMarkAlerts"),
         Open<CWmAlerts>("/editwmalert.orv", "ID={key}"), Shape::kAddress},
        {"WaterMarkAlerts", "FromEmailAddress",
         Post<CWmAlerts>("/editwmalert.orv", "POSTXML=1&ID=0", kWaterMarkByMail, "FromEmailAddress",
                         "SELECT MAX(WaterMarkAlertID) FROM WaterMarkAlerts"),
         Open<CWmAlerts>("/editwmalert.orv", "ID={key}"), Shape::kAddress},
        {"WaterMarkAlerts", "Description",
         Post<CWmAlerts>("/editwmalert.orv", "POSTXML=1&ID=0", kWaterMark, "Description",
                         "SELECT MAX(WaterMarkAlertID) FROM WaterMarkAlerts"),
         Open<CWmAlerts>("/editwmalert.orv", "ID={key}")},
        {"AutoMessages", "Description",
         Post<CAutoMessages>("/editautomessage.orv", "POSTXML=1&ID=0", kAutoMessage, "Description",
                             "SELECT MAX(AutoMessageID) FROM AutoMessages"),
         Open<CAutoMessages>("/editautomessage.orv", "ID={key}")},
        {"AutoMessages", "ReplyToName",
         Post<CAutoMessages>("/editautomessage.orv", "POSTXML=1&ID=0", kAutoMessage, "ReplyToName",
                             "SELECT MAX(AutoMessageID) FROM AutoMessages"),
         Open<CAutoMessages>("/editautomessage.orv", "ID={key}")},
        {"AutoMessages", "ReplyToAddress",
         Post<CAutoMessages>("/editautomessage.orv", "POSTXML=1&ID=0", kAutoMessage,
                             "ReplyToAddress", "SELECT MAX(AutoMessageID) FROM AutoMessages"),
         Open<CAutoMessages>("/editautomessage.orv", "ID={key}"), Shape::kAddress},
        {"AutoResponses", "Description", SaveAutoResponse("Description"), kShowAutoResponse},
        {"AutoResponses", "ReplyToName", SaveAutoResponse("ReplyToName"), kShowAutoResponse},
        {"AutoResponses", "ReplyToAddress", SaveAutoResponse("ReplyToAddress"), kShowAutoResponse,
         Shape::kAddress},
        {"ReportScheduled", "Description", SaveSchedule("Description"), kShowSchedule},
        {"ReportScheduled", "ResultEmailTo", SaveSchedule("ResultEmailTo"), kShowSchedule,
         Shape::kAddress},
        {"VoipServers", "Description", SaveVoipServer("Description"), kShowVoipServer},
        {"VoipServers", "Url", SaveVoipServer("Url"), kShowVoipServer},
        // An agent's extension on a telephone server made for it.
        {"VoipExtensions", "Description",
         After({"INSERT INTO VoipServers (Description,Url,Port,IsEnabled,IsDefault) VALUES "
                "('Pbx{n}','pbx.local',8080,1,0)"},
               "SELECT MAX(VoipServerID) FROM VoipServers",
               Post<CVoipExtensions>("/voipextension.orv", "AgentID=1&POSTXML=1",
                                     {{"Action", "insert"},
                                      {"VoipServerID", "{key}"},
                                      {"IsEnabled", "1"},
                                      {"IsDefault", "0"},
                                      {"Extension", "1{n}"},
                                      {"Pin", "1234"}},
                                     "Description",
                                     "SELECT MAX(VoipExtensionID) FROM VoipExtensions")),
         Open<CVoipExtensions>("/voipextension.orv", "AgentID=1&ID={key}")},
        {"VoipDialingCodes", "Description", SaveDialingCode("Description"), kShowDialingCode},
        {"VoipDialingCodes", "DialingCode", SaveDialingCode("DialingCode"), kShowDialingCode},
    };
    return paths;
}

// A text of exactly `characters` characters that no other row uses: its first letter tells
// the rows apart; an address ends in a domain.
std::string TextFor(size_t row, const UserPath& p, size_t characters) {
    // The width is counted in characters and not in bytes. A plain text needs a width of at least
    // 1; an address needs at least 8, one letter and the seven of the domain, because the
    // subtraction below is unsigned and would wrap round.
    std::string first;
    // Row 0 starts with U+0410, row 1 with U+0411 and so on, so two entries for the same column
    // never look for the same text, and finding one cannot hide the loss of another.
    AppendUtf8(first, 0x410 + char32_t(row));
    const std::string domain = "@x.test";
    // The domain is plain ASCII, so its size in bytes is its length in characters. For a width of
    // 50 that makes 1 letter, 42 wide characters and 7 for the domain.
    if (p.shape == Shape::kAddress)
        return first + WideText(characters - 1 - domain.size()) + domain;
    return first + WideText(characters - 1);
}

// Marks a text too long by one; no stored value of the column may start with it.
const char* const kTooLong = "Ω";

// The row number is needed because table and column alone do not tell entries apart:
// Tickets.Subject stands in the list three times.
std::string Describe(const UserPath& p, size_t row) {
    return std::string(p.table) + "." + p.column + " (row " + std::to_string(row) + ")";
}

// The parameter names two kinds of database, from for the installation that is backed up and to
// for the one that receives it.
class UserTextWidth : public AcrossDatabases {};

// Takes each entry of Paths through write and show in the source, and through a refusal if the
// text is typed. It then makes a single backup of all the rows together and shows each text again
// in the target. Mismatches of single entries are recorded without stopping, while a backup or
// restore that fails ends the test.
TEST_P(UserTextWidth, AFullWidthTextComesBackWholeAndSurvivesABackup) {
    Scratch scratch;
    const std::string file = scratch / "width.BAK";
    // Texts and keys run parallel to Paths: position n in each belongs to entry n. They are
    // declared outside the block because they must outlive the source.
    std::vector<std::string> texts;
    std::vector<int> keys;
    {
        // The source lives only inside this block. It is gone before the target is created, so
        // whatever the target shows has come through the backup file.
        Road source(GetParam().from);
        for (size_t n = 0; n < Paths().size(); ++n) {
            const UserPath& p = Paths()[n];
            SCOPED_TRACE(Describe(p, n));
            // Taken from the catalogue and not written into the entries, so a column that is made
            // wider is tested at its new width without a change here.
            const size_t width = CatalogueWidth(p.table, p.column);
            texts.push_back(TextFor(n, p, width));
            // A failed expectation does not leave the loop, so the key is still recorded and the
            // later entries keep their positions.
            EXPECT_EQ(p.write(source, texts.back()), "");
            // Recorded before the text that is too long is tried. That attempt may prepare another
            // row through After or open another ticket, and the key would then name the wrong one.
            keys.push_back(source.key);
            const std::string shown = p.show(source);
            // The text is searched for as a whole, so a single character lost at the end is enough
            // to fail. The message is limited to the first 400 bytes of what was shown.
            EXPECT_NE(shown.find(texts.back()), std::string::npos) << shown.substr(0, 400);
            if (p.source == Source::kMail) continue;
            // One character in front of a text of full width: 51 characters for a width of 50. The
            // end is unchanged, so an address still has its domain and length is the only thing
            // wrong with it.
            const std::string refusal = p.write(source, kTooLong + TextFor(n, p, width));
            // A refusal looks like "<code>: <text>", so it must start with a digit and contain a
            // colon and a space. If the page accepted the text, refusal is empty; its first
            // character is then the terminating zero, which is no digit, and the check fails as it
            // should. The cast is needed because isdigit is undefined for negative values.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(refusal[0])) &&
                        refusal.find(": ") != std::string::npos)
                << "a page's own refusal: " << refusal;
            // The search is for the beginning only, so a text that was cut to fit and then stored
            // would be found too, not just one stored whole.
            EXPECT_EQ(source.Count(std::string("SELECT COUNT(*) FROM ") + p.table + " WHERE " +
                                   p.column + " LIKE '" + kTooLong + "%'"),
                      0)
                << "nothing of a refused text is stored";
        }
        // Written after the loop, so one file holds the rows of all entries.
        const MaintReport_t r = WriteBackup(source.db.Conn(), file, nullptr);
        ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    }
    // The target is a new installation with seeded rows of its own. Its database may be of another
    // kind than the source's.
    Road target(GetParam().to);
    const MaintReport_t r = RestoreBackupFile(target.db.Query(), file, false, nullptr);
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    target.Exec({});
    // Nothing is written in this loop. The pages only show what the restore brought, found with
    // the keys noted in the source.
    for (size_t n = 0; n < Paths().size(); ++n) {
        const UserPath& p = Paths()[n];
        // The source's id is used unchanged, so the texts are found only if the restore keeps the
        // ids of the rows.
        target.key = keys[n];
        EXPECT_NE(p.show(target).find(texts[n]), std::string::npos) << Describe(p, n);
    }
}

// The whole list of paths runs once for each pair of databases. DatabasePairName gives each run
// its name, so a failure tells which pair it belongs to.
INSTANTIATE_TEST_SUITE_P(Databases, UserTextWidth, AllDatabasePairs(), DatabasePairName);

}  // namespace
}  // namespace backup_test
