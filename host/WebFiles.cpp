// URL-to-file mapping and the content-type table of the host.
#include "host/WebFiles.h"

#include <strings.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "foundation/HexDigits.h"

namespace fs = std::filesystem;

namespace {

// The length test comes first because the pointer arithmetic after it would otherwise start before
// the text. Text equal to the suffix matches too, so ".orv" alone ends in ".orv".
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && strncasecmp(text.data() + text.size() - suffix.size(),
                                                       suffix.data(), suffix.size()) == 0;
}

// The entry of folder whose name equals name ignoring case, or "" when there is none.
std::string FindNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // The error-code forms of the constructor and increment keep a missing or unreadable folder
    // from throwing; the loop ends and the answer is "".
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        // Names that differ only in case can stand side by side on Linux; the first one the
        // directory listing yields wins.
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0) return candidate;
    }
    return {};
}

// Every page asks for its stylesheet's file and the resolving costs a dozen system calls; the
// answers are kept for a second, long enough to spare nearly all of them while a changed web
// folder (a new link, a removed file) still shows almost at once.
constexpr auto kRevalidate = std::chrono::seconds(1);
// Case variants of a name are separate keys; the cache starts again rather than grow unbounded.
constexpr size_t kMaxKept = 4096;

// The age is taken from the steady clock, so setting the system time neither prolongs nor shortens
// an answer's life.
struct Kept {
    std::string value;
    std::chrono::steady_clock::time_point at;
};

// A small map from key to text whose entries count for kRevalidate after they were stored. One
// mutex covers both operations, and values are copied in and out under it, so a caller holds no
// reference into a map that another thread may clear.
class KeptAnswers {
public:
    bool Find(const std::string& key, std::string& value) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_kept.find(key);
        // An expired entry is reported as not found but stays in the map; the caller works the
        // answer out again and Keep overwrites it.
        if (it == m_kept.end() || now - it->second.at >= kRevalidate) return false;
        value = it->second.value;
        return true;
    }
    void Keep(const std::string& key, const std::string& value) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> guard(m_lock);
        // Dropping the whole map needs no record of age or use. The cost is that the names in use
        // are resolved once more.
        if (m_kept.size() >= kMaxKept) m_kept.clear();
        m_kept[key] = Kept{value, now};
    }

private:
    std::mutex m_lock;
    std::unordered_map<std::string, Kept> m_kept;
};

// Keyed by the configured root, holding its real path; Inside needs it for each mapping that
// g_mapped cannot answer.
KeptAnswers g_realRoots;
KeptAnswers g_mapped;

// Gives the root with symbolic links resolved, from the cache when it is fresh. A failure is not
// stored, so the next call tries again.
bool RealRoot(const fs::path& root, fs::path& real) {
    std::string kept;
    if (g_realRoots.Find(root.string(), kept)) {
        real = kept;
        return true;
    }
    std::error_code ec;
    real = fs::weakly_canonical(root, ec);
    if (ec) return false;
    g_realRoots.Keep(root.string(), real.string());
    return true;
}

// Tells whether path, with its links resolved, is the root or lies below it. Anything that cannot
// be resolved counts as outside.
bool Inside(const fs::path& root, const fs::path& path) {
    fs::path realRoot;
    if (!RealRoot(root, realRoot)) return false;
    std::error_code ec;
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto r = realRoot.begin();
    auto p = realPath.begin();
    for (; r != realRoot.end(); ++r, ++p)
        if (p == realPath.end() || *p != *r) return false;
    return true;
}

// Strips the URL prefix, then walks the rest one segment at a time, correcting the letter case
// against the disk as it goes. With the prefix "/orv/", the path "/orv/css//Main.CSS" gives the
// segments "css", "" (skipped) and "Main.CSS", which may end as css/main.css. An empty result
// means refused or not found.
std::string MapUncached(const std::string& root, const std::string& urlPrefix,
                        std::string_view path, bool mustExist) {
    std::string_view rest = path;
    // The prefix is compared with its letter case. A path without it is mapped from the root as it
    // stands.
    if (!urlPrefix.empty() && rest.substr(0, urlPrefix.size()) == urlPrefix)
        rest.remove_prefix(urlPrefix.size());
    fs::path result = root;
    size_t start = 0;
    // With <= a path that ends in a slash gives one last empty segment, which is skipped. After
    // the final segment start is size + 1, which ends the loop.
    while (start <= rest.size()) {
        // A backslash separates as well, so a ".." written between backslashes meets the same test
        // as one between slashes.
        size_t slash = rest.find_first_of("/\\", start);
        if (slash == std::string_view::npos) slash = rest.size();
        std::string segment(rest.substr(start, slash - start));
        start = slash + 1;
        if (segment.empty() || segment == ".") continue;
        // A parent step refuses the whole path, even where it would stay within the root.
        if (segment == "..") return {};
        std::error_code ec;
        // The exact name is tried first, so the folder is listed only when that fails. If no
        // variant exists either, the segment stays as asked, which lets a caller with mustExist
        // false receive the path of a file still to be made.
        if (!fs::exists(result / segment, ec)) {
            std::string other = FindNoCase(result, segment);
            if (!other.empty()) segment = other;
        }
        result /= segment;
    }
    std::error_code ec;
    if (mustExist && !fs::is_regular_file(result, ec)) return {};
    // The segment test cannot see symbolic links, so the finished path is checked again by its
    // real place.
    if (!Inside(root, result)) return {};
    return result.string();
}

}  // namespace

// Decodes one pass from left to right. On false, out still holds the part decoded so far, so
// callers must not use it then.
bool DecodeUrlPath(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            const PercentEscape escape = ReadPercentEscape(in.substr(i));
            if (escape.byte < 0) return false;
            c = static_cast<char>(escape.byte);
            // The loop's own increment accounts for one character of the escape: for "%41", three
            // characters long, this adds 2.
            i += escape.length - 1;
        }
        // Checked after decoding, so an escaped NUL is caught too; it would cut the name short
        // wherever it is passed on as a C string.
        if (c == '\0') return false;
        out += c;
    }
    return true;
}

bool IsExtensionPath(std::string_view path) {
    return EndsWithNoCase(path, ".orv");
}

// Puts a cache in front of MapUncached. A found path is returned for up to a second without
// looking at the disk, so a caller must still expect opening the file to fail.
std::string MapUrlToFile(const std::string& root, const std::string& urlPrefix,
                         std::string_view path, bool mustExist) {
    std::string key;
    key.reserve(root.size() + urlPrefix.size() + path.size() + 3);
    // The NUL separators keep different inputs apart: without them root "/a" with prefix "/b/" and
    // root "/a/b" with prefix "/" would give the same key. The three extra bytes reserved are the
    // two separators and the digit for mustExist, whose answers can differ for the same path.
    key.append(root).append(1, '\0').append(urlPrefix).append(1, '\0').append(path);
    key += mustExist ? '1' : '0';
    std::string file;
    if (g_mapped.Find(key, file)) return file;
    file = MapUncached(root, urlPrefix, path, mustExist);
    // A missing file may appear any moment; only found ones are kept.
    if (!file.empty()) g_mapped.Keep(key, file);
    return file;
}

std::string_view ContentTypeFor(std::string_view path) {
    // The table is static and holds literals, so the returned view stays valid after the call.
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html"},
        {".htm", "text/html"},
        {".css", "text/css"},
        {".js", "application/javascript"},
        {".xml", "text/xml"},
        {".xsl", "text/xml"},
        {".txt", "text/plain"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".exe", "application/octet-stream"},
        {".zip", "application/zip"},
        {".pdf", "application/pdf"},
    };
    for (const auto& [suffix, type] : kTypes)
        if (EndsWithNoCase(path, suffix)) return type;
    return "application/octet-stream";
}
