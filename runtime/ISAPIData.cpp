// Request parsing: page name, query string, body reading, url-encoded, multipart and XML
// forms, and the XML-form getters.
#include "runtime/ISAPIData.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"
#include "platform/Isapi.h"
#include "runtime/SessionManager.h"
#include "runtime/UploadProgress.h"

namespace {

constexpr size_t kMaxBoundary = 255;

bool StartsNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// "text/xml", "application/xml" or a "+xml" type, with or without parameters.
bool IsXMLContentType(const char* type) {
    std::string media(type, std::strcspn(type, ";"));
    while (!media.empty() && media.back() == ' ') media.pop_back();
    media = AsciiLower(media);
    return media == "text/xml" || media == "application/xml" ||
           (media.size() > 4 && media.compare(media.size() - 4, 4, "+xml") == 0);
}

// Searches by length, since a body may hold zero bytes that would end a string search. An empty
// range, two null pointers included, finds nothing.
const char* FindBytes(const char* from, const char* end, const char* what, size_t length) {
    if (from >= end || static_cast<size_t>(end - from) < length) return nullptr;
    return static_cast<const char*>(memmem(from, end - from, what, length));
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlParserFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// Called by the parser where a document type declaration begins, before anything of its
// internal subset is read: the parse ends there and the form is refused. A form has no use for a
// DTD, and its entities are what turns a small body into gigabytes of text.
void StopAtDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    // libxml2 hands its callbacks the parser context as user data by default; _private carries the
    // address of ParseXMLForm's documentType flag.
    auto* context = static_cast<xmlParserCtxt*>(userData);
    *static_cast<bool*>(context->_private) = true;
    xmlStopParser(context);
}

[[noreturn]] void RefuseXMLForm(const char* why) {
    ORV_THROW(kErrConflict, std::string("The XML form was refused: ") + why, 1, "");
}

}  // namespace

// The three pointers are borrowed: the object keeps them across requests and its destructor does
// not delete them.
CISAPIData::CISAPIData(CODBCConn* db, CListCache* cache, CSessionManager* sessions)
    : m_db(db), m_cache(cache), m_sessions(sessions) {}

CISAPIData::~CISAPIData() {
    m_boundary.clear();
    m_bodyBuffer.Close();
    m_xmlForm.clear();
}

// Resets what the previous request left, derives the page name, then parses. The field maps must
// be emptied here because ParseRequest only adds to the first two and returns early for anything
// but a POST.
void CISAPIData::Init(EXTENSION_CONTROL_BLOCK* ecb, const std::string* keptBody) {
    m_uploadId = 0;
    m_xmlRequest = false;
    m_useExceptionStylesheet = true;
    m_urlParams.clear();
    m_formFields.clear();
    m_xmlForm.clear();
    m_bodyInBuffer = false;
    m_bodyLength = 0;

    const char* path = ecb->lpszPathInfo ? ecb->lpszPathInfo : "";
    const char* slash = std::strrchr(path, '/');
    std::string last = slash ? slash + 1 : path;
    // Keeps the last path segment up to its first dot: "/desk/ticket.list.asp" gives "ticket".
    // Without a dot the whole segment stays, and a path ending in a slash gives an empty name.
    m_pageName = last.substr(0, last.find('.'));

    m_outputDoc.SetDocument("<root/>");
    m_ecb = ecb;
    try {
        ParseRequest(m_urlEncoded, keptBody);
    } catch (...) {
        // Marks the upload as -1 in the shared table, which would otherwise keep the last
        // percentage of a request that has failed.
        if (m_uploadId != 0) SetUploadProgress(-1);
        throw;
    }
    m_changeNotSavedText = "Your changes have not been saved!";
    m_scriptDoc.SetDocument("");
}

std::optional<std::string> CISAPIData::ServerVariable(EXTENSION_CONTROL_BLOCK* ecb,
                                                      const char* name) {
    if (!ecb || !ecb->GetServerVariable) return std::nullopt;
    // A value that does not fit is not cut: the web server answers with the room it needs, and
    // the value is asked for again with that room.
    std::string value(256, '\0');
    // Two asks are enough for a value of fixed length: one needing 700 bytes fails at 256, size
    // comes back as 700, and the second ask has that room.
    for (int ask = 0; ask < 2; ++ask) {
        DWORD size = static_cast<DWORD>(value.size());
        if (ecb->GetServerVariable(ecb->ConnID, name, value.data(), &size)) {
            value.resize(std::strlen(value.c_str()));
            return value;
        }
        if (size <= value.size()) break;  // no such variable
        value.assign(size, '\0');
    }
    return std::nullopt;
}

bool CISAPIData::IsSecureRequest(EXTENSION_CONTROL_BLOCK* ecb) {
    const std::string value = ServerVariable(ecb, "HTTPS").value_or("");
    return value.starts_with("yes") || value.starts_with("on");
}

// The query comes first because the body depends on it: UploadID lets ReadBody report progress,
// and POSTXML decides how a posted body is read. The body is fetched next, and last its content
// type picks the form parser.
void CISAPIData::ParseRequest(bool& urlEncoded, const std::string* keptBody) {
    const char* query = m_ecb->lpszQueryString ? m_ecb->lpszQueryString : "";
    BeginScan(query, static_cast<int>(std::strlen(query)));
    FieldRef_t field;
    while (NextParam(field)) m_urlParams[ScannedName()] = field;

    m_uploadId = 0;
    GetURLInt("UploadID", m_uploadId, true);

    // The control block already holds the whole body, so it is used in place; a request without a
    // body, with both counts 0, also goes this way.
    if (m_ecb->cbTotalBytes == m_ecb->cbAvailable) {
        m_bodyInBuffer = false;
    } else if (keptBody) {
        m_bodyInBuffer = true;
        const auto size = static_cast<uint32_t>(keptBody->size());
        if (m_bodyBuffer.size < size) m_bodyBuffer.Create(size, PAGE_READWRITE);
        std::memcpy(m_bodyBuffer.view, keptBody->data(), size);
        m_bodyLength = size;
    } else {
        m_bodyInBuffer = true;
        if (ReadBody() != 0) ORV_THROW(kErrBadRequest, "Error reading from client", 1, "");
    }

    m_contentType = ServerVariable(m_ecb, "CONTENT_TYPE").value_or("");

    const char* method = m_ecb->lpszMethod ? m_ecb->lpszMethod : "";
    if (!StartsNoCase(method, "POST")) return;
    if (m_urlParams.count("POSTXML")) {
        m_xmlRequest = true;
        m_useExceptionStylesheet = false;
        urlEncoded = false;
        // A page of another site can post a plain form or text without asking, but not XML:
        // an XML form must say that it is one.
        if (!IsXMLContentType(ContentType()))
            ORV_THROW(kErrBadRequest, "A form posted as XML must be sent as XML (text/xml).", 0,
                      "");
        ParseXMLForm();
    } else if (StartsNoCase(ContentType(), "application/x-www-form-urlencoded")) {
        urlEncoded = true;
        BeginScan(BodyData(), static_cast<int>(BodySize()));
        while (NextParam(field)) m_formFields[ScannedName()] = field;
    } else if (StartsNoCase(ContentType(), "multipart/form-data")) {
        urlEncoded = false;
        ParseMultipart();
    }
}

// Copies what the control block already holds, then asks for the rest in pieces of at most
// kReadPiece (65,536) bytes, keeping m_bodyLength at the count of bytes in the buffer. A body of
// 150,000 bytes with 50,000 available takes at least two reads, of 65,536 and 34,464.
int CISAPIData::ReadBody() {
    const uint32_t total = m_ecb->cbTotalBytes;
    const uint32_t available = std::min(m_ecb->cbAvailable, total);
    if (m_bodyBuffer.size < total) m_bodyBuffer.Create(total, PAGE_READWRITE);
    if (available) std::memcpy(m_bodyBuffer.view, m_ecb->lpbData, available);
    m_bodyLength = available;
    // Multiplied in 64 bits: 50,000,000 bytes times 100 is 5,000,000,000, more than 32 bits hold.
    if (m_uploadId != 0) SetUploadProgress(static_cast<int>(uint64_t(m_bodyLength) * 100 / total));
    while (m_bodyLength < total) {
        DWORD piece = std::min<uint32_t>(total - m_bodyLength, kReadPiece);
        const DWORD asked = piece;
        if (!m_ecb->ReadClient(m_ecb->ConnID, m_bodyBuffer.view + m_bodyLength, &piece)) return -1;
        // A read that succeeds with no bytes would repeat forever, so it ends the loop as a
        // failure.
        if (piece == 0) return -2;
        // The reported count is capped at what was asked, so m_bodyLength cannot pass total and
        // the next write stays inside the buffer.
        m_bodyLength += std::min(piece, asked);
        if (m_uploadId != 0) {
            // Checked before the new percentage is set, so the cancel mark of the other page is
            // seen first.
            if (UploadProgress() == 101) return 0;  // the user cancelled the upload
            SetUploadProgress(static_cast<int>(uint64_t(m_bodyLength) * 100 / total));
        }
    }
    return 0;
}

const char* CISAPIData::BodyData() const {
    if (m_bodyInBuffer) return reinterpret_cast<const char*>(m_bodyBuffer.view);
    return m_ecb ? reinterpret_cast<const char*>(m_ecb->lpbData) : nullptr;
}

uint32_t CISAPIData::BodySize() const {
    if (m_bodyInBuffer) return m_bodyLength;
    return m_ecb && m_ecb->lpbData ? std::min(m_ecb->cbAvailable, m_ecb->cbTotalBytes) : 0;
}

// Fields of a multipart form point into the body, so they must be read before this runs. The flag
// falls with the buffer, or BodyData would go on handing out its view.
void CISAPIData::CloseBody() {
    if (m_bodyInBuffer) m_bodyBuffer.Close();
    m_bodyInBuffer = false;
    m_bodyLength = 0;
}

// Finds the delimiter as it stands in the body: "multipart/form-data; boundary=X7" gives "--X7".
// The two dashes are put in front because the header names the boundary without them.
void CISAPIData::GetBoundary() {
    m_boundary = "--";
    const char* type = ContentType();
    for (const char* p = type; *p; ++p) {
        if (StartsNoCase(p, "boundary=")) {
            p += std::strlen("boundary=");
            for (size_t n = 0; *p && *p != ';' && !IsLineEnd(*p) && n < kMaxBoundary; ++p, ++n)
                m_boundary += *p;
            return;
        }
    }
    // No boundary parameter: the body's first line is the whole delimiter.
    m_boundary.clear();
    const char* body = BodyData();
    const char* end = body + BodySize();
    for (const char* p = body; p && p < end && !IsLineEnd(*p) && m_boundary.size() < kMaxBoundary;
         ++p)
        m_boundary += *p;
}

// Searches a single line for key followed at once by a quote; a key without one is passed over and
// the search goes on. Case matters in the key.
int CISAPIData::GetQuotedParam(const char* from, const char* end, const char* key, std::string& out,
                               bool upperCase) {
    const size_t keyLength = std::strlen(key);
    for (const char* p = from; p < end && !IsLineEnd(*p); ++p) {
        if (static_cast<size_t>(end - p) <= keyLength || std::memcmp(p, key, keyLength) != 0)
            continue;
        if (p[keyLength] != '"') continue;
        // The whole value, however long: a file's name is the user's, and its length is the
        // attachment's to judge in characters, never cut here in bytes (inside a character).
        const char* q = p + keyLength + 1;
        const char* valueEnd = q;
        while (valueEnd < end && *valueEnd != '"' && !IsLineEnd(*valueEnd)) ++valueEnd;
        out.assign(q, valueEnd);
        if (upperCase) out = AsciiUpper(out);
        return 0;
    }
    return -1;
}

int CISAPIData::GetHeaderValue(const char* from, const char* end, const char* key,
                               std::string& out) {
    const size_t keyLength = std::strlen(key);
    if (static_cast<size_t>(end - from) < keyLength || std::memcmp(from, key, keyLength) != 0)
        return -1;
    // The key must lie before the line's first space, so it can only open a header line.
    for (const char* p = from; p < from + keyLength; ++p)
        if (*p == ' ' || IsLineEnd(*p)) return -1;
    const char* p = from + keyLength;
    while (p < end && *p == ' ') ++p;
    const char* valueEnd = p;
    while (valueEnd < end && *valueEnd != ' ' && !IsLineEnd(*valueEnd)) ++valueEnd;
    out.assign(p, valueEnd);
    return 0;
}

// Walks from delimiter to delimiter. A part's end is known only when the next delimiter is found,
// so part, partName and open carry it over to the following round, where it is stored. The fields
// point into the body instead of copying it.
void CISAPIData::ParseMultipart() {
    GetBoundary();
    const char* body = BodyData();
    const char* end = body + BodySize();
    if (!body || m_boundary.empty()) return;
    const size_t delimiterLength = m_boundary.size();

    FieldRef_t part;
    std::string partName;
    bool open = false;
    const char* p = body;
    while (const char* hit = FindBytes(p, end, m_boundary.data(), delimiterLength)) {
        if (open) {
            // The line break before the delimiter is not content: in "abc", CR, LF, "--X7" the hit
            // lies 5 bytes after the data, giving 3. Two bytes or fewer give 0.
            const ptrdiff_t length = (hit - 2) - part.data;
            part.length = length > 0 ? static_cast<int>(length) : 0;
            m_formFields[partName] = part;
            open = false;
        }
        p = hit + delimiterLength;
        if (end - p >= 2 && p[0] == '-' && p[1] == '-') return;
        if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') p += 2;

        std::string name;
        // The blank in the key keeps "filename=" from matching. A part without a quoted name is
        // skipped: open is still false, so its bytes are not stored.
        if (GetQuotedParam(p, end, " name=", name, true) != 0) continue;
        part = FieldRef_t{};
        partName = name.substr(0, kMaxNameLength);
        std::string fileName;
        // The parameter's presence makes it a file, even with an empty name, as browsers send when
        // no file was chosen.
        part.isFile = GetQuotedParam(p, end, " filename=", fileName, false) == 0;
        part.fileName = StripClientFolder(fileName);

        const char* lineEnd = p;
        while (lineEnd < end && !IsLineEnd(*lineEnd)) ++lineEnd;
        const char* second = lineEnd;
        if (end - second >= 2 && second[0] == '\r' && second[1] == '\n')
            second += 2;
        else if (second < end)
            ++second;
        GetHeaderValue(second, end, "Content-Type:", part.contentType);

        const char* blank = FindBytes(p, end, "\r\n\r\n", 4);
        if (!blank) return;
        part.data = blank + 4;
        open = true;
        p = part.data;
    }
    // A part still open here was cut short and is dropped.
}

// Takes the fields from the element children of the first Form under root: a child called name
// holding Ann becomes NAME with the value Ann. Another shape or malformed XML leaves m_xmlForm
// empty without an error, so a required getter then reports the field as missing.
void CISAPIData::ParseXMLForm() {
    m_xmlForm.clear();
    // The output document is left holding only its empty root, whatever the body held.
    m_outputDoc.SetDocument("<root/>");
    // Closes the buffer on every way out, throws included; the form values are copies and do not
    // need it. It is declared before the parser and document, so it runs after both are freed.
    struct CloseBodyAtEnd {
        CISAPIData& request;
        ~CloseBodyAtEnd() {
            if (request.m_bodyInBuffer) request.CloseBody();
        }
    } closeBody{*this};

    const char* body = BodyData() ? BodyData() : "";
    const uint32_t size = BodySize();
    std::unique_ptr<xmlParserCtxt, XmlParserFree> context(
        xmlCreateMemoryParserCtxt(body, static_cast<int>(size)));
    if (!context) return;  // an empty body
    bool documentType = false;
    context->_private = &documentType;
    context->sax->internalSubset = StopAtDocumentType;
    // No DTD, no entity substitution, no network; libxml2's own size limits stay on.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    xmlParseDocument(context.get());
    // Ownership moves here because freeing the context does not free its document; this covers the
    // partial tree of a stopped or malformed parse too.
    std::unique_ptr<xmlDoc, XmlDocFree> doc(context->myDoc);
    context->myDoc = nullptr;
    // Comes before the tests below, where a stopped parse could end as a quietly empty form.
    if (documentType) RefuseXMLForm("it declares a document type");
    if (!doc || !context->wellFormed) return;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || xmlStrcmp(root->name, BAD_CAST "root") != 0) return;
    xmlNode* form = nullptr;
    for (xmlNode* child = root->children; child && !form; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST "Form") == 0)
            form = child;
    if (!form) return;
    // Without entities the fields cannot outgrow the body (a character reference takes more
    // bytes than the UTF-8 it stands for); anything more is refused.
    const size_t maxText = static_cast<size_t>(size) + 64;
    size_t text = 0;
    for (xmlNode* field = form->children; field; field = field->next) {
        if (field->type != XML_ELEMENT_NODE) continue;
        std::string key = reinterpret_cast<const char*>(field->name);
        // FindXML upper-cases the name it looks for in the same way, so lookups ignore case; two
        // fields differing only in case share one entry and the last wins.
        key = AsciiUpper(key);
        // Gathers the text of nested elements as well. The string belongs to the caller and must
        // be released with xmlFree.
        xmlChar* content = xmlNodeGetContent(field);
        // libxml2 hands over UTF-8, the text of this platform: every character stays as typed.
        std::string value = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        text += value.size();
        if (text > maxText) RefuseXMLForm("its text is longer than the body allows");
        m_xmlForm[key] = std::move(value);
    }
}

namespace {

// XML 1.0 name characters; the colon is left out, since a prefix would need a namespace.
bool IsNameStartChar(long c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C ||
           c == 0x200D || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
           (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool IsNameChar(long c) {
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// Tests character by character, the first by the stricter rule: "a1" passes, "1a" does not.
// Invalid UTF-8 and the empty name are refused.
bool IsXMLName(const std::string& name) {
    for (size_t i = 0; i < name.size();) {
        const Utf8Char c = NextUtf8(name, i);
        const long cp = static_cast<long>(c.cp);
        if (!c.valid || !(i == 0 ? IsNameStartChar(cp) : IsNameChar(cp))) return false;
        i += c.length;
    }
    return !name.empty();
}

// Brings the position back to the root from whatever depth a page had reached when it failed, so
// that SetErrorXML writes at a known place.
void MoveToDocumentElement(CXMLDocument& document) {
    while (document.GetParent() != 0 && document.LeaveElement()) {
    }
    if (document.GetCurrent() == 0) document.FindElement();
}

}  // namespace

void CISAPIData::AddURLParametersXML(CXMLDocument& document) const {
    document.AddElement("URLPARAMETERS", nullptr, false, true);
    document.EnterElement();
    for (const auto& [name, field] : m_urlParams) {
        // A name that is no element name would make the whole page unreadable; credentials
        // are never written back into a page.
        if (!IsXMLName(name) || IsCredentialName(name)) continue;
        // The value as typed; the document escapes it as every text.
        std::string value(field.length + 1, '\0');
        value.resize(DecodeValue(field, value.data(), field.length + 1, true));
        document.AddElement(name.c_str(), nullptr, false, true);
        document.SetElementData(document.GetChild(), value, true);
    }
    document.LeaveElement();
}

// Writes the failure twice: as error for the page and as postresults, where the message is escaped
// for JavaScript. Null texts become empty ones.
void CISAPIData::SetErrorXML(int code, const char* title, const char* message, const char* extra) {
    MoveToDocumentElement(m_outputDoc);
    m_outputDoc.AddElement("error", nullptr, false, true);
    m_outputDoc.EnterElement();
    m_outputDoc.AddElement("title", title ? title : "", false, true);
    m_outputDoc.AddElement("code", code);
    m_outputDoc.AddElement("message", message ? message : "", false, true);
    m_outputDoc.LeaveElement();
    m_outputDoc.AddElement("postresults", nullptr, false, true);
    m_outputDoc.EnterElement();
    m_outputDoc.AddElement("complete", "false", false, true);
    m_outputDoc.AddElement("formfield", extra ? extra : "", false, true);
    CORVString script(message ? message : "");
    script.EscapeJavaScript(true);
    m_outputDoc.AddElement("error", script.c_str(), false, true);
    m_outputDoc.LeaveElement();
}

void CISAPIData::SetLastPage(const char* url) {
    std::string page;
    if (url) {
        page = url;
    } else if (m_ecb) {
        // The last page is shown again in the frames and kept in the sessions file.
        page = m_ecb->lpszPathInfo ? m_ecb->lpszPathInfo : "";
        const std::string query = QueryWithoutCredentials(m_ecb->lpszQueryString, false);
        if (!query.empty()) page += "?" + query;
    }
    m_sessions->SetLastPage(m_sessionId, page);
}

// The pointer leads into m_xmlForm and holds until the next Init or ParseXMLForm empties the map.
const std::string* CISAPIData::FindXML(const char* name, bool optional) const {
    std::string key = name;
    key = AsciiUpper(key);
    auto it = m_xmlForm.find(key);
    if (it != m_xmlForm.end()) return &it->second;
    if (!optional) {
        ORV_THROW(kErrMissingField, MissingParameterText(121, name), 1, "");
    }
    return nullptr;
}

// When an optional field is missing, out keeps the caller's value, which can serve as the default.
bool CISAPIData::GetXMLFormString(const char* name, std::string& out, bool optional) const {
    const std::string* value = FindXML(name, optional);
    if (!value) return false;
    out = *value;
    return true;
}

bool CISAPIData::GetXMLFormBuffer(const char* name, char* buffer, int size, bool optional) const {
    const std::string* value = FindXML(name, optional);
    if (!value) return false;
    if (size <= 0) return true;
    const size_t n = Utf8PrefixLength(*value, static_cast<size_t>(size - 1));
    std::memcpy(buffer, value->data(), n);
    buffer[n] = '\0';
    return true;
}

// Here length includes the terminating null: "abc" gives 4. An adequate buffer is reused; a
// smaller one is freed and replaced, its old content lost.
bool CISAPIData::GetXMLFormAlloc(const char* name, char*& buffer, int& length, int& capacity,
                                 bool optional) const {
    const std::string* value = FindXML(name, optional);
    if (!value) return false;
    length = static_cast<int>(value->size()) + 1;
    if (capacity < length) {
        // Capacity 0 means no buffer has been allocated yet, so buffer may hold anything and is
        // not freed.
        if (capacity > 0) delete[] buffer;
        buffer = new char[length]();
        capacity = length;
    }
    std::memcpy(buffer, value->c_str(), length);
    return true;
}

bool CISAPIData::GetXMLFormInt(const char* name, int& out, bool optional) const {
    const std::string* value = FindXML(name, optional);
    if (!value) return false;
    // atoi stops at the first character that is no digit: "12abc" gives 12, and "abc" or an empty
    // value gives 0.
    out = std::atoi(value->c_str());
    return true;
}

bool CISAPIData::GetXMLFormByte(const char* name, unsigned char& out, bool optional) const {
    int value = 0;
    if (!GetXMLFormInt(name, value, optional)) return false;
    out = static_cast<unsigned char>(value);
    return true;
}

// The upload-progress table is shared with the upload-progress page, which may cancel.
void CISAPIData::SetUploadProgress(int percent) {
    CUploadProgress::Instance().SetProgress(m_uploadId, percent);
}
int CISAPIData::UploadProgress() const {
    return CUploadProgress::Instance().GetProgress(m_uploadId);
}
