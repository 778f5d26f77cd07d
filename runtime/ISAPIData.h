// CISAPIData: the request object each worker reuses for every request: page name, parameters,
// the body (in the control block or in the body buffer), the XML form and the services a
// page reaches through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "foundation/FileMap.h"
#include "foundation/XMLDocument.h"
#include "runtime/RoutingEngine.h"
#include "runtime/URLDecoder.h"

struct EXTENSION_CONTROL_BLOCK;
class CEvent;
class CODBCConn;
class CListCache;
class CSessionManager;
class CAgentSession;
class CBrowserSession;

class CISAPIData : public CURLDecoder {
public:
    // Body bytes asked of the web server per read.
    static constexpr uint32_t kReadPiece = 0x10000;

    CISAPIData(CODBCConn* db, CListCache* cache, CSessionManager* sessions);
    ~CISAPIData() override;
    CISAPIData(const CISAPIData&) = delete;
    CISAPIData& operator=(const CISAPIData&) = delete;

    // Prepares the object for a request and parses it; throws what parsing throws
    // (kErrBadRequest: body not read, kErrFormat: body buffer). keptBody: the body as an earlier
    // job read it from the web server, for a request taken up again (it cannot be read twice).
    void Init(EXTENSION_CONTROL_BLOCK* ecb, const std::string* keptBody = nullptr);
    void ParseRequest(bool& urlEncoded, const std::string* keptBody = nullptr);
    // 0 read (or stopped by a cancelled upload), -1 the read failed, -2 no data came.
    int ReadBody();
    void GetBoundary();
    void ParseMultipart();
    void ParseXMLForm();
    // Part-header readers: 0 found, -1 not found (out unchanged). A value is taken whole, up to
    // its closing quote (or the next space) or the line's end.
    static int GetQuotedParam(const char* from, const char* end, const char* key, std::string& out,
                              bool upperCase);
    static int GetHeaderValue(const char* from, const char* end, const char* key, std::string& out);

    // XML-form getters: names upper-cased whole, values used as they stand.
    // Missing and not optional: kErrMissingField.
    bool GetXMLFormString(const char* name, std::string& out, bool optional) const;
    bool GetXMLFormBuffer(const char* name, char* buffer, int size, bool optional) const;
    // buffer is allocated with new[] and owned by the caller (delete[]).
    bool GetXMLFormAlloc(const char* name, char*& buffer, int& length, int& capacity,
                         bool optional) const;
    bool GetXMLFormInt(const char* name, int& out, bool optional) const;
    bool GetXMLFormByte(const char* name, unsigned char& out, bool optional) const;

    // Adds "URLPARAMETERS" under the current element of document: one child per parameter
    // (names that cannot be element names are left out), values decoded, as CDATA.
    void AddURLParametersXML(CXMLDocument& document) const;
    // Writes "error" and "postresults" under the output document's document element.
    void SetErrorXML(int code, const char* title, const char* message, const char* extra);
    // Stores url as the last page of the request's browser session; without one, this
    // request's path and query. An id without a session stores nothing.
    void SetLastPage(const char* url = nullptr);

    // Closes the body buffer once a page is done with the body.
    void CloseBody();
    // The body as read: in the body buffer or in the control block.
    const char* BodyData() const;
    uint32_t BodySize() const;

    const std::string& PageName() const { return m_pageName; }
    EXTENSION_CONTROL_BLOCK* Ecb() const { return m_ecb; }
    // A server variable of the request (a header such as HTTP_COOKIE, the content type, the
    // client's address) whole, however long it is: none when the web server has none.
    static std::optional<std::string> ServerVariable(EXTENSION_CONTROL_BLOCK* ecb,
                                                     const char* name);
    // The request came over HTTPS, as the web server's variable HTTPS says ("yes" or "on");
    // false when it cannot be read.
    bool IsSecure() const { return IsSecureRequest(m_ecb); }
    static bool IsSecureRequest(EXTENSION_CONTROL_BLOCK* ecb);
    bool IsXMLRequest() const { return m_xmlRequest; }
    bool IsURLEncoded() const { return m_urlEncoded; }
    bool IsBodyInBuffer() const { return m_bodyInBuffer; }
    const char* ContentType() const { return m_contentType.c_str(); }
    const std::map<std::string, std::string>& XMLForm() const { return m_xmlForm; }
    int UploadID() const { return m_uploadId; }

    CODBCConn* m_db;  // the worker's connection; pages reach it as Db()
    CListCache* m_cache;
    CSessionManager* m_sessions;
    // The application's flag: set while the engine maintains the database (null: never).
    const std::atomic<bool>* m_maintenanceRunning = nullptr;
    std::string m_pageName;
    CAgentSession* m_agentSession = nullptr;
    CBrowserSession* m_browserSession = nullptr;
    CXMLDocument m_outputDoc;
    CXMLDocument m_scriptDoc;
    CRoutingEngine m_engine;  // this worker's engine-service client
    std::string m_changeNotSavedText;
    CEvent* m_stopEvent = nullptr;
    std::string m_contentType;
    EXTENSION_CONTROL_BLOCK* m_ecb = nullptr;
    std::string m_sessionId;
    std::string m_urlSubDir;
    std::map<std::string, std::string> m_xmlForm;
    CFileMap m_bodyBuffer;
    bool m_bodyInBuffer = false;
    bool m_xmlRequest = false;
    bool m_useExceptionStylesheet = true;
    uint32_t m_bodyLength = 0;
    std::string m_boundary;
    int m_uploadId = 0;

private:
    const std::string* FindXML(const char* name, bool optional) const;
    void SetUploadProgress(int percent);
    int UploadProgress() const;
};
