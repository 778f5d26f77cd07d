// The allow-list sanitiser for HTML from outside (inbound mail bodies): only known harmless
// elements, attributes and URL schemes pass; everything it emits is rebuilt, never copied raw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string SanitizeHtml(std::string_view html);

// The same, with images that would load from another server (http and https sources) replaced
// by a placeholder, so that opening a mail tells its sender nothing. Our own image links (the
// inline images of the message) and data images still show. hidden counts the replaced images.
std::string SanitizeHtmlHidingRemoteImages(std::string_view html, int& hidden);
// The same for a body being written (a reply or forward quoting a mail): such an image keeps its
// place and its address, held in "data-held-src" instead of "src", so that nothing loads until
// the writer asks and the sent message still shows it. held counts them.
std::string SanitizeHtmlHoldingRemoteImages(std::string_view html, int& held);

// One attribute of a tag as written: [begin, end) covers "name=value" in the source.
struct HtmlAttribute {
    size_t begin = 0;
    size_t end = 0;
    std::string name;   // lower case
    std::string value;  // without quotes, entities not decoded
    bool hasValue = false;
};

// Reads attributes from pos to the '>' that ends the tag (quotes respected). Returns the
// position of that '>', or std::string_view::npos when the text ends first.
size_t ParseHtmlAttributes(std::string_view text, size_t pos, std::vector<HtmlAttribute>& out);

// Text as HTML shows it, in an element or a quoted attribute: & " < > escaped, NUL dropped.
std::string HtmlEscaped(std::string_view text);

// Decodes character references (numeric and the common named ones) into UTF-8.
std::string DecodeHtmlEntities(std::string_view text);
