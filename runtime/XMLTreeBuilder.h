// The libxml2 tree of a page document, built from the document's own element index instead of
// writing its text and parsing it again: the stylesheet renderer's input.
#pragma once

class CXMLDocument;
struct _xmlDoc;
struct _xmlDict;

// The tree libxml2's parser makes of doc.Text() with the options pages are parsed with (no
// network, blank text nodes left out as the parser leaves them out, CDATA kept), its names in
// dict. Null when the document holds something only the parser may judge (see
// CXMLDocument::ReadTree, and besides: an unknown entity, "]]>" in text, a lone carriage
// return in text); the caller then parses the text. The text must be clean already
// (FindUncleanXmlByte finds nothing).
_xmlDoc* BuildXmlTree(const CXMLDocument& doc, _xmlDict* dict);
