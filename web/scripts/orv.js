// Shared page script: reads the XML data island that every rendered page ends with.
(function () {
  "use strict";
  var cached = null;

  // The island is parsed as HTML by the browser (tag names lower-cased, CDATA sections turned
  // into comments); rebuild it as an XML document.
  function readDocXML() {
    if (cached) return cached;
    var island = document.getElementById("docXML");
    if (!island) return null;
    var text = island.innerHTML.replace(/<!--\[CDATA\[([\s\S]*?)\]\]-->/g, function (_, v) {
      return "<![CDATA[" + v + "]]>";
    });
    var parsed = new DOMParser().parseFromString(text, "text/xml");
    if (parsed.getElementsByTagName("parsererror").length) return null;
    cached = parsed;
    return cached;
  }

  // Text of the first element reached by a path of lower-case names, e.g. "document/title".
  function docValue(path) {
    var node = readDocXML();
    if (!node) return "";
    var parts = path.toLowerCase().split("/");
    for (var i = 0; i < parts.length && node; i++) {
      var found = null;
      for (var c = node.firstChild || null; c; c = c.nextSibling) {
        if (c.nodeType === 1 && c.nodeName.toLowerCase() === parts[i]) { found = c; break; }
      }
      node = found;
    }
    return node ? node.textContent : "";
  }

  window.orv = { readDocXML: readDocXML, docValue: docValue };
})();
