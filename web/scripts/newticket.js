// The new-ticket form: the custom fields of the chosen box, and the post as an XML form (which
// may first ask for the contact).
(function () {
  "use strict";
  var form = document.getElementById("newTicketForm");
  var field = window.orv.field;
  function island(name) {
    var doc = window.orv && window.orv.readDocXML();
    return doc ? Array.prototype.slice.call(doc.getElementsByTagName(name)) : [];
  }
  // The custom fields of the chosen box, with the box's defaults.
  function showFields() {
    var body = document.getElementById("customFields");
    var box = document.getElementById("TICKETBOX").value;
    body.textContent = "";
    island("ticketfieldticketbox").forEach(function (s) {
      if (s.getAttribute("tbid") !== box || s.getAttribute("isviewed") !== "1") return;
      var id = s.getAttribute("tfid");
      var row = body.insertRow();
      var label = document.createElement("label");
      label.htmlFor = "input" + id;
      label.textContent = s.getAttribute("tfname") + (s.getAttribute("isrequired") === "1" ? " *" : "");
      var th = document.createElement("th");
      th.appendChild(label);
      row.appendChild(th);
      var input = document.createElement("input");
      input.type = "text";
      input.id = input.name = "input" + id;
      input.dataset.maxchars = "255";
      input.required = s.getAttribute("isrequired") === "1";
      if (s.getAttribute("setdefault") === "1") input.value = s.getAttribute("defaultvalue") || "";
      row.insertCell().appendChild(input);
    });
  }
  function collect() {
    var xml = "";
    Array.prototype.forEach.call(form.elements, function (c) {
      if (!c.name || c.type === "submit") return;
      xml += field(c.name, c.type === "checkbox" ? (c.checked ? 1 : 0) : c.value);
    });
    var date = document.getElementById("REOPEN_DATE").value;  // yyyy-mm-dd
    if (date) {
      var p = date.split("-");
      xml += field("REOPEN_DATE", parseInt(p[1], 10) + "," + parseInt(p[2], 10) + "," + p[0]);
    }
    return xml;
  }
  function post() {
    var status = form.querySelector("[role=status]");
    status.textContent = "Saving...";
    var request = new XMLHttpRequest();
    request.open("POST", "newticket.orv" + location.search + (location.search ? "&" : "?") + "POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var done = answer && answer.getElementsByTagName("complete")[0];
      var refused = window.orv.answerError(request.status, answer);
      if (!refused && done && done.textContent === "SelectContact") {
        var name = document.getElementById("NAME").value;
        window.open(window.orvToken.withToken("selectcontact.orv?Name=" + encodeURIComponent(name)),
                    "selectcontact",
                    "width=520,height=420");
        status.textContent = "Please choose the contact.";
        return;
      }
      if (!refused && done && done.textContent === "true") {
        status.textContent = "Saved.";
        if (answer.getElementsByTagName("Refresh")[0] && window.opener) window.opener.location.reload();
        try { if (window.top.orvFrame) window.top.orvFrame.refreshCounts(); } catch (ignored) {}
        // A new ticket, or one split off a conversation, opens as its conversation.
        location.href = "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" + form.dataset.ticket;
        return;
      }
      status.textContent = "Not saved: " + (refused || "the server did not confirm the save.");
    };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + collect() + "</Form></root>");
  }
  // Called by the contact choice window.
  window.chooseContact = function (id) {
    document.getElementById("CONTACTID").value = id;
    post();
  };
  document.getElementById("TICKETBOX").addEventListener("change", showFields);
  form.addEventListener("submit", function (event) { event.preventDefault(); post(); });
  showFields();
})();
