// XSL rendering with libxml2/libxslt: safe parser options (no network, no DTD loading, no entity
// expansion), security preferences that forbid writes and network access, msxsl:node-set, and a
// process-wide cache of compiled stylesheets checked against the files they were built from.
#include "runtime/XSLTranslator.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "runtime/XMLTreeBuilder.h"

namespace {

constexpr size_t kMaxWhat = 259;

// --- owners of libxml2/libxslt objects -------------------------------------------------------
struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
struct TransformCtxFree {
    void operator()(xsltTransformContextPtr ctxt) const { xsltFreeTransformContext(ctxt); }
};
using TransformCtxPtr = std::unique_ptr<xsltTransformContext, TransformCtxFree>;
struct OutputBufferClose {
    void operator()(xmlOutputBufferPtr buf) const { xmlOutputBufferClose(buf); }
};
using OutputBufferPtr = std::unique_ptr<xmlOutputBuffer, OutputBufferClose>;
using StylePtr = std::shared_ptr<xsltStylesheet>;

StylePtr MakeStyle(xsltStylesheetPtr style) {
    return StylePtr(style, [](xsltStylesheetPtr s) { xsltFreeStylesheet(s); });
}

// --- error collection ------------------------------------------------------------------------
// libxml2 reports through per-thread handlers, libxslt through one process-wide function; both
// land in the sink of the operation running on this thread.
struct ErrorSink {
    bool have = false;
    std::string reason;
    int line = 0;
    int column = 0;
    std::string xsltText;
    std::vector<std::string>* loadedFiles = nullptr;
};
thread_local ErrorSink* t_sink = nullptr;

// A reason of libxml as one line of an error text.
std::string ReasonLine(std::string_view text) {
    return TrimmedText(OneLine(text, ' '));
}

void OnStructuredError(void*, xmlErrorPtr error) {
    if (!t_sink || !error || t_sink->have) return;
    // A missing file is only a warning to libxml2; it still is the reason a load failed.
    bool isError = error->level >= XML_ERR_ERROR;
    if (!isError && !t_sink->reason.empty()) return;
    t_sink->have = isError;
    t_sink->reason = ReasonLine(error->message ? error->message : "");
    t_sink->line = error->line;
    t_sink->column = error->int2;
}

void OnGenericError(void*, const char* format, ...) {
    if (!t_sink || t_sink->xsltText.size() > 2048) return;
    char piece[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    t_sink->xsltText += piece;
}

class ErrorScope {
public:
    ErrorScope() : m_previous(t_sink) {
        t_sink = &m_sink;
        xmlSetStructuredErrorFunc(nullptr, OnStructuredError);
        xmlSetGenericErrorFunc(nullptr, OnGenericError);
    }
    ~ErrorScope() { t_sink = m_previous; }
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;
    ErrorSink& sink() { return m_sink; }

private:
    ErrorSink m_sink;
    ErrorSink* m_previous;
};

std::string LineOf(const std::string& text, int line) {
    if (line <= 0) return {};
    size_t pos = 0;
    for (int n = 1; n < line; ++n) {
        pos = text.find('\n', pos);
        if (pos == std::string::npos) return {};
        ++pos;
    }
    size_t end = text.find('\n', pos);
    std::string result = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!result.empty() && result.back() == '\r') result.pop_back();
    return Utf8Prefix(result, kMaxWhat);
}

[[noreturn]] void ThrowTransformError(const std::string& message) {
    ORV_THROW(kErrTransform, CORVString(message), 1, "");
}

// The parse error of a document load: what was being done, the reason, where, and the line.
[[noreturn]] void ReportParseError(const ErrorSink& sink, const std::string& what,
                                   const std::string& sourceText) {
    if (sink.reason.empty() && sink.xsltText.empty())
        ThrowTransformError("XSL Translation Error - Unable to retrieve error information");
    std::string reason = !sink.reason.empty() ? sink.reason : ReasonLine(sink.xsltText);
    if (reason.empty()) reason = "No reason was given";
    std::string source = sourceText.empty() ? "Does not contain source text" : sourceText;
    char head[64];
    std::snprintf(head, sizeof(head), "\" Line: %d, Position: %d. ", sink.line, sink.column);
    ThrowTransformError("Error while (" + what + "): Reason: \"" + reason + head + source);
}

// --- process-wide set-up ---------------------------------------------------------------------
std::once_flag g_initOnce;
xsltDocLoaderFunc g_defaultLoader = nullptr;
xsltSecurityPrefsPtr g_securityPrefs = nullptr;

bool IsNetworkUri(const char* uri) {
    const char* colon = std::strstr(uri, "://");
    return colon && std::strncmp(uri, "file://", 7) != 0;
}

// Imports, includes and document() go through here: never the network, never DTDs or entity
// expansion. Stylesheet files are remembered so the cache can notice when one changes.
xmlDocPtr SafeLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt,
                     xsltLoadType type) {
    if (!uri || IsNetworkUri(reinterpret_cast<const char*>(uri))) return nullptr;
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID |
                 XML_PARSE_XINCLUDE);
    options |= XML_PARSE_NONET;
    xmlDocPtr doc = g_defaultLoader(uri, dict, options, ctxt, type);
    if (doc && type == XSLT_LOAD_STYLESHEET && t_sink && t_sink->loadedFiles) {
        const char* path = reinterpret_cast<const char*>(uri);
        if (std::strncmp(path, "file://", 7) == 0) path += 7;
        t_sink->loadedFiles->push_back(path);
    }
    return doc;
}

void GlobalInit() {
    xmlInitParser();
    xsltInit();
    exsltRegisterAll();
    xsltRegisterExtModuleFunction(BAD_CAST "node-set", BAD_CAST "urn:schemas-microsoft-com:xslt",
                                  xsltFunctionNodeSet);
    g_defaultLoader = xsltDocDefaultLoader;
    xsltSetLoaderFunc(SafeLoader);
    g_securityPrefs = xsltNewSecurityPrefs();
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(g_securityPrefs, option, xsltSecurityForbid);
    xsltSetDefaultSecurityPrefs(g_securityPrefs);
    xsltSetGenericErrorFunc(nullptr, OnGenericError);
}

// --- compiled-stylesheet cache ---------------------------------------------------------------
struct FileStamp {
    std::string path;
    timespec mtime{};
    off_t size = -1;
    ino_t inode = 0;
};

bool Stamp(const std::string& path, FileStamp& out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    out.path = path;
    out.mtime = st.st_mtim;
    out.size = st.st_size;
    out.inode = st.st_ino;
    return true;
}

bool StillCurrent(const std::vector<FileStamp>& files) {
    for (const FileStamp& file : files) {
        FileStamp now;
        if (!Stamp(file.path, now) || now.size != file.size || now.inode != file.inode ||
            now.mtime.tv_sec != file.mtime.tv_sec || now.mtime.tv_nsec != file.mtime.tv_nsec)
            return false;
    }
    return true;
}

struct CacheEntry {
    StylePtr style;
    std::vector<FileStamp> files;
};
std::mutex g_cacheLock;
std::unordered_map<std::string, CacheEntry> g_cache;

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compiles the stylesheet file and records every file it was built from.
CacheEntry Compile(const std::string& path) {
    std::string what = Utf8Prefix("Loading XSL: " + path, kMaxWhat);
    CacheEntry entry;
    FileStamp top;
    Stamp(path, top);  // before parsing, so a change during the compile forces a reload
    std::vector<std::string> imported;
    ErrorScope scope;
    scope.sink().loadedFiles = &imported;
    DocPtr doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA));
    if (!doc) ReportParseError(scope.sink(), what, LineOf(ReadFileText(path), scope.sink().line));
    xsltStylesheetPtr style = xsltParseStylesheetDoc(doc.get());
    if (!style) ReportParseError(scope.sink(), what, {});  // the document is still ours
    (void)doc.release();                                   // the stylesheet owns it now
    if (style->errors > 0) {
        xsltFreeStylesheet(style);
        ReportParseError(scope.sink(), what, {});
    }
    entry.style = MakeStyle(style);
    entry.files.push_back(top);
    for (const std::string& file : imported) {
        FileStamp stamp;
        if (Stamp(file, stamp)) entry.files.push_back(stamp);
    }
    return entry;
}

StylePtr GetStylesheet(const std::string& path, bool useCache) {
    if (!useCache) return Compile(path).style;
    CacheEntry current;
    {
        std::lock_guard<std::mutex> lock(g_cacheLock);
        auto it = g_cache.find(path);
        if (it != g_cache.end()) current = it->second;
    }
    if (current.style && StillCurrent(current.files)) return current.style;
    CacheEntry fresh = Compile(path);
    std::lock_guard<std::mutex> lock(g_cacheLock);
    g_cache[path] = fresh;
    return fresh.style;
}

}  // namespace

void ReplaceXmlControlBytes(std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') text[i] = '?';
    }
}

size_t FindUncleanXmlByte(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80) {
            ++i;
        } else if (c < 0x20) {
            if (c != '\t' && c != '\n' && c != '\r') return i;
            ++i;
        } else {
            const Utf8Char next = NextUtf8(text, i);
            if (!next.valid) return i;
            i += next.length;
        }
    }
    return std::string::npos;
}

void CleanXmlText(std::string& text) {
    const size_t first = FindUncleanXmlByte(text);
    if (first == std::string::npos) return;
    ReplaceXmlControlBytes(text, first);
    for (size_t i = first; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char next = NextUtf8(text, i);
        if (next.valid)
            i += next.length;
        else
            text[i++] = '?';
    }
}

namespace {
struct ParserCtxtFree {
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};
// A worker parses one page after the other: its parser and the dictionary of element and
// attribute names are kept between pages instead of being built and freed for each. The
// dictionary also takes in short texts, so the parser is renewed before it grows large.
constexpr int kPagesPerParser = 2000;
constexpr size_t kMaxParserNames = 20000;

// libxml2 guards every dictionary's reference count and every new hash table's random seed with
// one process-wide lock, a mutex with a condition variable. Making and freeing a transform
// context with its result, and freeing the page document, takes that lock about a dozen times
// (the rendering between them a few times only). With every worker doing so at once they queue
// on it and spend more time being put to sleep and woken than rendering, so these steps are
// taken one worker at a time and the rendering itself in parallel.
std::mutex g_contextLock;

// Frees a document's nodes ahead of the document, outside the lock: freeing a node only asks the
// dictionary whether it owns a name, which takes no lock, and the nodes are most of the work.
// What is left (the document's reference to its dictionary) is then freed under the lock.
void FreeNodesUnlocked(xmlDocPtr doc) {
    if (doc == nullptr || doc->children == nullptr) return;
    // The document type nodes sit among the children but are freed by the document itself;
    // unlinking one forgets it, so it is put back.
    xmlDtdPtr internal = doc->intSubset, external = doc->extSubset;
    for (xmlDtdPtr dtd : {internal, external})
        if (dtd != nullptr) xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
    doc->intSubset = internal;
    doc->extSubset = external;
    xmlFreeNodeList(doc->children);
    doc->children = doc->last = nullptr;
}

// Frees the context and the result it made under the lock, on every way out of a transform.
struct TransformParts {
    TransformCtxPtr ctxt;
    DocPtr result;

    ~TransformParts() {
        FreeNodesUnlocked(result.get());
        std::lock_guard<std::mutex> lock(g_contextLock);
        result.reset();
        ctxt.reset();
    }
};
}  // namespace

struct CXSLTranslator::Impl {
    StylePtr style;
    DocPtr xml;
    std::unique_ptr<xmlParserCtxt, ParserCtxtFree> parser;
    int pagesParsed = 0;

    ~Impl() { FreeXml(); }

    void FreeXml();
    // The parser for the next page, renewed now and then; its dictionary also takes the names
    // of the trees built without it.
    bool NextPage() {
        if (!parser || pagesParsed >= kPagesPerParser ||
            (parser->dict && xmlDictSize(parser->dict) > kMaxParserNames)) {
            parser.reset(xmlNewParserCtxt());
            pagesParsed = 0;
            if (!parser) return false;
        }
        ++pagesParsed;
        return true;
    }
    xmlDocPtr Build(const CXMLDocument& doc) {
        if (!NextPage() || parser->dict == nullptr) return nullptr;
        return BuildXmlTree(doc, parser->dict);
    }
    xmlDocPtr Parse(const std::string& text) {
        if (!NextPage()) return nullptr;
        // The page document is only read after the parse: short texts may live inside their
        // nodes instead of in an allocation of their own.
        xmlDocPtr doc =
            xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), "page.xml",
                              "UTF-8", XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT);
        // A failed parse may leave state behind; the next page starts with a fresh parser.
        if (!doc) parser.reset();
        return doc;
    }
};

void CXSLTranslator::Impl::FreeXml() {
    FreeNodesUnlocked(xml.get());
    std::lock_guard<std::mutex> lock(g_contextLock);
    xml.reset();
}

CXSLTranslator::CXSLTranslator() = default;
CXSLTranslator::~CXSLTranslator() = default;

int CXSLTranslator::Create() {
    std::call_once(g_initOnce, GlobalInit);
    m_impl = std::make_unique<Impl>();
    return 0;
}

int CXSLTranslator::Release() {
    m_impl.reset();
    return 0;
}

void CXSLTranslator::ClearCache() {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    g_cache.clear();
}

int CXSLTranslator::Translate(std::string& xml, const char* path, std::string& out) {
    if (!m_impl) return -1;
    LoadXSL(path);
    LoadXML(xml);
    Transform(out);
    return 0;
}

int CXSLTranslator::Translate(const std::string& xml, const char* path, std::string& out) {
    if (!m_impl) return -1;
    if (FindUncleanXmlByte(xml) != std::string::npos) {
        std::string copy = xml;
        return Translate(copy, path, out);
    }
    LoadXSL(path);
    LoadCleanXML(xml);
    Transform(out);
    return 0;
}

int CXSLTranslator::Translate(const CXMLDocument& doc, const char* path, std::string& out) {
    if (!m_impl) return -1;
    LoadXSL(path);
    LoadDocument(doc);
    Transform(out);
    return 0;
}

void CXSLTranslator::LoadDocument(const CXMLDocument& doc) {
    const std::string& text = doc.Text();
    if (FindUncleanXmlByte(text) != std::string::npos) {
        std::string copy = text;
        LoadXML(copy);
        return;
    }
    m_impl->FreeXml();
    m_impl->xml.reset(m_impl->Build(doc));
    // What the tree builder leaves alone (comments, namespaces, broken markup) the parser reads
    // or refuses, as it always did.
    if (!m_impl->xml) LoadCleanXML(text);
}

void CXSLTranslator::LoadXSL(const char* path) {
    m_impl->style = GetStylesheet(path ? path : "", m_useCache);
}

void CXSLTranslator::LoadXML(std::string& xml) {
    CleanXmlText(xml);
    LoadCleanXML(xml);
}

void CXSLTranslator::LoadCleanXML(const std::string& xml) {
    m_impl->FreeXml();
    ErrorScope scope;
    m_impl->xml.reset(m_impl->Parse(xml));
    if (!m_impl->xml) {
        size_t lineEnd = xml.find('\n');
        std::string what = Utf8Prefix("Loading XML: " + xml.substr(0, lineEnd), kMaxWhat);
        if (!what.empty() && what.back() == '\r') what.pop_back();
        ReportParseError(scope.sink(), what, LineOf(xml, scope.sink().line));
    }
}

void CXSLTranslator::Transform(std::string& out) {
    ErrorScope scope;
    xsltStylesheetPtr style = m_impl->style.get();
    TransformParts parts;
    {
        std::lock_guard<std::mutex> lock(g_contextLock);
        parts.ctxt.reset(xsltNewTransformContext(style, m_impl->xml.get()));
    }
    const TransformCtxPtr& ctxt = parts.ctxt;
    DocPtr& result = parts.result;
    if (!ctxt) ThrowTransformError("Unknown error transforming XML");
    xsltSetCtxtSecurityPrefs(g_securityPrefs, ctxt.get());
    result.reset(
        xsltApplyStylesheetUser(style, m_impl->xml.get(), nullptr, nullptr, nullptr, ctxt.get()));
    if (!result || ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED) {
        std::string description = ReasonLine(!scope.sink().xsltText.empty() ? scope.sink().xsltText
                                                                            : scope.sink().reason);
        if (description.empty()) ThrowTransformError("Unknown error transforming XML");
        ThrowTransformError("Error transforming XML: " + description);
    }
    // Always UTF-8 bytes, whatever encoding the stylesheet declares; the declaration itself is
    // mended below. The result tree holds UTF-8 already: a buffer without an encoder keeps the
    // serializer's bytes as they are instead of passing each write through a copying converter.
    OutputBufferPtr buffer(xmlAllocOutputBuffer(nullptr));
    if (!buffer) ThrowTransformError("Unknown error transforming XML");
    xsltSaveResultTo(buffer.get(), result.get(), style);
    xmlOutputBufferFlush(buffer.get());
    xmlBufPtr content = buffer->conv ? buffer->conv : buffer->buffer;
    out.assign(reinterpret_cast<const char*>(xmlBufContent(content)), xmlBufUse(content));
    size_t utf16 = out.find("UTF-16");
    if (utf16 != std::string::npos) out.replace(utf16, 6, "UTF-8");
}
