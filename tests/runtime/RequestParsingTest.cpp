// Request parsing: the name=value scanner, value decoding, getters and their error codes,
// url-encoded, multipart and XML forms, and reading a body in pieces.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeRequest.h"
#include "foundation/Exceptions.h"
#include "pages/framework/FormReader.h"
#include "runtime/ISAPIData.h"
#include "runtime/UploadProgress.h"
#include "tests/support/HostileXml.h"

namespace {

// Parses a request and keeps the object; the fake must outlive it (values point into it).
struct Parsed {
    explicit Parsed(FakeRequest& fake) { data.Init(&fake.ecb); }
    CISAPIData data{nullptr, nullptr, nullptr};
};

std::string Url(CISAPIData& data, const char* name) {
    std::string value = "<absent>";
    data.GetURLString(name, value, true);
    return value;
}

std::string Form(CISAPIData& data, const char* name) {
    std::string value = "<absent>";
    data.GetFormString(name, value, true);
    return value;
}

int ErrorCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const CORVException& e) {
        return e.m_code;
    }
    return 0;
}

std::string MultipartBody(const std::string& boundary, const std::string& parts) {
    return parts + "--" + boundary + "--\r\n";
}

std::string Part(const std::string& boundary, const std::string& disposition,
                 const std::string& type, const std::string& data) {
    std::string text =
        "--" + boundary + "\r\nContent-Disposition: form-data;" + disposition + "\r\n";
    if (!type.empty()) text += "Content-Type: " + type + "\r\n";
    return text + "\r\n" + data + "\r\n";
}

}  // namespace

TEST(QueryString, ScannerAndDecoderCases) {
    struct Case {
        const char* query;
        const char* name;
        const char* expected;  // decoded value, or "<absent>"
    };
    const Case cases[] = {
        {"a=1&a=2", "a", "2"},    // last one wins
        {"Name=x", "name", "x"},  // names are case-insensitive
        {"NAME=x", "nAmE", "x"},
        {"flag", "flag", "<absent>"},  // no '=' gives no parameter
        {"flag&b=1", "flagb", "1"},    // ... and runs on into the next name
        {"flag&b=1", "b", "<absent>"},
        {"x=a=b", "x", "a=b"},
        {"x=", "x", ""},
        {"v=%41%2g%", "v", "A"},  // bad escape and lone '%' dropped
        // A bad escape takes three characters, '=' too; a short one drops its '%' alone.
        {"v=a%zzb", "v", "ab"},
        {"v=a%4", "v", "a4"},
        {"%zzb=1", "B", "1"},
        {"b%4=1&c=2", "b", "<absent>"},
        {"v=a+b%20c", "v", "a b c"},
        {"v=%e4%C3", "v", "\xE4\xC3"},  // bytes above 127 kept
        {"%41b=1", "AB", "1"},          // escapes in names
        {"a+b=1", "A B", "1"},
        {"a=1\r\nb=2", "b", "2"},  // CR and LF separate pairs
        {"", "a", "<absent>"},
    };
    for (const Case& c : cases) {
        FakeRequest fake("GET", "/page.orv", c.query);
        Parsed parsed(fake);
        EXPECT_EQ(Url(parsed.data, c.name), c.expected) << c.query << " / " << c.name;
    }
}

TEST(QueryString, LongNamesKeepTheirFirst127Characters) {
    const std::string name(200, 'n');
    FakeRequest fake("GET", "/page.orv", name + "=v");
    Parsed parsed(fake);
    EXPECT_EQ(Url(parsed.data, name.c_str()), "v");
    EXPECT_EQ(Url(parsed.data, std::string(127, 'N').c_str()), "v");
    EXPECT_EQ(Url(parsed.data, std::string(126, 'N').c_str()), "<absent>");
}

TEST(Getters, MissingAndOversizedValuesRaiseTheirCodes) {
    FakeRequest fake("POST", "/page.orv",
                     "ten=1234567890&eleven=12345678901&x=", "big=300&text=abcdef");
    fake.SetContentType("application/x-www-form-urlencoded");
    Parsed parsed(fake);
    CISAPIData& d = parsed.data;
    int number = -1;
    EXPECT_EQ(ErrorCode([&] { d.GetURLInt("missing", number, false); }), 1536);
    EXPECT_EQ(ErrorCode([&] { d.GetFormInt("missing", number, false); }), 1537);
    EXPECT_EQ(ErrorCode([&] { d.GetURLInt("eleven", number, false); }), 1539);
    EXPECT_TRUE(d.GetURLInt("ten", number, false));
    EXPECT_EQ(number, 1234567890);
    EXPECT_TRUE(d.GetURLInt("x", number, false));
    EXPECT_EQ(number, 0);

    number = 77;
    EXPECT_FALSE(d.GetURLInt("missing", number, true));
    EXPECT_EQ(number, 77);  // optional and missing: output untouched

    unsigned char byte = 0;
    EXPECT_TRUE(d.GetFormByte("big", byte, false));
    EXPECT_EQ(byte, 44);
    char small[4];
    EXPECT_EQ(ErrorCode([&] { d.GetFormBuffer("text", small, sizeof small, false); }), 1539);
    // At a full buffer a '%' is dropped and what follows it must fit.
    FakeRequest escapes("GET", "/page.orv", "bad=abc%zz&good=abc%41");
    Parsed escaped(escapes);
    char three[4];
    EXPECT_EQ(ErrorCode([&] { escaped.data.GetURLBuffer("bad", three, sizeof three, false); }),
              1539);
    EXPECT_EQ(ErrorCode([&] { escaped.data.GetURLBuffer("good", three, sizeof three, false); }),
              1539);
    char four[5];
    EXPECT_TRUE(escaped.data.GetURLBuffer("bad", four, sizeof four, false));
    EXPECT_STREQ(four, "abc");
    char fits[7];
    EXPECT_TRUE(d.GetFormBuffer("text", fits, sizeof fits, false));
    EXPECT_STREQ(fits, "abcdef");

    char* buffer = nullptr;
    int length = 0, capacity = 0;
    EXPECT_TRUE(d.GetFormAlloc("text", buffer, length, capacity, false));
    EXPECT_EQ(length, 6);
    EXPECT_EQ(capacity, 7);
    EXPECT_STREQ(buffer, "abcdef");
    delete[] buffer;

    FieldRef_t ref;
    EXPECT_EQ(d.FindURLParam("nothing", ref), 0);
    bool has = true;
    d.HasFormField("nothing", has);
    EXPECT_FALSE(has);
}

TEST(Request, PageNameAndMethodDecideWhatIsParsed) {
    struct Case {
        const char* path;
        const char* page;
    };
    for (const Case& c : {Case{"/app/ticketlist.orv", "ticketlist"}, Case{"/login.orv", "login"},
                          Case{"/noext", "noext"}, Case{"plain.x.orv", "plain"}}) {
        FakeRequest fake("GET", c.path, "");
        Parsed parsed(fake);
        EXPECT_EQ(parsed.data.PageName(), c.page);
    }
    // A GET with a form body has URL parameters only.
    FakeRequest get("GET", "/p.orv", "a=1", "b=2");
    get.SetContentType("application/x-www-form-urlencoded");
    Parsed parsed(get);
    EXPECT_EQ(Url(parsed.data, "a"), "1");
    EXPECT_TRUE(parsed.data.FormFields().empty());
}

TEST(UrlEncodedForm, ValuesAreDecodedOnRequest) {
    FakeRequest fake("post", "/p.orv", "", "Subject=a+b%20c&note=x%26y&empty=");
    fake.SetContentType("Application/X-WWW-Form-Urlencoded; charset=UTF-8");
    Parsed parsed(fake);
    EXPECT_EQ(Form(parsed.data, "subject"), "a b c");
    EXPECT_EQ(Form(parsed.data, "NOTE"), "x&y");
    EXPECT_EQ(Form(parsed.data, "empty"), "");
}

TEST(MultipartForm, FilesFieldsAndBoundaryEdges) {
    const std::string b = "----XyZ";
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    binary += "\r\n--" + b.substr(0, 4) + "\r\n";  // looks like, but is not, a delimiter
    const std::string body =
        "preamble\r\n" + Part(b, " name=\"Subject\"", "", "a+b%20c") +
        Part(b, " name=\"file1\"; filename=\"C:\\Users\\x\\report.pdf\"", "application/pdf",
             binary) +
        Part(b, " filename=\"skipped.txt\"", "text/plain", "no name") +
        Part(b, " name=\"file2\"; filename=\"\"", "application/octet-stream", "") +
        Part(b, " name=\"pic\"; filename=\"/tmp/../a.gif\"", "image/gif", "GIF89a") +
        Part(b, " name=\"dots\"; filename=\"..\"", "text/plain", "d") + MultipartBody(b, "") +
        "ignored=after the end\r\n";
    FakeRequest fake("POST", "/p.orv", "", body);
    fake.SetContentType("multipart/form-data; boundary=" + b);
    Parsed parsed(fake);
    CISAPIData& d = parsed.data;

    EXPECT_EQ(Form(d, "subject"), "a+b%20c");  // multipart values stay as sent
    FieldRef_t f;
    ASSERT_EQ(d.FindFormParam("FILE1", f), 1);
    EXPECT_TRUE(f.isFile);
    EXPECT_EQ(f.fileName, "report.pdf");
    EXPECT_EQ(f.contentType, "application/pdf");
    EXPECT_EQ(std::string(f.data, f.length), binary);
    ASSERT_EQ(d.FindFormParam("file2", f), 1);
    EXPECT_TRUE(f.isFile);
    EXPECT_EQ(f.fileName, "");
    EXPECT_EQ(f.length, 0);
    ASSERT_EQ(d.FindFormParam("pic", f), 1);
    EXPECT_EQ(f.fileName, "a.gif");
    ASSERT_EQ(d.FindFormParam("dots", f), 1);
    EXPECT_EQ(f.fileName, "");
    EXPECT_EQ(d.FormFields().size(), 5u);
    EXPECT_EQ(Form(d, "ignored"), "<absent>");
}

TEST(MultipartForm, BoundaryFromFirstLineAndCutShortBodies) {
    // No boundary parameter: the first body line is the delimiter.
    const std::string b = "abc";
    FakeRequest first(
        "POST", "/p.orv", "",
        MultipartBody(b, Part(b, " name=\"a\"", "", "1") + Part(b, " name=\"b\"", "", "2")));
    first.SetContentType("multipart/form-data");
    Parsed one(first);
    EXPECT_EQ(Form(one.data, "a"), "1");
    EXPECT_EQ(Form(one.data, "b"), "2");

    // A body cut short loses its last part; a body without the blank line ends the parse.
    FakeRequest cut("POST", "/p.orv", "",
                    Part(b, " name=\"a\"", "", "1") +
                        "--abc\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\npartial");
    cut.SetContentType("multipart/form-data; boundary=abc");
    Parsed two(cut);
    EXPECT_EQ(Form(two.data, "a"), "1");
    EXPECT_EQ(Form(two.data, "b"), "<absent>");

    // Delimiters at odd offsets and a part that is empty.
    FakeRequest odd("POST", "/p.orv", "",
                    "x--abc\r\nContent-Disposition: form-data; name=\"e\"\r\n\r\n\r\n--abc--");
    odd.SetContentType("multipart/form-data; boundary=abc");
    Parsed three(odd);
    EXPECT_EQ(Form(three.data, "e"), "");
}

TEST(XmlForm, FieldsAreReadFromRootForm) {
    const std::string xml =
        "<?xml version=\"1.0\"?><root><Form><Subject>Price \xE2\x82\xAC"
        "5 &amp; more</Subject>"
        "<note><![CDATA[<b>raw</b>]]></note><Subject2>caf\xC3\xA9</Subject2></Form></root>";
    FakeRequest fake("POST", "/p.orv", "postxml=", xml);
    fake.SetContentType("application/xml; charset=UTF-8");
    Parsed parsed(fake);
    CISAPIData& d = parsed.data;
    EXPECT_TRUE(d.IsXMLRequest());
    std::string value;
    ASSERT_TRUE(d.GetXMLFormString("SUBJECT", value, false));
    EXPECT_EQ(value,
              "Price \xE2\x82\xAC"
              "5 & more");
    ASSERT_TRUE(d.GetXMLFormString("note", value, false));
    EXPECT_EQ(value, "<b>raw</b>");
    ASSERT_TRUE(d.GetXMLFormString("subject2", value, false));
    EXPECT_EQ(value, "caf\xC3\xA9");
    char cut[5];
    EXPECT_TRUE(d.GetXMLFormBuffer("note", cut, sizeof cut, false));
    EXPECT_STREQ(cut, "<b>r");
    int missing = 0;
    EXPECT_EQ(ErrorCode([&] { d.GetXMLFormInt("missing", missing, false); }), 1537);

    // Forms that do not parse, or hold no root/Form, are empty; an undeclared entity does not
    // parse either.
    for (const char* bad : {"<root><Form><a>1</a>", "<other><Form><a>1</a></Form></other>",
                            "\xFF\xFE<root/>", "<root><Form><a>&e;</a></Form></root>", ""}) {
        FakeRequest wrong("POST", "/p.orv", "POSTXML=1", bad);
        Parsed p(wrong);
        EXPECT_TRUE(p.data.XMLForm().empty()) << bad;
    }
}

// Another site's page can post plain text or a plain form without asking the browser, but not
// XML: a body counts as an XML form only when it comes with an XML content type.
TEST(XmlForm, OnlyAnXmlContentTypeMakesAnXmlForm) {
    const std::string xml = "<root><Form><Action>alerts_delete_all</Action></Form></root>";
    for (const char* type :
         {"text/xml", "Application/XML ; charset=utf-8", "application/atom+xml"}) {
        FakeRequest fake("POST", "/p.orv", "POSTXML=1", xml);
        fake.SetContentType(type);
        Parsed parsed(fake);
        EXPECT_EQ(parsed.data.XMLForm().size(), 1u) << type;
    }
    for (const char* type : {"text/plain", "application/x-www-form-urlencoded",
                             "multipart/form-data; boundary=x", "", "text/xmlx", "xml"}) {
        FakeRequest fake("POST", "/p.orv", "POSTXML=1", xml);
        fake.SetContentType(type);
        CISAPIData data(nullptr, nullptr, nullptr);
        EXPECT_EQ(ErrorCode([&] { data.Init(&fake.ecb); }), 1538) << type;
        EXPECT_TRUE(data.XMLForm().empty()) << type;
    }
}

// A form with a document type is refused before anything of the DTD is read: its entities
// (an entity of 30,000 bytes used 10,000 times, nested entities, a file) are never expanded.
TEST(XmlForm, DocumentTypesAreRefused) {
    const std::string cases[] = {
        hostile_xml::QuadraticForm(),
        hostile_xml::NestedEntitiesForm(),
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><root><Form><a>&e;</a></Form>"
        "</root>",
        "<!-- c --><?pi x?><!DOCTYPE root SYSTEM \"http://127.0.0.1:9/x.dtd\"><root><Form><a>1"
        "</a></Form></root>",
        "<!DOCTYPE root><root><Form><a>1</a></Form></root>",
    };
    for (const std::string& body : cases) {
        for (const size_t preRead : {body.size(), body.size() / 3}) {
            FakeRequest fake("POST", "/p.orv", "POSTXML=1", body, preRead);
            CISAPIData data(nullptr, nullptr, nullptr);
            try {
                data.Init(&fake.ecb);
                ADD_FAILURE() << "accepted: " << body.substr(0, 60);
            } catch (const CORVException& e) {
                EXPECT_EQ(e.m_code, 1540);
                EXPECT_NE(std::string(e.GetMessageText()).find("document type"), std::string::npos);
            }
            EXPECT_TRUE(data.XMLForm().empty());
            EXPECT_FALSE(data.IsBodyInBuffer());
            EXPECT_EQ(data.m_outputDoc.Text().find("Form"), std::string::npos);
        }
    }
}

// Text beyond Latin-1 arrives as typed by every way into a request: the query string, a
// url-encoded form, a multipart form and an XML form (as characters or as references), and a
// buffer too small for it never ends inside a character.
TEST(RequestText, EveryWayInKeepsTheCharactersAsTyped) {
    struct Case {
        const char* text;
        const char* urlEncoded;
    };
    const Case cases[] = {
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Привет
         "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
        {"5 \xE2\x82\xAC", "5%20%E2%82%AC"},        // €
        {"a \xE2\x80\x93 b", "a%20%E2%80%93%20b"},  // –
        {"it\xE2\x80\x99s", "it%E2%80%99s"},        // ’
        {"\xF0\x9F\x99\x82 Pr\xC3\xBC"
         "fung",
         "%F0%9F%99%82%20Pr%C3%BCfung"},  // beyond U+FFFF
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        FakeRequest url("GET", "/p.orv", std::string("Subject=") + c.urlEncoded, "");
        Parsed fromUrl(url);
        EXPECT_EQ(Url(fromUrl.data, "subject"), text);

        FakeRequest form("POST", "/p.orv", "", std::string("Subject=") + c.urlEncoded);
        form.SetContentType("application/x-www-form-urlencoded");
        Parsed fromForm(form);
        EXPECT_EQ(Form(fromForm.data, "subject"), text);

        FakeRequest multipart("POST", "/p.orv", "",
                              MultipartBody("b", Part("b", " name=\"Subject\"", "", text)));
        multipart.SetContentType("multipart/form-data; boundary=b");
        Parsed fromMultipart(multipart);
        EXPECT_EQ(Form(fromMultipart.data, "subject"), text);

        std::string references;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(c.text); *p;) {
            const int extra = *p < 0x80 ? 0 : *p < 0xE0 ? 1 : *p < 0xF0 ? 2 : 3;
            unsigned code = *p++ & (0x7F >> extra);
            for (int i = 0; i < extra; ++i) code = (code << 6) | (*p++ & 0x3F);
            references += "&#" + std::to_string(code) + ";";
        }
        FakeRequest xml("POST", "/p.orv", "POSTXML=1",
                        "<root><Form><Subject>" + text + "</Subject><Ref>" + references +
                            "</Ref></Form></root>");
        Parsed fromXml(xml);
        std::string value;
        ASSERT_TRUE(fromXml.data.GetXMLFormString("subject", value, false));
        EXPECT_EQ(value, text);
        ASSERT_TRUE(fromXml.data.GetXMLFormString("ref", value, false));
        EXPECT_EQ(value, text);
        // Every buffer size from nothing to the whole text: a whole character or none.
        for (size_t size = 1; size <= text.size() + 1; ++size) {
            std::string buffer(size, 'x');
            ASSERT_TRUE(fromXml.data.GetXMLFormBuffer("subject", buffer.data(),
                                                      static_cast<int>(size), false));
            const std::string got = buffer.c_str();
            EXPECT_EQ(text.compare(0, got.size(), got), 0);
            EXPECT_TRUE(got.size() == text.size() ||
                        (static_cast<unsigned char>(text[got.size()]) & 0xC0) != 0x80)
                << c.text << " in " << size;
        }
    }
}

// A form's length limit counts characters: ten Cyrillic letters fit a limit of ten although
// they take twenty bytes, and a cut keeps whole characters.
TEST(FormLimits, CountCharactersNotBytes) {
    const std::string cyrillic10 =
        "\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96\xD0\x97\xD0\x98\xD0\x99";
    FakeRequest fake("POST", "/p.orv", "POSTXML=1",
                     "<root><Form><a>" + cyrillic10 + "</a><b>" + cyrillic10 +
                         "\xE2\x82\xAC</b>"
                         "</Form></root>");
    Parsed parsed(fake);
    struct Case {
        const char* field;
        TextLimit limit;
        std::string expected;  // "" when refused
    };
    const Case cases[] = {
        {"a", AtMost(10, "A"), cyrillic10},
        {"a", CutTo(10), cyrillic10},
        {"b", CutTo(10), cyrillic10},
        {"b", CutTo(3), cyrillic10.substr(0, 6)},
        {"b", AtMost(11, "B"), cyrillic10 + "\xE2\x82\xAC"},
        {"b", AtMost(10, "B"), ""},
    };
    for (const Case& c : cases) {
        std::string value;
        int code = 0;
        try {
            form::ReadField(parsed.data, FormSource::Xml, c.field, kRequired, c.limit, &value);
        } catch (const CORVException& e) {
            code = e.m_code;
        }
        EXPECT_EQ(code, c.expected.empty() ? 1539 : 0) << c.field << " " << c.limit.characters;
        if (!c.expected.empty()) EXPECT_EQ(value, c.expected) << c.field;
    }
}

// A large form of characters and references is read whole: text never outgrows the body.
TEST(XmlForm, LargeFormsOfReferencesAreRead) {
    std::string wide;
    for (int i = 0; i < 20000; ++i) wide += "\xC4\x80";  // U+0100
    FakeRequest fake("POST", "/p.orv", "POSTXML=1",
                     "<root><Form><a>" + wide + "</a><b>&#x10FFFF;&lt;</b></Form></root>");
    Parsed parsed(fake);
    std::string a, b;
    ASSERT_TRUE(parsed.data.GetXMLFormString("a", a, false));
    EXPECT_EQ(a, wide);
    ASSERT_TRUE(parsed.data.GetXMLFormString("b", b, false));
    EXPECT_EQ(b, "\xF4\x8F\xBF\xBF<");
}

TEST(Body, ReadInPiecesAfterThePreRead) {
    std::string body(200000, 'x');
    body.replace(0, 6, "a=1&b=");
    FakeRequest fake("POST", "/p.orv", "", body, 49152);
    fake.SetContentType("application/x-www-form-urlencoded");
    Parsed parsed(fake);
    EXPECT_EQ(fake.reads, (std::vector<DWORD>{65536, 65536, 19776}));
    EXPECT_TRUE(parsed.data.IsBodyInBuffer());
    EXPECT_EQ(Form(parsed.data, "b").size(), 200000u - 6);

    // The next, smaller request reuses the buffer; closing it is harmless twice.
    FakeRequest next("POST", "/p.orv", "", std::string("a=2") + std::string(100000, 'y'), 1000);
    next.SetContentType("application/x-www-form-urlencoded");
    parsed.data.Init(&next.ecb);
    EXPECT_EQ(Form(parsed.data, "a").substr(0, 2), "2y");
    parsed.data.CloseBody();
    parsed.data.CloseBody();
}

TEST(Body, FailedOrEmptyReadsAreError1538) {
    for (bool fail : {true, false}) {
        FakeRequest fake("POST", "/p.orv", "", std::string(100000, 'x'), 1000);
        fake.failReads = fail;
        fake.stopAfterPreRead = !fail;
        CISAPIData data(nullptr, nullptr, nullptr);
        EXPECT_EQ(ErrorCode([&] { data.Init(&fake.ecb); }), 1538);
    }
}

TEST(Body, UploadProgressReachesAHundredOrRecordsTheFailure) {
    CUploadProgress& progress = CUploadProgress::Instance();
    const int id = progress.NewUploadID();
    FakeRequest fake("POST", "/p.orv", "UploadID=" + std::to_string(id), std::string(200000, 'x'),
                     49152);
    CISAPIData data(nullptr, nullptr, nullptr);
    data.Init(&fake.ecb);
    EXPECT_EQ(progress.GetProgress(id), 100);

    FakeRequest failing("POST", "/p.orv", "UploadID=" + std::to_string(id),
                        std::string(100000, 'x'), 1000);
    failing.failReads = true;
    EXPECT_THROW(data.Init(&failing.ecb), CORVException);
    EXPECT_EQ(progress.GetProgress(id), -1);
}

// The page's URLPARAMETERS element: a name that is no XML element name (malformed UTF-8 among
// them) would make the whole page unreadable, and the login's credentials are never echoed,
// however their names are written.
TEST(UrlParametersXml, LeavesOutNonNamesAndCredentials) {
    FakeRequest fake("GET", "/p.orv",
                     "ok=1&%FF%FE=2&%C0%AF=3&%ED%A0%80=4&a:b=5&1a=6&-x=7&%C3%A9t%C3%A9=8&"
                     "password=Secret&pass%77ord=Secret&user&name=bob&x%E2%80%A8=9&_u.v-w=10&"
                     "ORVToken=Secret");
    Parsed parsed(fake);
    CXMLDocument doc;
    doc.SetDocument("<DOCUMENT/>");
    doc.FindElement();
    parsed.data.AddURLParametersXML(doc);
    const std::string& xml = doc.Text();
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> tree(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                      XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    ASSERT_NE(tree, nullptr) << xml;
    std::string names;
    for (xmlNode* n = xmlDocGetRootElement(tree.get())->children->next; n; n = n->next)
        for (xmlNode* c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                names += reinterpret_cast<const char*>(c->name) + std::string(" ");
    EXPECT_EQ(names, "OK _U.V-W \xC3\xA9T\xC3\xA9 ") << xml;
    EXPECT_EQ(xml.find("Secret"), std::string::npos);
    EXPECT_EQ(xml.find("bob"), std::string::npos);
}

TEST(UrlParametersXml, QueryWithoutCredentials) {
    const struct {
        const char* query;
        const char* dropped;
        const char* masked;
    } cases[] = {
        {"x=1&username=admin&password=pw&y=2", "x=1&y=2", "x=1&username=admin&password=*****&y=2"},
        {"pass%77ord=pw&y=2", "y=2", "pass%77ord=*****&y=2"},
        {"user&name=bob&x=1", "x=1", "user&name=bob&x=1"},
        {"&&PASSWORD=pw&", "", "PASSWORD=*****"},
        {"x=1&password", "x=1&password", "x=1&password"},
        {"Action=delete&ORVToken=ABC", "Action=delete", "Action=delete&ORVToken=*****"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CURLDecoder::QueryWithoutCredentials(c.query, false), c.dropped) << c.query;
        EXPECT_EQ(CURLDecoder::QueryWithoutCredentials(c.query, true), c.masked) << c.query;
    }
}

// An optional field read into std::optional says whether it was given: a missing one keeps what it
// held (empty unless set before), an empty value counts as given, and a text keeps its limit.
TEST(FormFields, OptionalMembersTellAMissingValueFromAnEmptyOne) {
    struct Form {
        std::optional<int> number = 7;
        std::optional<std::string> given;
        std::optional<std::string> absent = std::string("kept");
        std::optional<std::string> limited;
    };
    const CFormFields<Form> fields{
        {"n", FormSource::Url, &Form::number, kOptional},
        {"e", FormSource::Url, &Form::given, kOptional},
        {"x", FormSource::Url, &Form::absent, kOptional},
        {"t", FormSource::Url, &Form::limited, kOptional, CutTo(2)},
    };
    FakeRequest fake("GET", "/page.orv", "n=12&e=&t=abc");
    Parsed parsed(fake);
    const Form form = fields.Read(parsed.data);
    EXPECT_EQ(form.number, 12);
    EXPECT_EQ(form.given, std::string());
    EXPECT_EQ(form.absent, std::string("kept"));
    EXPECT_EQ(form.limited, std::string("ab"));

    FakeRequest bare("GET", "/page.orv", "");
    Parsed none(bare);
    const Form missing = fields.Read(none.data);
    EXPECT_EQ(missing.number, 7);
    EXPECT_EQ(missing.given, std::nullopt);
    EXPECT_EQ(missing.limited, std::nullopt);
}

// A field with several places takes the first that gives it, in the declared order, whatever
// the others hold; a required one missing from all fails as its last place does, and an optional
// one keeps its value. The order is the field's, so two fields over the same request can differ.
TEST(FormFields, TheFirstOfSeveralPlacesInTheirOrderWins) {
    struct Form {
        std::string urlFirst;
        std::string xmlFirst;
        int id = 5;
        std::vector<int> list;
    };
    const CFormFields<Form> fields{
        {{{"Action", FormSource::Url}, {"Action", FormSource::Xml}}, &Form::urlFirst, kRequired},
        {{{"Action", FormSource::Xml}, {"Action", FormSource::Url}}, &Form::xmlFirst, kRequired},
        {{{"ID", FormSource::Url}, {"ID", FormSource::Xml}}, &Form::id, kOptional},
        {{{"Ticket", FormSource::Url}, {"TicketID", FormSource::Xml}}, &Form::list, kOptional},
    };
    FakeRequest both("POST", "/p.orv", "postxml=&Action=fromUrl",
                     "<root><Form><Action>fromXml</Action><TicketID>8,9</TicketID></Form></root>");
    both.SetContentType("text/xml");
    Parsed parsedBoth(both);
    const Form form = fields.Read(parsedBoth.data);
    EXPECT_EQ(form.urlFirst, "fromUrl");
    EXPECT_EQ(form.xmlFirst, "fromXml");
    EXPECT_EQ(form.id, 5);
    EXPECT_EQ(form.list, (std::vector<int>{8, 9}));

    const CFormFields<Form> required{
        {{{"n", FormSource::Url}, {"n", FormSource::Form}}, &Form::id, kRequired}};
    FakeRequest posted("POST", "/p.orv", "", "n=12");
    posted.SetContentType("application/x-www-form-urlencoded");
    Parsed parsedPosted(posted);
    EXPECT_EQ(required.Read(parsedPosted.data).id, 12);
    FakeRequest bare("POST", "/p.orv", "", "other=1");
    bare.SetContentType("application/x-www-form-urlencoded");
    Parsed parsedBare(bare);
    EXPECT_EQ(ErrorCode([&] { required.Read(parsedBare.data); }), 1537);
}
