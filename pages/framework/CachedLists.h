// The loaders of the reference-data cache: for each list its query, the row kept per id and the
// XML fragment written. Each loader gets an empty row map, fills it and returns the fragment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "foundation/XMLDocument.h"
#include "pages/framework/ListCache.h"

// A list fragment under construction: one root element with a child per row. A row may be put
// first instead of appended; later rows still go after the last one appended.
class CFragment {
public:
    explicit CFragment(const char* root);
    // Adds an empty child element and returns its index.
    int Add(const char* element, bool first = false);
    void Attr(int element, const char* name, const char* value) {
        m_doc.SetAttribute(element, name, value);
    }
    void Attr(int element, const char* name, const std::string& value) {
        m_doc.SetAttribute(element, name, value.c_str());
    }
    void Attr(int element, const char* name, int value) {
        m_doc.SetAttribute(element, name, value);
    }
    CXMLDocument& Doc() { return m_doc; }
    std::string Text() const { return m_doc.GetDocument(); }

private:
    CXMLDocument m_doc;
};

// Copies text into a field of size bytes, cut to size - 1 bytes without splitting a character.
void CopyCut(char* field, size_t size, std::string_view text);
// The same as a text of at most bytes bytes.
std::string CutText(std::string_view text, size_t bytes);

std::string LoadAgentNames(CODBCQuery& q, std::map<int32_t, AgentNameRow_t>& rows);
std::string LoadActiveAgentNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<129>>& rows);
std::string LoadTicketBoxNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows);
std::string LoadTicketCategoryNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows);
std::string LoadAutoMessageNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows);
std::string LoadDefaultEmailAddressNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows);
std::string LoadTicketBoxAddrs(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows);
std::string LoadGroupNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows);
std::string LoadNonAdminGroupNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows);
std::string LoadRoutingRules(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows);
std::string LoadProcessingRules(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows);
std::string LoadTicketBoxHeaders(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows);
std::string LoadTicketBoxFooters(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows);
std::string LoadStdResponseCategories(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows);

std::string LoadMessageDestinations(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows);
std::string LoadMessageSources(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows);
std::string LoadMessageSourceChoices(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows);
std::string LoadMatchLocations(CODBCQuery& q, std::map<int32_t, FixedTextRow_t>& rows);
std::string LoadDeleteOptions(CODBCQuery& q, std::map<int32_t, FixedTextRow_t>& rows);
std::string LoadSignatures(CODBCQuery& q, std::map<int32_t, TSignatures>& rows);
std::string LoadServerParameters(CODBCQuery& q, std::map<int32_t, TServerParameters>& rows);

std::string LoadTicketStates(CODBCQuery& q, std::map<int32_t, TTicketStates>& rows);
std::string LoadOutboundMsgStates(CODBCQuery& q, std::map<int32_t, TOutboundMessageStates>& rows);
std::string LoadTicketPriorities(CODBCQuery& q, std::map<int32_t, TPriorities>& rows);
std::string LoadMessageSourceTypes(CODBCQuery& q, std::map<int32_t, TMessageSourceTypes>& rows);
std::string LoadLogSeverities(CODBCQuery& q, std::map<int32_t, TLogSeverity>& rows);
std::string LoadLogEntryTypes(CODBCQuery& q, std::map<int32_t, TLogEntryTypes>& rows);
std::string LoadPersonalDataTypes(CODBCQuery& q, std::map<int32_t, TPersonalDataTypes>& rows);
std::string LoadAutoActionTypes(CODBCQuery& q, std::map<int32_t, TAutoActionTypes>& rows);
std::string LoadAutoActionEvents(CODBCQuery& q, std::map<int32_t, TAutoActionEvents>& rows);
std::string LoadTicketCategories(CODBCQuery& q, std::map<int32_t, TTicketCategories>& rows);
std::string LoadTicketBoxOwners(CODBCQuery& q, std::map<int32_t, TTicketBoxOwners>& rows);
std::string LoadAutoMessages(CODBCQuery& q, std::map<int32_t, TAutoMessages>& rows);
std::string LoadAutoResponses(CODBCQuery& q, std::map<int32_t, TAutoResponses>& rows);
std::string LoadAgeAlerts(CODBCQuery& q, std::map<int32_t, TAgeAlerts>& rows);
std::string LoadWaterMarkAlerts(CODBCQuery& q, std::map<int32_t, TWaterMarkAlerts>& rows);
std::string LoadObjectTypes(CODBCQuery& q, std::map<int32_t, TObjectTypes>& rows);
std::string LoadTicketBoxViewTypes(CODBCQuery& q, std::map<int32_t, TTicketBoxViewTypes>& rows);
std::string LoadAlertMethods(CODBCQuery& q, std::map<int32_t, TAlertMethods>& rows);
std::string LoadAlertEvents(CODBCQuery& q, std::map<int32_t, TAlertEvents>& rows);
std::string LoadStyleSheets(CODBCQuery& q, std::map<int32_t, TStyleSheets>& rows);
