// Request parsing: page name, query string, body reading, url-encoded, multipart and XML
// forms, and the XML-form getters.
#include "runtime/ISAPIData.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/Exceptions.h"
#include "platform/Isapi.h"
#include "runtime/SessionManager.h"
#include "runtime/UploadProgress.h"

namespace {

constexpr size_t kMaxHeaderText = 259;
constexpr size_t kMaxBoundary = 255;

bool StartsNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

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

// Element text as UTF-8, with characters above U+00FF written as "&#N;" (the form keeps them
// as references, as the pages expect).
std::string FormText(const char* utf8) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        unsigned code = extra == 0 ? c : c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) code = (code << 6) | (p[i] & 0x3F);
        if (code > 0xFF) {
            out += "&#" + std::to_string(code) + ";";
        } else {
            out.append(reinterpret_cast<const char*>(p), i);
        }
        p += i;
    }
    return out;
}

}  // namespace

CISAPIData::CISAPIData(CODBCQuery* statement, CListCache* cache, CSessionManager* sessions)
    : m_statement(statement), m_cache(cache), m_sessions(sessions) {}

CISAPIData::~CISAPIData() {
    m_boundary.clear();
    m_bodyBuffer.Close();
    m_xmlForm.clear();
}

void CISAPIData::Init(EXTENSION_CONTROL_BLOCK* ecb) {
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
    m_pageName = last.substr(0, last.find('.'));

    m_outputDoc.SetDocument("<root/>");
    m_ecb = ecb;
    try {
        ParseRequest(m_urlEncoded);
    } catch (...) {
        if (m_uploadId != 0) SetUploadProgress(-1);
        throw;
    }
    m_changeNotSavedText = "Your changes have not been saved!";
    m_scriptDoc.SetDocument("");
}

void CISAPIData::ParseRequest(bool& urlEncoded) {
    const char* query = m_ecb->lpszQueryString ? m_ecb->lpszQueryString : "";
    BeginScan(query, static_cast<int>(std::strlen(query)));
    FieldRef_t field;
    while (NextParam(field)) m_urlParams[ScannedName()] = field;

    m_uploadId = 0;
    GetURLInt("UploadID", m_uploadId, true);

    if (m_ecb->cbTotalBytes == m_ecb->cbAvailable) {
        m_bodyInBuffer = false;
    } else {
        m_bodyInBuffer = true;
        if (ReadBody() != 0)
            throw CORVException("ISAPIData", __LINE__, 1538, "Error reading from client", 1, "");
    }

    m_contentType[0] = '\0';
    DWORD size = sizeof m_contentType - 1;
    if (!m_ecb->GetServerVariable(m_ecb->ConnID, "CONTENT_TYPE", m_contentType, &size))
        m_contentType[0] = '\0';
    m_contentType[sizeof m_contentType - 1] = '\0';

    const char* method = m_ecb->lpszMethod ? m_ecb->lpszMethod : "";
    if (!StartsNoCase(method, "POST")) return;
    if (m_urlParams.count("POSTXML")) {
        m_xmlRequest = true;
        m_useExceptionStylesheet = false;
        urlEncoded = false;
        ParseXMLForm();
    } else if (StartsNoCase(m_contentType, "application/x-www-form-urlencoded")) {
        urlEncoded = true;
        BeginScan(BodyData(), static_cast<int>(BodySize()));
        while (NextParam(field)) m_formFields[ScannedName()] = field;
    } else if (StartsNoCase(m_contentType, "multipart/form-data")) {
        urlEncoded = false;
        ParseMultipart();
    }
}

int CISAPIData::ReadBody() {
    const uint32_t total = m_ecb->cbTotalBytes;
    const uint32_t available = std::min(m_ecb->cbAvailable, total);
    if (m_bodyBuffer.size < total) m_bodyBuffer.Create(total, PAGE_READWRITE);
    if (available) std::memcpy(m_bodyBuffer.view, m_ecb->lpbData, available);
    m_bodyLength = available;
    if (m_uploadId != 0) SetUploadProgress(static_cast<int>(uint64_t(m_bodyLength) * 100 / total));
    while (m_bodyLength < total) {
        DWORD piece = std::min<uint32_t>(total - m_bodyLength, kReadPiece);
        const DWORD asked = piece;
        if (!m_ecb->ReadClient(m_ecb->ConnID, m_bodyBuffer.view + m_bodyLength, &piece)) return -1;
        if (piece == 0) return -2;
        m_bodyLength += std::min(piece, asked);
        if (m_uploadId != 0) {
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

void CISAPIData::CloseBody() {
    if (m_bodyInBuffer) m_bodyBuffer.Close();
    m_bodyInBuffer = false;
    m_bodyLength = 0;
}

void CISAPIData::GetBoundary() {
    m_boundary = "--";
    const char* type = m_contentType;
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

int CISAPIData::GetQuotedParam(const char* from, const char* end, const char* key, std::string& out,
                               bool upperCase) {
    const size_t keyLength = std::strlen(key);
    for (const char* p = from; p < end && !IsLineEnd(*p); ++p) {
        if (static_cast<size_t>(end - p) <= keyLength || std::memcmp(p, key, keyLength) != 0)
            continue;
        if (p[keyLength] != '"') continue;
        std::string value;
        for (const char* q = p + keyLength + 1;
             q < end && *q != '"' && !IsLineEnd(*q) && value.size() < kMaxHeaderText; ++q)
            value += upperCase ? Upper(*q) : *q;
        out = value;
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
    std::string value;
    for (; p < end && *p != ' ' && !IsLineEnd(*p) && value.size() < kMaxHeaderText; ++p)
        value += *p;
    out = value;
    return 0;
}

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
            const ptrdiff_t length = (hit - 2) - part.data;
            part.length = length > 0 ? static_cast<int>(length) : 0;
            m_formFields[partName] = part;
            open = false;
        }
        p = hit + delimiterLength;
        if (end - p >= 2 && p[0] == '-' && p[1] == '-') return;
        if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') p += 2;

        std::string name;
        if (GetQuotedParam(p, end, " name=", name, true) != 0) continue;
        part = FieldRef_t{};
        partName = name.substr(0, kMaxNameLength);
        std::string fileName;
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

void CISAPIData::ParseXMLForm() {
    std::string text(BodyData() ? BodyData() : "", BodySize());
    if (m_bodyInBuffer) CloseBody();
    m_xmlForm.clear();
    std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // The output document is left holding only its empty root, whatever the body held.
    m_outputDoc.SetDocument("<root/>");
    if (!doc) return;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || xmlStrcmp(root->name, BAD_CAST "root") != 0) return;
    xmlNode* form = nullptr;
    for (xmlNode* child = root->children; child && !form; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST "Form") == 0)
            form = child;
    if (!form) return;
    for (xmlNode* field = form->children; field; field = field->next) {
        if (field->type != XML_ELEMENT_NODE) continue;
        std::string key = reinterpret_cast<const char*>(field->name);
        std::transform(key.begin(), key.end(), key.begin(), Upper);
        xmlChar* content = xmlNodeGetContent(field);
        m_xmlForm[key] = FormText(content ? reinterpret_cast<const char*>(content) : "");
        xmlFree(content);
    }
}

namespace {

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsXMLName(const std::string& name) {
    if (name.empty() || !IsNameStart(name[0])) return false;
    for (unsigned char c : name)
        if (!IsNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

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
        // A name that is no element name would make the whole page unreadable.
        if (!IsXMLName(name)) continue;
        std::string value(field.length + 1, '\0');
        value.resize(DecodeValue(field, value.data(), field.length + 1, true));
        std::string escaped;
        for (char c : value) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
        document.AddElement(name.c_str(), nullptr, false, true);
        document.SetElementData(document.GetChild(), escaped, true);
    }
    document.LeaveElement();
}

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
        page = m_ecb->lpszPathInfo ? m_ecb->lpszPathInfo : "";
        if (m_ecb->lpszQueryString && *m_ecb->lpszQueryString)
            page += std::string("?") + m_ecb->lpszQueryString;
    }
    m_sessions->SetLastPage(m_sessionId, page);
}

const std::string* CISAPIData::FindXML(const char* name, bool optional) const {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), Upper);
    auto it = m_xmlForm.find(key);
    if (it != m_xmlForm.end()) return &it->second;
    if (!optional) {
        throw CORVException("ISAPIData", __LINE__, 1537, MissingParameterText(121, name), 1, "");
    }
    return nullptr;
}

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
    const size_t n = std::min(value->size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value->data(), n);
    buffer[n] = '\0';
    return true;
}

bool CISAPIData::GetXMLFormAlloc(const char* name, char*& buffer, int& length, int& capacity,
                                 bool optional) const {
    const std::string* value = FindXML(name, optional);
    if (!value) return false;
    length = static_cast<int>(value->size()) + 1;
    if (capacity < length) {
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
