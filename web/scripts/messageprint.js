// The print window of the composer: copies the opener's message fields into a printable page.
// The composer names its fields FROM, TO, CC, BCC and SUBJECT, and holds the body in the frame
// BODYFRAME (HTML) or the text area BODYTEXT; "body" in the URL names another body field.
(function () {
  "use strict";

  function value(id) {
    var element = window.orvDialog.openerElement(id);
    if (!element) return "";
    if (element.tagName === "SELECT") {
      var option = element.options[element.selectedIndex];
      return option ? option.textContent : "";
    }
    return element.value || "";
  }

  function addHeader(table, label, text) {
    if (!text) return;
    var row = table.insertRow();
    var th = document.createElement("th");
    th.textContent = label;
    row.appendChild(th);
    row.insertCell().textContent = text;
  }

  function showBody(target, body) {
    if (!body) return;
    if (body.html) {
      // Mail from outside may be quoted in the body: it is shown in a frame that runs nothing.
      var frame = document.createElement("iframe");
      frame.setAttribute("sandbox", "allow-same-origin");
      frame.title = "Message body";
      frame.srcdoc = body.text;
      frame.addEventListener("load", function () {
        frame.style.height = frame.contentDocument.documentElement.scrollHeight + 20 + "px";
      });
      target.appendChild(frame);
    } else {
      var pre = document.createElement("pre");
      pre.textContent = body.text;
      target.appendChild(pre);
    }
  }

  document.addEventListener("DOMContentLoaded", function () {
    var d = window.orvDialog;
    var status = document.querySelector("#printMessage [role=status]");
    var bodyId = d.param("body");
    var body = bodyId ? d.readField(bodyId) : d.readField("BODYFRAME") || d.readField("BODYTEXT");
    if (!d.openerElement("SUBJECT") && !body) {
      status.textContent = "Open this page with Print from the window of the message being written.";
      return;
    }
    var table = document.getElementById("printHeaders");
    addHeader(table, "From", value("FROM"));
    addHeader(table, "To", value("TO"));
    addHeader(table, "Cc", value("CC"));
    addHeader(table, "Bcc", value("BCC"));
    addHeader(table, "Subject", value("SUBJECT"));
    addHeader(table, "Date", new Date().toLocaleString());
    if (value("SUBJECT")) document.title = value("SUBJECT");
    showBody(document.getElementById("printBody"), body);
    document.getElementById("printNow").addEventListener("click", function () { window.print(); });
  });
})();
