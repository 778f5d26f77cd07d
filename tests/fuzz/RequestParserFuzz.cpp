// libFuzzer target for request parsing: query strings, percent escapes, url-encoded,
// multipart and XML bodies, read whole or in pieces. Input: a mode byte, then query string,
// content type and body separated by NUL bytes. Mode bit 1: the body is pre-read whole; bit 2:
// POST; bit 4: an XML form (POSTXML), so that mutated bodies reach the XML parser directly.
// With ORV_FUZZ_WRITE_SEEDS=<dir> it writes the large XML seeds there (entity bombs, a form of
// character references near 64 KB) and exits.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/Exceptions.h"
#include "runtime/ISAPIData.h"
#include "tests/runtime/FakeRequest.h"
#include "tests/support/HostileXml.h"

namespace {

void WriteSeed(const std::string& dir, const char* name, const std::string& body) {
    std::ofstream(dir + "/" + name, std::ios::binary)
        << std::string("\x07POSTXML=1\0text/xml\0", 20) << body;
}

void WriteSeeds(const std::string& dir) {
    WriteSeed(dir, "xml-quadratic", hostile_xml::QuadraticForm(30000, 8000));
    WriteSeed(dir, "xml-laughs", hostile_xml::NestedEntitiesForm());
    std::string wide = "<root><Form><a>";
    for (int i = 0; i < 5000; ++i) wide += "\xC4\x80&#x10FFFF;";
    WriteSeed(dir, "xml-references", wide + "</a><b><![CDATA[x]]></b></Form></root>");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("ORV_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string fields[3];
    for (int i = 0; i < 2; ++i) {
        const size_t cut = rest.find('\0');
        fields[i] = rest.substr(0, cut);
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    }
    fields[2] = rest;
    // Half of the inputs leave the body with the "server", so that it is read in pieces.
    const size_t preRead = (mode & 1) ? fields[2].size() : fields[2].size() / 3;
    if (mode & 4) fields[0] += "&POSTXML=1";
    FakeRequest fake((mode & 6) ? "POST" : "GET", "/fuzz.orv", fields[0], fields[2], preRead);
    fake.SetContentType(fields[1]);
    CISAPIData request(nullptr, nullptr, nullptr);
    try {
        request.Init(&fake.ecb);
    } catch (const CORVException&) {
        return 0;
    }
    for (const auto& [name, field] : request.URLParams()) {
        std::string value;
        int number = 0;
        char small[8];
        request.GetURLString(name.c_str(), value, true);
        try {
            request.GetURLInt(name.c_str(), number, true);
            request.GetURLBuffer(name.c_str(), small, sizeof small, true);
        } catch (const CORVException&) {
        }
    }
    for (const auto& [name, field] : request.FormFields()) {
        std::string value;
        char* buffer = nullptr;
        int length = 0, capacity = 0;
        request.GetFormString(name.c_str(), value, true);
        request.GetFormAlloc(name.c_str(), buffer, length, capacity, true);
        delete[] buffer;
        try {
            unsigned char byte = 0;
            request.GetFormByte(name.c_str(), byte, true);
        } catch (const CORVException&) {
        }
    }
    for (const auto& [name, value] : request.XMLForm()) {
        std::string text;
        char small[8];
        char* buffer = nullptr;
        int length = 0, capacity = 0, number = 0;
        request.GetXMLFormString(name.c_str(), text, false);
        request.GetXMLFormBuffer(name.c_str(), small, sizeof small, false);
        request.GetXMLFormAlloc(name.c_str(), buffer, length, capacity, false);
        request.GetXMLFormInt(name.c_str(), number, false);
        delete[] buffer;
    }
    CXMLDocument document;
    document.SetDocument("<root/>");
    document.FindElement();
    request.AddURLParametersXML(document);
    request.CloseBody();
    return 0;
}
