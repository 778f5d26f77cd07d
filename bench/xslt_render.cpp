// Rendering a ticket-list-sized page (50 rows) through a 100-line stylesheet: per-page time with
// the compiled-stylesheet cache against compiling the stylesheet for every page, and with the
// tree built from the page document against parsing its text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/XMLDocument.h"
#include "runtime/XSLTranslator.h"

namespace {

// Times the rendering of one fifty-ticket page through one stylesheet by four routes: text with
// the stylesheet cache on, text with it off, a ready CXMLDocument, and text passed without a copy.
// PageXml makes the input, and StylesheetPath writes the stylesheet to a temporary file, since
// Translate is given a path. The cached and uncached routes share Render and leave their mean
// times in two globals, which main reads after the benchmarks have ended to print the ratio. main
// also deletes the temporary file, so that step must follow the last render.
std::string PageXml() {
    std::string xml = "<root>\r\n<TicketList>\r\n";
    for (int i = 1; i <= 50; ++i) {
        // snprintf cuts a row that outgrows this buffer, and a cut row is no longer well-formed
        // XML, so a longer format needs more room here.
        char row[768];
        // Row 9 shows the pattern: error 1009, OwnerID 2, TicketBoxID 4, StateID 1, PriorityID 5,
        // both dates on 3/10/2024, Unread 1 and Locked 1. StateID stays within 1 to 3 and
        // PriorityID within 1 to 5, the ids in the stylesheet's tables. Each subject has 52
        // characters once the entity is read, so the shorten template keeps 37 and adds three
        // dots.
        std::snprintf(row, sizeof(row),
                      "<Ticket ID=\"%d\" Subject=\"Printer on floor %d does not print &amp; "
                      "shows error %d\" Contact=\"customer%d@example.com\" ContactName=\"Customer "
                      "Number %d\" OwnerID=\"%d\" OwnerName=\"Agent %d\" TicketBoxID=\"%d\" "
                      "TicketBoxName=\"Support Box %d\" StateID=\"%d\" PriorityID=\"%d\" "
                      "DateCreated=\"3/%d/2024 10:%02d AM\" DateModified=\"3/%d/2024 11:%02d AM\" "
                      "Unread=\"%d\" Locked=\"%d\"/>\r\n",
                      i, i % 9, 1000 + i, i, i, i % 7, i % 7, i % 5, i % 5, 1 + i % 3, 1 + i % 5,
                      1 + i % 28, i % 60, 1 + i % 28, i % 60, i % 2, i % 3 == 0);
        xml += row;
    }
    xml += "</TicketList>\r\n<Page Current=\"1\" Count=\"4\" OpenItems=\"173\"/>\r\n";
    xml +=
        "<DOCUMENT>\r\n<TITLE>Ticket List</TITLE>\r\n<servername>localhost:8080</servername>"
        "\r\n</DOCUMENT>\r\n</root>";
    return xml;
}

// About 100 lines: sorting, keys, a recursive template and node-set, as list pages use them.
const char* kStylesheet = R"X(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:msxsl="urn:schemas-microsoft-com:xslt" exclude-result-prefixes="msxsl">
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat"/>
  <xsl:key name="byOwner" match="Ticket" use="@OwnerID"/>
  <xsl:variable name="states">
    <s id="1">Open</s><s id="2">Closed</s><s id="3">On Hold</s>
  </xsl:variable>
  <xsl:variable name="priorities">
    <p id="1">Urgent</p><p id="2">High</p><p id="3">Normal</p><p id="4">Low</p><p id="5">None</p>
  </xsl:variable>
  <xsl:template match="/">
    <html>
      <head>
        <title><xsl:value-of select="root/DOCUMENT/TITLE"/></title>
        <link rel="stylesheet" href="./stylesheets/standard.css"/>
      </head>
      <body>
        <h1><xsl:value-of select="root/DOCUMENT/TITLE"/></h1>
        <xsl:apply-templates select="root/Page"/>
        <table class="grid">
          <thead>
            <tr>
              <th>ID</th><th>Subject</th><th>Contact</th><th>Owner</th><th>Box</th>
              <th>State</th><th>Priority</th><th>Created</th><th>Modified</th>
            </tr>
          </thead>
          <tbody>
            <xsl:apply-templates select="root/TicketList/Ticket">
              <xsl:sort select="@PriorityID" data-type="number"/>
              <xsl:sort select="@ID" data-type="number" order="descending"/>
            </xsl:apply-templates>
          </tbody>
        </table>
        <h2>Per owner</h2>
        <ul>
          <xsl:for-each select="root/TicketList/Ticket[generate-id() =
                                generate-id(key('byOwner', @OwnerID)[1])]">
            <xsl:sort select="@OwnerName"/>
            <li>
              <xsl:value-of select="@OwnerName"/>
              <xsl:text>: </xsl:text>
              <xsl:value-of select="count(key('byOwner', @OwnerID))"/>
            </li>
          </xsl:for-each>
        </ul>
      </body>
    </html>
  </xsl:template>
  <xsl:template match="Ticket">
    <tr>
      <xsl:attribute name="class">
        <xsl:if test="@Unread = 1">unread </xsl:if>
        <xsl:if test="@Locked = 1">locked</xsl:if>
      </xsl:attribute>
      <td><a href="viewmsg.orv?TicketID={@ID}"><xsl:value-of select="@ID"/></a></td>
      <td>
        <xsl:call-template name="shorten">
          <xsl:with-param name="text" select="@Subject"/>
          <xsl:with-param name="max" select="40"/>
        </xsl:call-template>
      </td>
      <td title="{@Contact}"><xsl:value-of select="@ContactName"/></td>
      <td><xsl:value-of select="@OwnerName"/></td>
      <td><xsl:value-of select="@TicketBoxName"/></td>
      <td>
        <xsl:variable name="state" select="@StateID"/>
        <xsl:value-of select="msxsl:node-set($states)/s[@id = $state]"/>
      </td>
      <td>
        <xsl:variable name="priority" select="@PriorityID"/>
        <xsl:value-of select="msxsl:node-set($priorities)/p[@id = $priority]"/>
      </td>
      <td><xsl:value-of select="@DateCreated"/></td>
      <td><xsl:value-of select="@DateModified"/></td>
    </tr>
  </xsl:template>
  <xsl:template name="shorten">
    <xsl:param name="text"/>
    <xsl:param name="max"/>
    <xsl:choose>
      <xsl:when test="string-length($text) &gt; $max">
        <xsl:value-of select="concat(substring($text, 1, $max - 3), '...')"/>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template match="Page">
    <p class="pager">
      <xsl:text>Page </xsl:text><xsl:value-of select="@Current"/>
      <xsl:text> of </xsl:text><xsl:value-of select="@Count"/>
      <xsl:text> (</xsl:text><xsl:value-of select="format-number(@OpenItems, '#,##0')"/>
      <xsl:text> open)</xsl:text>
    </p>
  </xsl:template>
</xsl:stylesheet>
)X";

std::string StylesheetPath() {
    // The static runs this lambda at the first call only, so all benchmarks share one file; the
    // process number in its name keeps simultaneous runs apart.
    static std::string path = [] {
        std::string p = "/tmp/orv-bench-ticketlist-" + std::to_string(getpid()) + ".orv";
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before a caller gets the path.
        std::ofstream(p) << kStylesheet;
        return p;
    }();
    return path;
}

// Mean nanoseconds per render; each stays 0 when its benchmark is filtered out, and main then
// prints no ratio.
double g_cachedNs = 0;
double g_compiledNs = 0;

void Render(benchmark::State& state, bool cached) {
    CXSLTranslator xsl;
    xsl.Create();
    xsl.SetUseCache(cached);
    // The cache is reached through the class, not this object, so it is emptied here; otherwise a
    // stylesheet compiled by an earlier benchmark could already be in it.
    CXSLTranslator::ClearCache();
    const std::string page = PageXml();
    const std::string path = StylesheetPath();
    std::string out;
    for (auto _ : state) {
        // The copy is made inside the timed loop in both modes, so it adds the same work to each
        // side of the ratio.
        std::string xml = page;
        xsl.Translate(xml, path.c_str(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_out"] = static_cast<double>(out.size());
}

void BM_RenderCachedStylesheet(benchmark::State& state) {
    // The clock covers all of Render, setup included, and the total is spread over the iterations.
    // The library may call this function several times with growing counts; each call overwrites
    // the global, so the last one stands.
    auto start = std::chrono::steady_clock::now();
    Render(state, true);
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
    g_cachedNs = ns.count() / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

void BM_RenderCompiledEachTime(benchmark::State& state) {
    auto start = std::chrono::steady_clock::now();
    Render(state, false);
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
    g_compiledNs = ns.count() / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

// As pages render: from the page document, without its text being parsed.
void BM_RenderFromDocument(benchmark::State& state) {
    CXSLTranslator xsl;
    xsl.Create();
    CXSLTranslator::ClearCache();
    CXMLDocument doc;
    // Parsed once before the loop, so the timed part starts from a finished document.
    doc.SetDocument(PageXml());
    const std::string path = StylesheetPath();
    std::string out;
    for (auto _ : state) {
        xsl.Translate(doc, path.c_str(), out);
        benchmark::DoNotOptimize(out.data());
    }
}

// The page text parsed as before, without the copy the benchmark above makes.
void BM_RenderFromText(benchmark::State& state) {
    CXSLTranslator xsl;
    xsl.Create();
    CXSLTranslator::ClearCache();
    const std::string page = PageXml();
    const std::string path = StylesheetPath();
    std::string out;
    for (auto _ : state) {
        // Set beside BM_RenderFromDocument, this shows what starting from text costs, with the
        // same page and stylesheet.
        xsl.Translate(page, path.c_str(), out);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_RenderCachedStylesheet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFromDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFromText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderCompiledEachTime)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both are above 0 only when both benchmarks ran. A ratio above 1 is the gain from the cache:
    // 200000 ns against 900000 ns prints 200.0 us, 900.0 us and 4.50x.
    if (g_cachedNs > 0 && g_compiledNs > 0)
        std::printf("per page: cached %.1f us, compiled each time %.1f us, ratio %.2fx\n",
                    g_cachedNs / 1000.0, g_compiledNs / 1000.0, g_compiledNs / g_cachedNs);
    // If no benchmark asked for the path, this call first writes the file and then removes it, so
    // a filtered run leaves none behind either.
    unlink(StylesheetPath().c_str());
    return 0;
}
