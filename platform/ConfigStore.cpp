// The configuration store file: parsing, a cache keyed by the file's identity, and writes that
// replace the file atomically under an inter-process lock. Lines the store does not write
// (comments, unknown lines) are kept as they are.
#include "platform/ConfigStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/HexDigits.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"

namespace ConfigStore {
namespace {

// Results returned to callers of the store. kMissing also covers a store file that cannot be
// opened or read on the reading side; kBadFormat is given just by Modify, when the present file
// opens but reading it fails.
constexpr long kOk = 0;
constexpr long kMissing = 2;
constexpr long kDenied = 5;
constexpr long kBadFormat = 11;

// One line of the file. Only raw is ever written back; the other fields feed the indexes built by
// Parse, so an edit that must reach the disk has to change raw.
struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string raw;
    std::string keyNorm;  // Section: its key; Entry: the key of its section
    std::string nameNorm;
    Value value;
};

// The maps hold positions in lines, so inserting or erasing a line makes them stale. Each edit
// therefore changes the lines once, as its last step, and Modify drops the document after writing
// it.
struct Document {
    std::vector<Line> lines;
    std::unordered_map<std::string, size_t> entries;   // keyNorm + '\n' + nameNorm
    std::unordered_set<std::string> keys;              // every section and its parents
    std::unordered_map<std::string, size_t> sections;  // keyNorm -> last section line
};

// Tells whether the file at a path is still the one that was parsed. A replacement by rename shows
// as another inode, and ctime catches an in-place change that kept the size and had its mtime set
// back.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const Identity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

Identity IdentityOf(const struct stat& st) {
    return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Owns a descriptor and closes it on every way out of a scope; a failed open is held as a negative
// number and not closed. Copying is barred because two owners would close the same number twice.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Keys compare without regard to case; "/" and repeated or outer backslashes are tolerated.
std::string NormalizeKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '/') c = '\\';
        // Dropping a backslash that comes first or follows another makes "/Software//App/" end as
        // "software\app", once the trailing one is popped below.
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += AsciiLower(c);
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

void AppendHex(std::string& out, unsigned char c) {
    static const char* digits = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// Never fails: a line that is not a well-formed section or entry stays of kind Other with its raw
// text, so rewriting the file does not lose it.
std::unique_ptr<Document> Parse(const std::string& text) {
    auto doc = std::make_unique<Document>();
    std::string currentKey;
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed; it then runs to the end of the text, and start
        // moves past the end and stops the loop.
        if (end == std::string::npos) end = text.size();
        Line line;
        line.raw = text.substr(start, end - start);
        start = end + 1;
        std::string t = TrimmedText(line.raw);
        if (t.empty() || t[0] == '#' || t[0] == ';') {
        } else if (t[0] == '[' && t.back() == ']') {
            line.kind = Line::Section;
            line.keyNorm = NormalizeKey(t.substr(1, t.size() - 2));
            currentKey = line.keyNorm;
            inSection = true;
            // When a section is repeated, the later one wins, so new entries go into the last of
            // them.
            doc->sections[currentKey] = doc->lines.size();
            // Registers the key and its parents: "a\b\c" adds "a\b\c", "a\b" and "a", which lets
            // KeyExists find a parent that has no section of its own.
            for (std::string k = currentKey;;) {
                doc->keys.insert(k);
                size_t cut = k.rfind('\\');
                if (cut == std::string::npos) break;
                k.resize(cut);
            }
        } else if (size_t eq = t.find('='); inSection && eq != std::string::npos) {
            std::string name;
            std::string rest = TrimmedText(t.substr(eq + 1));
            size_t colon = rest.find(':');
            std::string type = AsciiLower(TrimmedText(rest.substr(0, colon)));
            bool ok =
                colon != std::string::npos && UnescapeText(TrimmedText(t.substr(0, eq)), name);
            if (ok && type == "sz") {
                line.value.type = ValueType::String;
                // Text starts right after the colon. Spaces at the edges of a value survive
                // because they are stored as \x20.
                ok = UnescapeText(rest.substr(colon + 1), line.value.text);
            } else if (ok && type == "dword") {
                std::string num = TrimmedText(rest.substr(colon + 1));
                char* endp = nullptr;
                errno = 0;
                unsigned long long v = std::strtoull(num.c_str(), &endp, 0);
                // Base 0 takes "16", "0x10" and "020" alike as 16. strtoull would wrap a negative
                // number around instead of refusing it, hence the test for "-"; errno reports
                // overflow of 64 bits and the last test limits the value to 32.
                ok = !num.empty() && num[0] != '-' && *endp == '\0' && errno == 0 &&
                     v <= 0xFFFFFFFFull;
                line.value.type = ValueType::DWord;
                line.value.dword = static_cast<uint32_t>(v);
            } else {
                ok = false;
            }
            if (ok) {
                line.kind = Line::Entry;
                line.keyNorm = currentKey;
                line.nameNorm = AsciiLower(name);
                // A repeated name in the same key overwrites the earlier index, so the last line
                // is the one read and edited.
                doc->entries[currentKey + '\n' + line.nameNorm] = doc->lines.size();
            }
        }
        doc->lines.push_back(std::move(line));
    }
    return doc;
}

// Ends each line with a line feed, so a file whose last line had none gains one when it is
// rewritten.
std::string Serialize(const Document& doc) {
    std::string out;
    for (const Line& l : doc.lines) {
        out += l.raw;
        out += '\n';
    }
    return out;
}

// Builds the form Parse reads back: the name "Port" with the DWORD 8080 gives "Port = dword:8080".
std::string EntryLine(const std::string& name, const Value& v) {
    std::string line = EscapeText(name, true) + " = ";
    if (v.type == ValueType::DWord)
        line += "dword:" + std::to_string(v.dword);
    else
        line += "sz:" + EscapeText(v.text, false);
    return line;
}

bool ReadAll(int fd, std::string& out) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal may interrupt the call before it has read anything; that is a retry, not an
        // error.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, size_t(n));
    }
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    // write may take just part of the data, so the loop goes on from what is done. A result of 0
    // counts as failure, or the loop could spin without end.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The document is shared and const: a reader keeps using its copy of the pointer while another
// thread puts a newer document in the cache.
struct CacheEntry {
    Identity identity;
    std::shared_ptr<const Document> doc;
};

// Guards g_cache only. Reading and parsing happen outside it, so two threads may parse the same
// file at once and the later one to finish fills the entry.
std::mutex g_cacheLock;
std::unordered_map<std::string, CacheEntry> g_cache;
std::atomic<uint64_t> g_writeGeneration{0};

// Bumped on leaving Modify, whatever the outcome: the file may have changed before a failure.
struct BumpGeneration {
    ~BumpGeneration() { g_writeGeneration.fetch_add(1, std::memory_order_release); }
};

// The current document of the store; null when the file does not exist or cannot be read.
std::shared_ptr<const Document> Load(const std::string& path) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return nullptr;
    // Taken before the text is read: if the file is changed in place during the read, the cached
    // identity is already out of date and the next Load parses again.
    Identity id = IdentityOf(st);
    {
        std::lock_guard<std::mutex> guard(g_cacheLock);
        auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.identity == id) return it->second.doc;
    }
    std::string text;
    if (!ReadAll(f.fd, text)) return nullptr;
    std::shared_ptr<const Document> doc = Parse(text);
    std::lock_guard<std::mutex> guard(g_cacheLock);
    g_cache[path] = CacheEntry{id, doc};
    return doc;
}

// Runs an edit of the document under the store's lock and replaces the file with the result.
// The edit returns false to leave the file alone (its result code is then returned).
template <class Edit>
long Modify(Edit edit) {
    // Declared first so that it is destroyed last, after the file is replaced and the lock
    // released; whoever sees the new generation can then load the new contents.
    BumpGeneration bump;
    std::string path = FilePath();
    std::filesystem::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // The lock is a file of its own because the store file is replaced by rename: a lock on the
    // store itself would stay with the old inode, and the next writer would lock the new one at
    // the same time. Closing the descriptor releases it.
    Fd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660));
    if (lock.fd < 0) return kDenied;
    while (::flock(lock.fd, LOCK_EX) != 0)
        if (errno != EINTR) return kDenied;

    std::unique_ptr<Document> doc;
    mode_t mode = 0660;
    {
        Fd cur(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        std::string text;
        if (cur.fd >= 0) {
            struct stat st {};
            if (::fstat(cur.fd, &st) == 0) mode = st.st_mode & 07777;
            // Giving up here keeps the old file; going on would replace it with a document parsed
            // from partial text.
            if (!ReadAll(cur.fd, text)) return kBadFormat;
        } else if (errno != ENOENT) {
            return kDenied;
        }
        doc = Parse(text);
    }
    long result = kOk;
    if (!edit(*doc, result)) return result;

    // Beside the store, so that the rename stays within one file system. The process id keeps
    // processes apart, and the lock keeps threads apart.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    {
        Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (out.fd < 0) return kDenied;
        // fchmod gives the new file the old one's mode regardless of the umask. The data is
        // flushed before the rename, so that a crash does not leave the store's name on a file
        // whose contents never reached the disk.
        bool ok = WriteAll(out.fd, Serialize(*doc)) && ::fchmod(out.fd, mode) == 0 &&
                  ::fdatasync(out.fd) == 0;
        if (!ok) {
            ::unlink(tmp.c_str());
            return kDenied;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return kDenied;
    }
    return kOk;
}

// Adds a section for the key when it has none; returns the index after which its entries go.
size_t EnsureSection(Document& doc, const std::string& key, const std::string& keyNorm) {
    auto it = doc.sections.find(keyNorm);
    if (it == doc.sections.end()) {
        if (!doc.lines.empty() && !TrimmedText(doc.lines.back().raw).empty())
            doc.lines.push_back(Line{});
        Line section;
        section.kind = Line::Section;
        section.keyNorm = keyNorm;
        section.raw = "[" + key + "]";
        doc.lines.push_back(section);
        doc.sections[keyNorm] = doc.lines.size() - 1;
        return doc.lines.size() - 1;
    }
    // Finds the last line of the section that is not blank, so new entries join the others ahead
    // of the blank lines. With "[A]", "x = dword:1", "" and "[B]" at 0 to 3, it returns 1 and the
    // entry is inserted at 2.
    size_t last = it->second;
    for (size_t i = last + 1; i < doc.lines.size() && doc.lines[i].kind != Line::Section; ++i)
        if (!TrimmedText(doc.lines[i].raw).empty()) last = i;
    return last;
}

}  // namespace

std::string FilePath() {
    const char* env = std::getenv("ORV_CONFIG");
    if (env && *env) return env;
    std::error_code ec;
    return (std::filesystem::current_path(ec) / "run" / "tidewell.conf").string();
}

std::string RunFolder() {
    Value v;
    if (ReadValue(ORV_PRODUCT_KEY, "RunPath", v) == kOk && v.type == ValueType::String &&
        !v.text.empty())
        return v.text;
    std::filesystem::path p(FilePath());
    // A store path without a folder, such as "my.conf", gives ".", the current folder.
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Opens the file and checks its identity on each call, even on a cache hit, so changes by other
// processes are seen. out is left untouched unless the result is kOk.
long ReadValue(const std::string& key, const std::string& name, Value& out) {
    auto doc = Load(FilePath());
    if (!doc) return kMissing;
    auto it = doc->entries.find(NormalizeKey(key) + '\n' + AsciiLower(name));
    if (it == doc->entries.end()) return kMissing;
    out = doc->lines[it->second].value;
    return kOk;
}

uint64_t WriteGeneration() {
    // Acquire pairs with the release in BumpGeneration, so a thread that sees the new count also
    // sees what the writer did before it.
    return g_writeGeneration.load(std::memory_order_acquire);
}

long KeyExists(const std::string& key) {
    auto doc = Load(FilePath());
    return doc && doc->keys.count(NormalizeKey(key)) ? kOk : kMissing;
}

long WriteValue(const std::string& key, const std::string& name, const Value& value) {
    std::string keyNorm = NormalizeKey(key);
    if (keyNorm.empty()) return kDenied;
    return Modify([&](Document& doc, long&) {
        std::string id = keyNorm + '\n' + AsciiLower(name);
        auto it = doc.entries.find(id);
        if (it != doc.entries.end()) {
            // Replaces the line in place, keeping its position but taking the caller's spelling of
            // the name.
            doc.lines[it->second].raw = EntryLine(name, value);
            return true;
        }
        size_t after = EnsureSection(doc, key, keyNorm);
        Line entry;
        entry.kind = Line::Entry;
        entry.raw = EntryLine(name, value);
        doc.lines.insert(doc.lines.begin() + long(after) + 1, entry);
        return true;
    });
}

long DeleteValue(const std::string& key, const std::string& name) {
    std::string id = NormalizeKey(key) + '\n' + AsciiLower(name);
    return Modify([&](Document& doc, long& result) {
        auto it = doc.entries.find(id);
        if (it == doc.entries.end()) {
            result = kMissing;
            return false;
        }
        // The section line stays, so the key still exists after its last value is gone.
        doc.lines.erase(doc.lines.begin() + long(it->second));
        return true;
    });
}

long CreateKey(const std::string& key) {
    std::string keyNorm = NormalizeKey(key);
    if (keyNorm.empty()) return kDenied;
    return Modify([&](Document& doc, long&) {
        // Looks at sections rather than keys: a key known just as the parent of another still gets
        // its own section. Returning false for an existing one skips the rewrite and answers kOk.
        if (doc.sections.count(keyNorm)) return false;
        EnsureSection(doc, key, keyNorm);
        return true;
    });
}

std::string EscapeText(const std::string& raw, bool isName) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        auto c = static_cast<unsigned char>(raw[i]);
        bool edge = i == 0 || i + 1 == raw.size();
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c == ' ' && edge) ||
                   (isName && (c == '=' || (i == 0 && (c == '[' || c == '#' || c == ';'))))) {
            AppendHex(out, c);
        } else if (c >= 0x80) {
            const Utf8Char next = NextUtf8(raw, i);
            // A byte that starts no valid UTF-8 character is written as hex, so the file stays
            // valid UTF-8 and the byte still comes back unchanged; valid characters are copied
            // whole and stay readable.
            if (!next.valid) {
                AppendHex(out, c);
            } else {
                out.append(raw, i, next.length);
                i += next.length - 1;
            }
        } else {
            out += char(c);
        }
    }
    return out;
}

// Reverses EscapeText. It is strict: a lone backslash at the end, an unknown escape or bad hex
// digits return false, with out holding what was decoded so far.
bool UnescapeText(const std::string& escaped, std::string& out) {
    out.clear();
    for (size_t i = 0; i < escaped.size(); ++i) {
        char c = escaped[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= escaped.size()) return false;
        switch (escaped[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                const int byte = HexByte(std::string_view(escaped).substr(i + 1));
                if (byte < 0) return false;
                out += char(byte);
                // i stands on the "x"; this skips the two digits, and the loop steps to the
                // character after them.
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

}  // namespace ConfigStore
