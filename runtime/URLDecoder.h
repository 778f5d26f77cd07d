// CURLDecoder: the request's URL parameters and form fields, kept as raw references into the
// request text under upper-cased names and decoded only when a page asks for a value.
#pragma once

#include <map>
#include <set>
#include <string>

// One request parameter. data points into the query string or the body and is valid only
// while the request is being served.
struct FieldRef_t {
    const char* data = nullptr;
    int length = 0;
    bool isFile = false;
    std::string fileName;     // multipart file parts: the name without any client folder
    std::string contentType;  // multipart parts: as sent
};

class CORVString;
class CORVMutex;
// Text of a missing-parameter error: message 120 (URL) or 121 (form) with the name.
CORVString MissingParameterText(unsigned messageId, const char* name);

class CURLDecoder {
public:
    using ParamMap = std::map<std::string, FieldRef_t>;
    static constexpr int kMaxNameLength = 127;

    CURLDecoder() = default;
    virtual ~CURLDecoder();

    // URL parameters: always decoded. Missing and not optional: kErrMissingUrlParameter.
    int FindURLParam(const char* name, FieldRef_t& out) const;
    bool GetURLString(const char* name, std::string& out, bool optional) const;
    bool GetURLBuffer(const char* name, char* buffer, int size, bool optional) const;
    bool GetURLInt(const char* name, int& out, bool optional) const;
    bool GetURLBool(const char* name, bool& out, bool optional) const;

    // Form fields: decoded when the body was url-encoded, else taken byte for byte.
    // Missing and not optional: kErrMissingField.
    int FindFormParam(const char* name, FieldRef_t& out) const;
    void HasFormField(const char* name, bool& out) const;
    bool GetFormString(const char* name, std::string& out, bool optional) const;
    bool GetFormBuffer(const char* name, char* buffer, int size, bool optional) const;
    // buffer is allocated with new[] and owned by the caller (delete[]).
    bool GetFormAlloc(const char* name, char*& buffer, int& length, int& capacity,
                      bool optional) const;
    bool GetFormInt(const char* name, int& out, bool optional) const;
    bool GetFormByte(const char* name, unsigned char& out, bool optional) const;

    // Uploaded files: 0 stored (or a url-encoded form, nothing stored), kErrDiskFull when the disk
    // is full, kErrMissingField when there is no such file field. A file's name is kept whole, as
    // the user named it: one longer than an attachment's name may be is refused (kErrTooLong,
    // saying so) before anything is stored. Other failures throw kErrUpload.
    int GetFormFile(const char* name, std::string& fileName, std::string& path,
                    std::string& typeMajor, std::string& typeMinor, int& size, bool undated);
    int GetFormNoteFile(const char* name, std::string& fileName, std::string& path,
                        std::string& typeMajor, std::string& typeMinor, int& size);
    // The same refusal for every file part of the form at once, for a page that stores several
    // files after other changes: nothing is changed when one name is too long.
    void RequireFileNamesFit() const;

    // The login's "username" and "password" and the request token "ORVToken" (upper-cased
    // names): never echoed or logged.
    static bool IsCredentialName(const std::string& upperName);
    // The query string without its credential parameters; with mask, a password's or token's
    // value is written "*****" instead. Names are read as the scanner reads them (decoded, run on).
    static std::string QueryWithoutCredentials(const char* query, bool mask);

    // The name=value scanner over a query string or url-encoded body.
    void BeginScan(const char* text, int length);
    // 1 with the upper-cased name in ScannedName() and the raw value in out; 0 at the end.
    int NextParam(FieldRef_t& out);
    const char* ScannedName() const { return m_name; }
    // Writes the value NUL-terminated into destination (size >= 1); returns the characters
    // written. Throws kErrTooLong "Parameter Too Large" when it does not fit.
    static int DecodeValue(const FieldRef_t& in, char* destination, int size, bool decode);
    // The lookup key of a name: at most 127 characters, a-z upper-cased.
    static std::string Key(const char* name);
    // Reduces a client file name to its last path component; "." and ".." become empty.
    static std::string StripClientFolder(const std::string& name);

    const ParamMap& URLParams() const { return m_urlParams; }
    const ParamMap& FormFields() const { return m_formFields; }
    // From now on the lookup key of every URL parameter asked for goes into names (none when
    // null): a test finds the parameters each page reads with it, to request every page with
    // them.
    void RecordAskedURLNames(std::set<std::string>* names) { m_askedURLNames = names; }

protected:
    ParamMap m_urlParams;
    ParamMap m_formFields;
    bool m_urlEncoded = false;

private:
    static void RequireFileNameFits(const std::string& fileName, const char* field);
    const FieldRef_t* FindURL(const char* name, bool optional) const;
    const FieldRef_t* FindForm(const char* name, bool optional) const;
    // Writes a file part to path (the mutex is held and released once the file exists).
    static int StoreFile(const FieldRef_t& field, const std::string& fileName,
                         const std::string& path, int& size, CORVMutex& mutex);
    // Decodes a form field as its kind of body asks.
    int FormValue(const FieldRef_t& field, char* destination, int size) const;

    const char* m_cursor = nullptr;
    const char* m_valueStart = nullptr;
    const char* m_scanEnd = nullptr;
    char* m_nameWrite = nullptr;
    char* m_nameEnd = nullptr;
    char m_name[kMaxNameLength + 1] = {};
    bool m_inValue = false;
    std::set<std::string>* m_askedURLNames = nullptr;
};
