// Page output speed: a ticket-list document (50 rows x 15 attributes) built and read back with
// CXMLDocument, side by side with the same work through libxml2's tree API; prints the ratio.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XMLDocument.h"

namespace {

// Builds the same fifty-row ticket list with CXMLDocument and with libxml2, then times building
// plus serialising and parsing plus reading for each. Both builders take their values from the
// shared list behind Rows() and their attribute names from kColumns, so the two sides put the same
// data into their trees. The registered benchmarks run first under the library's own timing; main
// then calls PrintSideBySide, which times the two builds again in alternating batches and prints
// their ratio. The parsing benchmarks each read back text that their own side wrote.
constexpr int kRows = 50;

// Both builders pick names here by fixed index, 0 to 14, while the readers walk the whole array.
// Moving an entry therefore means changing the index in BuildOurs and BuildLibxml alike, or values
// land under the wrong names.
const char* const kColumns[] = {"ID",        "Subject",   "Contact",  "Date",     "Priority",
                                "State",     "To",        "Owner",    "MsgCount", "AttachCount",
                                "TicketBox", "NoteCount", "Category", "Agent",    "From"};

// One row's values; numbers stay numbers so that each side formats them as a page would.
struct Row {
    int id, priority, msgCount, attachCount, noteCount;
    // Aggregate initialisation in MakeRows fills the fields by position, the five integers first
    // and then the ten strings, which is not the order of kColumns.
    std::string subject, contact, date, state, to, owner, box, category, agent, from;
};

std::vector<Row> MakeRows() {
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i) {
        // Remainders vary the values from row to row yet repeat them on every run: i = 7 gives ID
        // 100007, priority 2, MsgCount 8, AttachCount 1, NoteCount 3, state Open and agent0.
        // Subject and contact hold quotes and angle brackets, so the writers have characters to
        // escape.
        rows.push_back(Row{100000 + i, i % 5, i % 9 + 1, i % 3, i % 4,
                           "Re: Invoice " + std::to_string(i) + " & \"overdue\" <urgent>",
                           "Ann O'Neil <ann" + std::to_string(i) + "@example.com>",
                           "3/5/2014 2:07 PM", i % 2 ? "Open" : "Closed", "support@example.com",
                           "Agent Smith", "Billing", "Accounts", "agent" + std::to_string(i % 7),
                           "customer@example.com"});
    }
    return rows;
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = MakeRows();
    return rows;
}

void BuildOurs(CXMLDocument& d) {
    d.AddElement("root");
    d.EnterElement();
    d.AddElement("Tickets");
    for (const Row& r : Rows()) {
        d.AddElement("Ticket", nullptr, false, true);
        // Fetched straight after the element is added, because every SetAttribute below addresses
        // the row through this number.
        int row = d.GetChild();
        d.SetAttribute(row, kColumns[0], r.id);
        d.SetAttribute(row, kColumns[1], r.subject);
        d.SetAttribute(row, kColumns[2], r.contact);
        d.SetAttribute(row, kColumns[3], r.date);
        d.SetAttribute(row, kColumns[4], r.priority);
        d.SetAttribute(row, kColumns[5], r.state);
        d.SetAttribute(row, kColumns[6], r.to);
        d.SetAttribute(row, kColumns[7], r.owner);
        d.SetAttribute(row, kColumns[8], r.msgCount);
        d.SetAttribute(row, kColumns[9], r.attachCount);
        d.SetAttribute(row, kColumns[10], r.box);
        d.SetAttribute(row, kColumns[11], r.noteCount);
        d.SetAttribute(row, kColumns[12], r.category);
        d.SetAttribute(row, kColumns[13], r.agent);
        d.SetAttribute(row, kColumns[14], r.from);
    }
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
struct XmlFree {
    void operator()(void* p) const { xmlFree(p); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

void NewIntProp(xmlNode* node, const char* name, int value) {
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 bytes suffice.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    xmlNewProp(node, X(name), X(text));
}

DocPtr BuildLibxml() {
    DocPtr doc(xmlNewDoc(X("1.0")));
    xmlNode* root = xmlNewNode(nullptr, X("root"));
    // Until this call nothing owns root; from here on DocPtr frees it, and all that hangs below
    // it, with the document.
    xmlDocSetRootElement(doc.get(), root);
    xmlNode* list = xmlNewChild(root, nullptr, X("Tickets"), nullptr);
    for (const Row& r : Rows()) {
        xmlNode* row = xmlNewChild(list, nullptr, X("Ticket"), nullptr);
        NewIntProp(row, kColumns[0], r.id);
        xmlNewProp(row, X(kColumns[1]), X(r.subject.c_str()));
        xmlNewProp(row, X(kColumns[2]), X(r.contact.c_str()));
        xmlNewProp(row, X(kColumns[3]), X(r.date.c_str()));
        NewIntProp(row, kColumns[4], r.priority);
        xmlNewProp(row, X(kColumns[5]), X(r.state.c_str()));
        xmlNewProp(row, X(kColumns[6]), X(r.to.c_str()));
        xmlNewProp(row, X(kColumns[7]), X(r.owner.c_str()));
        NewIntProp(row, kColumns[8], r.msgCount);
        NewIntProp(row, kColumns[9], r.attachCount);
        xmlNewProp(row, X(kColumns[10]), X(r.box.c_str()));
        NewIntProp(row, kColumns[11], r.noteCount);
        xmlNewProp(row, X(kColumns[12]), X(r.category.c_str()));
        xmlNewProp(row, X(kColumns[13]), X(r.agent.c_str()));
        xmlNewProp(row, X(kColumns[14]), X(r.from.c_str()));
    }
    return doc;
}

std::string SerializeLibxml(xmlDoc* doc) {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    // The dump buffer belongs to the caller; taking it over before the copy frees it even if the
    // string's allocation throws.
    XmlText owned(mem);
    return std::string(reinterpret_cast<const char*>(mem), size);
}

void BM_BuildAndSerialize_CXMLDocument(benchmark::State& state) {
    for (auto _ : state) {
        CXMLDocument d;
        BuildOurs(d);
        std::string text = d.GetDocument();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_BuildAndSerialize_CXMLDocument);

void BM_BuildAndSerialize_libxml2(benchmark::State& state) {
    for (auto _ : state) {
        DocPtr doc = BuildLibxml();
        std::string text = SerializeLibxml(doc.get());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_BuildAndSerialize_libxml2);

void BM_ParseAndRead_CXMLDocument(benchmark::State& state) {
    CXMLDocument built;
    BuildOurs(built);
    const std::string text = built.GetDocument();
    CXMLDocument d;
    for (auto _ : state) {
        d.SetDocument(text);
        size_t total = 0;
        d.FindElement("root");
        d.FindChildElement("Tickets");
        // The loop below searches the children of Tickets, so the position must first move into
        // it. It relies on each FindChildElement call going on to the next row, and on false after
        // the last.
        d.EnterElement();
        while (d.FindChildElement("Ticket"))
            for (const char* column : kColumns) total += d.GetChildAttribute(column).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ParseAndRead_CXMLDocument);

void BM_ParseAndRead_libxml2(benchmark::State& state) {
    const std::string text = SerializeLibxml(BuildLibxml().get());
    for (auto _ : state) {
        DocPtr doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                 XML_PARSE_NONET));
        size_t total = 0;
        xmlNode* list = xmlDocGetRootElement(doc.get())->children;
        while (list && list->type != XML_ELEMENT_NODE) list = list->next;
        for (xmlNode* row = list->children; row; row = row->next) {
            // Default parsing keeps blank text nodes between elements, so anything but an element
            // is passed over.
            if (row->type != XML_ELEMENT_NODE) continue;
            for (const char* column : kColumns) {
                // xmlGetProp returns a fresh copy that the caller must free; for a missing
                // attribute it is null, and xmlStrlen counts that as 0.
                XmlText value(xmlGetProp(row, X(column)));
                total += xmlStrlen(value.get());
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ParseAndRead_libxml2);

// The ratio is taken from batches of both builds run in turn, so that a busy machine slows
// both sides alike; the best batch of each side counts.
template <class Work>
double BatchNanos(Work work, int count) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) work();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / count;
}

template <class Ours, class Theirs>
void PrintSideBySide(const char* what, Ours ours, Theirs theirs, const char* target) {
    // Larger than any real time, so the first batch replaces it. With 100 batches of 25, each side
    // does its work 2500 times.
    double bestOurs = 1e300, bestTheirs = 1e300;
    for (int batch = 0; batch < 100; ++batch) {
        bestOurs = std::min(bestOurs, BatchNanos(ours, 25));
        bestTheirs = std::min(bestTheirs, BatchNanos(theirs, 25));
    }
    // Times are held in nanoseconds, and a ratio above 1 means CXMLDocument is faster: 30000
    // against 120000 prints 30.0 us, 120.0 us and 4.0x. The target is only printed text; the ratio
    // is not compared with it.
    std::printf("%s: CXMLDocument %.1f us, libxml2 %.1f us: %.1fx the speed of libxml2%s\n", what,
                bestOurs / 1000, bestTheirs / 1000, bestTheirs / bestOurs, target);
}

}  // namespace

int main(int argc, char** argv) {
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    PrintSideBySide(
        "build + serialise",
        [] {
            CXMLDocument d;
            BuildOurs(d);
            std::string text = d.GetDocument();
            benchmark::DoNotOptimize(text.data());
        },
        [] {
            std::string text = SerializeLibxml(BuildLibxml().get());
            benchmark::DoNotOptimize(text.data());
        },
        " (target: at least 3x)");
    // Comes last, since it releases libxml2's global state, and the trees have all been freed by
    // then.
    xmlCleanupParser();
    return 0;
}
