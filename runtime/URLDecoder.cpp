// Parameter maps, the name=value scanner, value decoding and the typed getters.
#include "runtime/URLDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/AttachFns.h"
#include "foundation/DirectoryPath.h"
#include "foundation/Exceptions.h"
#include "foundation/HexDigits.h"
#include "foundation/ORVMutex.h"
#include "foundation/Registry.h"
#include "foundation/TextLimit.h"
#include "foundation/Utf8.h"
#include "runtime/URLDecoder.sql.h"

// The numbered text when the catalogue has it, else a built-in text of the same meaning.
CORVString MissingParameterText(unsigned messageId, const char* name) {
    // FormatResource may throw when it can't supply the numbered text, and the reason a parameter
    // is missing must still reach the user, so failure falls back to English. Message 120 is the
    // URL variant; any other number gets the form field wording.
    CORVString text;
    try {
        text.FormatResource(messageId, name);
    } catch (...) {
        text.Format(
            messageId == 120 ? "The URL parameter %s is missing." : "The form field %s is missing.",
            name);
    }
    return text;
}

namespace {

[[noreturn]] void ThrowTooLarge() {
    ORV_THROW(kErrTooLong, "Parameter Too Large", 1, "");
}

// The number getters decode into 11 bytes: at most 10 characters.
constexpr int kNumberBuffer = 11;

}  // namespace

CURLDecoder::~CURLDecoder() {
    m_urlParams.clear();
    m_formFields.clear();
}

// Builds the lookup key for both maps: upper case, cut at kMaxNameLength characters. NextParam
// shapes scanned names the same way, so lookups ignore letter case, and two names that differ only
// beyond the limit are one key.
std::string CURLDecoder::Key(const char* name) {
    std::string key;
    for (const char* p = name; *p && key.size() < kMaxNameLength; ++p) key += AsciiUpper(*p);
    return key;
}

// Cuts at the last backslash, slash or colon, so "C:\docs\a.txt" and "C:a.txt" both give "a.txt".
// A name that ends in a separator, or is just "." or "..", gives an empty string, which callers
// must treat as no name.
std::string CURLDecoder::StripClientFolder(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last == "." || last == "..") last.clear();
    return last;
}

bool CURLDecoder::IsCredentialName(const std::string& upperName) {
    return upperName == "PASSWORD" || upperName == "USERNAME" || upperName == "ORVTOKEN";
}

// Copies the query pair by pair, still encoded, and leaves out or masks the credentials. For
// "id=5&password=x&lang=en" the result is "id=5&lang=en" without mask and
// "id=5&password=*****&lang=en" with it. A masked query keeps the user name as it is. A null query
// counts as empty.
std::string CURLDecoder::QueryWithoutCredentials(const char* query, bool mask) {
    const char* text = query ? query : "";
    CURLDecoder scan;
    scan.BeginScan(text, static_cast<int>(std::strlen(text)));
    std::string out;
    auto append = [&out](const char* from, const char* to) {
        while (from < to && *from == '&') ++from;  // the separators the scanner skipped
        if (from == to) return;
        if (!out.empty()) out += '&';
        out.append(from, to);
    };
    const char* from = text;
    FieldRef_t value;
    while (scan.NextParam(value)) {
        // Everything from the end of the previous value up to the end of this one is the pair.
        const char* end = value.data + value.length;
        const std::string name = scan.ScannedName();
        if (!IsCredentialName(name)) {
            append(from, end);
        } else if (mask && (name == "PASSWORD" || name == "ORVTOKEN")) {
            // Only the text up to the value is copied, so the name keeps its spelling and the
            // fixed run of stars does not show the length of the value.
            std::string masked(from, value.data);
            masked += "*****";
            append(masked.data(), masked.data() + masked.size());
        } else if (mask) {
            append(from, end);
        }
        // Moves on for dropped pairs too; otherwise the next pair appended would start with the
        // credential just left out.
        from = end;
    }
    // What follows the last value, such as a trailing name without '=', is no parameter to the
    // scanner and is kept as it stands.
    append(from, text + std::strlen(text));
    return out;
}

// Must run before the first NextParam. The text is not copied, so it has to outlive the scan and
// every FieldRef_t the scan hands out. A negative length is taken as empty. The name's terminator
// can land at m_name[kMaxNameLength], so the array needs one character more than the limit.
void CURLDecoder::BeginScan(const char* text, int length) {
    m_cursor = text;
    m_scanEnd = text + (length > 0 ? length : 0);
    m_valueStart = nullptr;
    m_nameWrite = m_name;
    m_nameEnd = m_name + kMaxNameLength;
    m_name[0] = '\0';
    m_inValue = false;
}

// A two-state scanner: characters up to '=' go, decoded and in upper case, into m_name; after it
// only the extent of the value is noted. The value points into the scanned text and stays encoded
// until DecodeValue. Returns 1 for each pair and 0 at the end. The name remains readable in m_name
// until the next call starts to overwrite it.
int CURLDecoder::NextParam(FieldRef_t& out) {
    auto addNameChar = [this](char c) {
        // Characters past the limit are dropped without an error, which matches the cut that Key
        // makes.
        if (m_nameWrite < m_nameEnd) *m_nameWrite++ = AsciiUpper(c);
    };
    while (m_cursor < m_scanEnd) {
        const char c = *m_cursor;
        if (!m_inValue) {
            if (c == '=') {
                *m_nameWrite = '\0';
                m_valueStart = ++m_cursor;
                m_inValue = true;
                continue;
            }
            if (c == '&' || c == '\0' || c == '\r' || c == '\n') {
                // A name without '=' runs on into the next one ("a&b=1" names "AB").
                ++m_cursor;
            } else if (c == '+') {
                addNameChar(' ');
                ++m_cursor;
            } else if (c == '%') {
                const PercentEscape escape =
                    ReadPercentEscape({m_cursor, static_cast<size_t>(m_scanEnd - m_cursor)});
                // A negative byte marks an escape that gives no character; its text is skipped and
                // adds nothing to the name.
                if (escape.byte >= 0) addNameChar(static_cast<char>(escape.byte));
                m_cursor += escape.length;
            } else {
                addNameChar(c);
                ++m_cursor;
            }
            continue;
        }
        // The cursor stays on the separator; the next call skips it while reading the name. An '='
        // does not end a value, so "a=b=c" gives A the value "b=c".
        if (c == '&' || c == '\0' || c == '\r' || c == '\n') {
            out =
                FieldRef_t{m_valueStart, static_cast<int>(m_cursor - m_valueStart), false, {}, {}};
            m_inValue = false;
            m_nameWrite = m_name;
            return 1;
        }
        ++m_cursor;
    }
    // The last value usually has no separator behind it: in "a=1&b=2" the text ends inside the
    // value of B, and it is handed out here.
    if (m_inValue) {
        out = FieldRef_t{m_valueStart, static_cast<int>(m_scanEnd - m_valueStart), false, {}, {}};
        m_inValue = false;
        m_nameWrite = m_name;
        return 1;
    }
    *m_nameWrite = '\0';
    return 0;
}

// Writes the value and a terminator into size bytes and returns the length without the terminator.
// A value that does not fit throws instead of being cut. Decoding never lengthens a value, so
// length + 1 bytes are enough for any field; the string and alloc getters rely on this.
int CURLDecoder::DecodeValue(const FieldRef_t& in, char* destination, int size, bool decode) {
    const int room = size - 1;
    int written = 0;
    const char* p = in.data;
    const char* end = in.data + (in.length > 0 ? in.length : 0);
    if (!decode) {
        // Raw bytes are copied unchanged, zero bytes and separators included, so callers must go
        // by the returned length and not by strlen.
        if (in.length > room) ThrowTooLarge();
        if (in.length > 0) std::memcpy(destination, in.data, in.length);
        destination[in.length > 0 ? in.length : 0] = '\0';
        return in.length > 0 ? in.length : 0;
    }
    auto put = [&](char c) {
        if (written >= room) ThrowTooLarge();
        destination[written++] = c;
    };
    while (p < end) {
        const char c = *p;
        // NextParam ends a value at these characters, so they can only appear in a field filled in
        // some other way; they are dropped.
        if (c == '\0' || c == '\r' || c == '\n' || c == '&') {
            ++p;
        } else if (c == '+') {
            put(' ');
            ++p;
        } else if (c == '%' && written < room) {
            // The branch condition has already made sure of room for one byte, so the result is
            // stored without going through put.
            const PercentEscape escape = ReadPercentEscape({p, static_cast<size_t>(end - p)});
            if (escape.byte >= 0) destination[written++] = static_cast<char>(escape.byte);
            p += escape.length;
        } else if (c == '%') {
            // The buffer is full. Only the '%' is passed over; an ordinary character after it,
            // such as a hex digit, then makes put throw.
            ++p;
        } else {
            put(c);
            ++p;
        }
    }
    destination[written] = '\0';
    return written;
}

// The pointer leads into the map and holds only while the entry stays there. A missing name gives
// nullptr when optional and throws otherwise, so the getters return false only for optional
// parameters, and then leave their output untouched.
const FieldRef_t* CURLDecoder::FindURL(const char* name, bool optional) const {
    const std::string key = Key(name);
    // Noted before the lookup, so that names asked for but absent from the URL are recorded as
    // well.
    if (m_askedURLNames) m_askedURLNames->insert(key);
    auto it = m_urlParams.find(key);
    if (it != m_urlParams.end()) return &it->second;
    if (!optional) ORV_THROW(kErrMissingUrlParameter, MissingParameterText(120, name), 1, "");
    return nullptr;
}

const FieldRef_t* CURLDecoder::FindForm(const char* name, bool optional) const {
    auto it = m_formFields.find(Key(name));
    if (it != m_formFields.end()) return &it->second;
    if (!optional) ORV_THROW(kErrMissingField, MissingParameterText(121, name), 1, "");
    return nullptr;
}

// Only a URL-encoded form is decoded. In other forms a '+' or '%' is part of the data and must
// come through unchanged.
int CURLDecoder::FormValue(const FieldRef_t& field, char* destination, int size) const {
    return DecodeValue(field, destination, size, m_urlEncoded);
}

// Never throws for a missing name, and copies the reference out still encoded. The name is noted
// as in FindURL.
int CURLDecoder::FindURLParam(const char* name, FieldRef_t& out) const {
    const std::string key = Key(name);
    if (m_askedURLNames) m_askedURLNames->insert(key);
    auto it = m_urlParams.find(key);
    if (it == m_urlParams.end()) return 0;
    out = it->second;
    return 1;
}

bool CURLDecoder::GetURLString(const char* name, std::string& out, bool optional) const {
    const FieldRef_t* field = FindURL(name, optional);
    if (!field) return false;
    // The string serves as the decode buffer and is then cut to the decoded length: "a%20b" takes
    // 6 bytes at first and ends as the 3 characters "a b".
    out.assign(field->length + 1, '\0');
    out.resize(DecodeValue(*field, out.data(), field->length + 1, true));
    return true;
}

bool CURLDecoder::GetURLBuffer(const char* name, char* buffer, int size, bool optional) const {
    const FieldRef_t* field = FindURL(name, optional);
    if (!field) return false;
    DecodeValue(*field, buffer, size, true);
    return true;
}

// The limit applies to the decoded text, and a longer one throws even when the parameter is
// optional. Text that does not start with a number reads as 0.
bool CURLDecoder::GetURLInt(const char* name, int& out, bool optional) const {
    const FieldRef_t* field = FindURL(name, optional);
    if (!field) return false;
    char text[kNumberBuffer];
    DecodeValue(*field, text, sizeof text, true);
    out = std::atoi(text);
    return true;
}

// Goes by the number: "1" and "-1" are true, while "0", an empty value and the word "true" are
// false, since atoi reads them as 0.
bool CURLDecoder::GetURLBool(const char* name, bool& out, bool optional) const {
    int value = 0;
    if (!GetURLInt(name, value, optional)) return false;
    out = value != 0;
    return true;
}

int CURLDecoder::FindFormParam(const char* name, FieldRef_t& out) const {
    auto it = m_formFields.find(Key(name));
    if (it == m_formFields.end()) return 0;
    out = it->second;
    return 1;
}

// A field sent with an empty value counts as present.
void CURLDecoder::HasFormField(const char* name, bool& out) const {
    out = m_formFields.count(Key(name)) != 0;
}

bool CURLDecoder::GetFormString(const char* name, std::string& out, bool optional) const {
    const FieldRef_t* field = FindForm(name, optional);
    if (!field) return false;
    out.assign(field->length + 1, '\0');
    out.resize(FormValue(*field, out.data(), field->length + 1));
    return true;
}

bool CURLDecoder::GetFormBuffer(const char* name, char* buffer, int size, bool optional) const {
    const FieldRef_t* field = FindForm(name, optional);
    if (!field) return false;
    FormValue(*field, buffer, size);
    return true;
}

// Lets a caller reuse one buffer over several calls. A capacity of 0 means that buffer owns
// nothing yet, and its old pointer is then not freed. A buffer that is too small is released with
// delete[], so it must come from new[]; the caller frees the last one. The length returned is the
// decoded one and may be well below the capacity.
bool CURLDecoder::GetFormAlloc(const char* name, char*& buffer, int& length, int& capacity,
                               bool optional) const {
    const FieldRef_t* field = FindForm(name, optional);
    if (!field) return false;
    const int needed = field->length + 1;
    if (capacity < needed) {
        if (capacity > 0) delete[] buffer;
        buffer = new char[needed]();
        capacity = needed;
    }
    length = FormValue(*field, buffer, capacity);
    return true;
}

bool CURLDecoder::GetFormInt(const char* name, int& out, bool optional) const {
    const FieldRef_t* field = FindForm(name, optional);
    if (!field) return false;
    char text[kNumberBuffer];
    FormValue(*field, text, sizeof text);
    out = std::atoi(text);
    return true;
}

bool CURLDecoder::GetFormByte(const char* name, unsigned char& out, bool optional) const {
    int value = 0;
    if (!GetFormInt(name, value, optional)) return false;
    // Keeps the low eight bits: 300 is stored as 44.
    out = static_cast<unsigned char>(value);
    return true;
}

namespace {

// The error number goes into the texts for creating and writing; the built-in text for 247 has no
// place for it, which is why callers may pass 0.
[[noreturn]] void ThrowStoreFailure(unsigned messageId, const std::string& fileName, int error) {
    CORVString text;
    try {
        text.FormatResource(messageId, fileName.c_str(), error);
    } catch (...) {
        text.Format(messageId == 247   ? "The file %s could not be stored."
                    : messageId == 248 ? "The file %s could not be created (error %d)."
                                       : "The file %s could not be written (error %d).",
                    fileName.c_str(), error);
    }
    ORV_THROW(kErrUpload, text, 1, "");
}

// "image/png" gives "image" and "png". Anything after the slash stays in the minor part,
// parameters included, and a type without a slash, also an empty one, becomes TEXT and PLAIN.
void SplitContentType(const std::string& type, std::string& major, std::string& minor) {
    const size_t slash = type.find('/');
    if (slash == std::string::npos) {
        major = "TEXT";
        minor = "PLAIN";
    } else {
        major = type.substr(0, slash);
        minor = type.substr(slash + 1);
    }
}

void CreateParentFolders(const std::string& path) {
    // A folder that cannot be made shows as the failure to open the file in it.
    MakeDirectoryPath(std::filesystem::path(path).parent_path().string());
}

// A stored upload may only be taken from directly inside the configured folder: a regular
// file (no link) owned by this service, whatever ".." or links the given path holds.
bool IsTakeableUpload(const std::string& folder, const std::string& source) {
    if (folder.empty()) return false;
    char realFolder[PATH_MAX], realSource[PATH_MAX];
    struct stat info;
    // lstat looks at the link itself, not at its target, so a symbolic link fails the regular file
    // test.
    if (lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return false;
    if (!realpath(folder.c_str(), realFolder) || !realpath(source.c_str(), realSource))
        return false;
    // Both paths are resolved before they are compared, and the parent must match exactly: with
    // the folder /srv/up, the file /srv/up/x/a is refused because its parent is /srv/up/x.
    const std::string parent = std::filesystem::path(realSource).parent_path().string();
    return parent == realFolder;
}

}  // namespace

void CURLDecoder::RequireFileNameFits(const std::string& fileName, const char* field) {
    RequireFits(fileName, kUploadFileNameLimit, field);
}

void CURLDecoder::RequireFileNamesFit() const {
    for (const auto& [name, field] : m_formFields)
        if (field.isFile) RequireFileNameFits(field.fileName, name.c_str());
}

// Stores an uploaded file under a newly generated path. A missing field or file name and a full
// disk come back as return codes, other storage failures as exceptions, so callers have to handle
// both.
int CURLDecoder::GetFormFile(const char* name, std::string& fileName, std::string& path,
                             std::string& typeMajor, std::string& typeMinor, int& size,
                             bool undated) {
    COutboundAttachmentMutex mutex;
    size = 0;
    const FieldRef_t* field = FindForm(name, true);
    if (!field) return kErrMissingField;
    // A URL-encoded form carries no file content here: the call succeeds with size 0 and leaves
    // the names and types as the caller had them.
    if (m_urlEncoded) return 0;
    if (field->fileName.empty()) return kErrMissingField;
    RequireFileNameFits(field->fileName, name);
    fileName = field->fileName;
    path = fileName;
    SplitContentType(field->contentType, typeMajor, typeMinor);
    // Some older browsers send image/pjpeg for ordinary JPEG files.
    if (typeMinor == "pjpeg") typeMinor = "jpeg";
    // Held from choosing the path until StoreFile has created the file; without it two requests
    // could choose the same free name and one would truncate the other's file.
    if (!mutex.Lock(10000)) ThrowStoreFailure(247, fileName, 0);
    CMessageIO io;
    if (!io.GenOutboundAttachPath(path, !undated)) ThrowStoreFailure(247, fileName, 0);
    return StoreFile(*field, fileName, path, size, mutex);
}

// Expects the mutex to be locked by the caller and releases it once the file exists. Sets size
// only on success. After a failed write or close the file is removed, so no partial upload stays
// behind.
int CURLDecoder::StoreFile(const FieldRef_t& field, const std::string& fileName,
                           const std::string& path, int& size, CORVMutex& mutex) {
    CreateParentFolders(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) ThrowStoreFailure(248, fileName, errno);
    // The file now holds its name: others may choose names again while the bytes go out.
    mutex.Unlock();
    int written = 0;
    while (written < field.length) {
        // write may take fewer bytes than asked: if 60 of 100 go out, the next round sends the
        // remaining 40 from offset 60.
        const ssize_t n = write(fd, field.data + written, field.length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved first, since close and unlink may change it. A write that takes
            // nothing without an error is treated as a full disk, which also keeps the loop from
            // running forever.
            const int error = n < 0 ? errno : ENOSPC;
            close(fd);
            unlink(path.c_str());
            if (error == ENOSPC || error == EDQUOT) return kErrDiskFull;
            ThrowStoreFailure(250, fileName, error);
        }
        written += static_cast<int>(n);
    }
    // Some file systems, network ones above all, report a failed write or an exceeded quota only
    // at close, so the file counts as stored only after this.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(path.c_str());
        if (error == ENOSPC || error == EDQUOT) return kErrDiskFull;
        ThrowStoreFailure(250, fileName, error);
    }
    size = written;
    return 0;
}

// Takes a note's file by one of two routes: from the form's own bytes, as GetFormFile does, or,
// for a URL-encoded form, by moving a file already on disk whose path is the value of the field.
// For a field FILE1 the second route also needs FILE1_NAME, FILE1_TYPE and FILE1_SIZE.
int CURLDecoder::GetFormNoteFile(const char* name, std::string& fileName, std::string& path,
                                 std::string& typeMajor, std::string& typeMinor, int& size) {
    COutboundAttachmentMutex mutex;
    size = 0;
    const FieldRef_t* field = FindForm(name, true);
    if (!field) return kErrMissingField;
    CMessageIO io;
    if (!m_urlEncoded) {
        if (field->fileName.empty()) return kErrMissingField;
        RequireFileNameFits(field->fileName, name);
        fileName = field->fileName;
        path = fileName;
        SplitContentType(field->contentType, typeMajor, typeMinor);
        if (!mutex.Lock(10000)) ThrowStoreFailure(247, fileName, 0);
        if (!io.GenNoteAttachPath(path, true)) ThrowStoreFailure(247, fileName, 0);
        return StoreFile(*field, fileName, path, size, mutex);
    }

    // A file the web server's upload handling already stored, described by NAME_* fields.
    const std::string base = name;
    std::string source, clientName, type;
    int length = 0;
    if (!GetFormString(name, source, true)) return kErrMissingField;
    std::string folder;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "UploadTempFolder", folder);
    // The path comes from the request, so it is checked before anything is moved. Without a
    // configured folder every such file is refused.
    if (!IsTakeableUpload(folder, source)) return kErrMissingField;
    if (!GetFormString((base + "_NAME").c_str(), clientName, true)) return kErrMissingField;
    clientName = StripClientFolder(clientName);
    if (clientName.empty()) return kErrMissingField;
    RequireFileNameFits(clientName, name);
    if (!GetFormString((base + "_TYPE").c_str(), type, true)) return kErrMissingField;
    if (!GetFormInt((base + "_SIZE").c_str(), length, true)) return kErrMissingField;
    fileName = clientName;
    path = fileName;
    SplitContentType(type, typeMajor, typeMinor);
    size = length;
    // Unlike in StoreFile, nothing unlocks early here: the chosen name is not taken until the
    // rename or copy has put a file there.
    if (!mutex.Lock(10000)) ThrowStoreFailure(247, fileName, 0);
    if (!io.GenNoteAttachPath(path, true)) ThrowStoreFailure(247, fileName, 0);
    CreateParentFolders(path);
    std::error_code ec;
    std::filesystem::rename(source, path, ec);
    if (ec) {  // another volume: copy, then drop the source
        std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (ec) ThrowStoreFailure(247, fileName, ec.value());
        // A source that can't be removed is not reported, as the copy is already in place.
        std::filesystem::remove(source, ec);
    }
    return 0;
}
