// The headers and the source windows of a message: the message page is asked for the message
// as XML and its headers (and, for the source, its body) are shown as plain text.
(function () {
  "use strict";

  // The headers as received, each line ending as the text's lines do here.
  function plainHeaders(stored) {
    return stored.replace(/\r\n?/g, "\n");
  }

  // An outbound message has no received headers: the lines it is sent with stand in for them.
  function composedHeaders(doc) {
    var d = window.orvDialog;
    var lines = [];
    [["From", "From"], ["To", "To"], ["Cc", "cc"], ["Bcc", "Bcc"], ["Subject", "Subject"]]
      .forEach(function (pair) {
        var value = d.text(doc, pair[1]);
        if (value) lines.push(pair[0] + ": " + value);
      });
    var message = doc.getElementsByTagName("Message")[0];
    var date = message && message.getAttribute("EmailDateTime");
    if (date) lines.push("Date: " + date);
    return lines.join("\n");
  }

  function show(section) {
    var d = window.orvDialog;
    var status = section.querySelector("[role=status]");
    var out = document.getElementById("sourceText");
    var msg = section.dataset.msg, type = section.dataset.type || "inbound";
    if (!/^\d+$/.test(msg || "")) {
      status.textContent = "No message was named.";
      return;
    }
    d.postXml("viewmsg.orv?MSG=" + msg + "&TYPE=" + encodeURIComponent(type), "")
      .then(function (doc) {
        var stored = d.text(doc, "POPHeaders");
        var headers = stored ? plainHeaders(stored) : composedHeaders(doc);
        var text = headers;
        if (section.dataset.show === "source") text += "\n\n" + d.text(doc, "messagebody");
        out.textContent = text;
        status.textContent = "";
        document.title = (section.dataset.show === "source" ? "Source of " : "Headers of ") +
                         "message " + msg;
      })
      .catch(function (error) { status.textContent = error.message; });
  }

  document.addEventListener("DOMContentLoaded", function () {
    var section = document.getElementById("messageSource");
    if (section) show(section);
  });
})();
