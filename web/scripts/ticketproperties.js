// The ticket properties form: shows the custom fields of the chosen ticket box and posts the
// form as XML; a list left as it was is sent as -1 so that the server leaves it alone.
(function () {
  "use strict";
  var field = window.orv.field;

  function param(name) {
    return new URLSearchParams(location.search).get(name) || "";
  }

  // The island's elements with a lower-cased name (the browser parsed it as HTML).
  function islandElements(name) {
    var doc = window.orv && window.orv.readDocXML();
    return doc ? Array.prototype.slice.call(doc.getElementsByTagName(name)) : [];
  }

  function selectedBox(form) {
    var box = document.getElementById("TICKETBOXID");
    var value = box ? box.value : "-1";
    return value === "-1" ? form.dataset.box || "" : value;
  }

  // One input per field shown in the box, filled with the ticket's value or the box default.
  function showFields(form) {
    var body = document.getElementById("customFields");
    if (!body) return;
    var values = {};
    islandElements("field").forEach(function (f) {
      values[f.getAttribute("tfid")] = f.getAttribute("datavalue") || "";
    });
    var box = selectedBox(form);
    body.textContent = "";
    islandElements("ticketfieldticketbox").forEach(function (s) {
      if (s.getAttribute("tbid") !== box || s.getAttribute("isviewed") !== "1") return;
      var id = s.getAttribute("tfid");
      var row = document.createElement("tr");
      var th = document.createElement("th");
      var label = document.createElement("label");
      label.htmlFor = "input" + id;
      label.textContent = s.getAttribute("tfname") + (s.getAttribute("isrequired") === "1" ? " *" : "");
      th.appendChild(label);
      var td = document.createElement("td");
      var input = document.createElement("input");
      input.type = "text";
      input.id = "input" + id;
      input.dataset.maxchars = "255";
      input.dataset.field = id;
      input.required = s.getAttribute("isrequired") === "1";
      input.value = id in values ? values[id]
                  : s.getAttribute("setdefault") === "1" ? s.getAttribute("defaultvalue") || "" : "";
      td.appendChild(input);
      row.appendChild(th);
      row.appendChild(td);
      body.appendChild(row);
    });
  }

  // A list's value, or -1 when it still shows what the ticket has.
  function changed(id) {
    var select = document.getElementById(id);
    if (!select) return "-1";
    return select.value === select.dataset.initial ? "-1" : select.value;
  }

  function reopenDate() {
    var input = document.getElementById("REOPEN_DATE");
    if (!input || !input.value) return "";
    var parts = input.value.split("-");  // yyyy-mm-dd
    return parseInt(parts[1], 10) + "," + parseInt(parts[2], 10) + "," + parts[0];
  }

  function collect(escalate) {
    var xml = "";
    ["TICKETBOXID", "TICKETCATEGORYID", "OWNERID", "STATEID", "PRIORITYID", "FOLDERID"].forEach(
      function (id) { xml += field(id, changed(id)); });
    var tickler = document.getElementById("chkUseTickler");
    var useTickler = tickler && tickler.checked && (reopenDate() || !tickler.defaultChecked);
    xml += field("chkUseTickler", useTickler ? 1 : 0);
    if (useTickler && reopenDate()) xml += field("REOPEN_DATE", reopenDate());
    var subject = document.getElementById("txtSubject");
    if (subject) {
      xml += field("txtSubject", subject.value);
      xml += field("chkSubject", document.getElementById("chkSubject").checked ? 1 : 0);
    }
    document.querySelectorAll("#customFields input[data-field]").forEach(function (input) {
      xml += field("input" + input.dataset.field, input.value);
    });
    xml += field("NOTE", document.getElementById("NOTE").value);
    if (escalate) xml += field("Action", "escalate");
    return xml;
  }

  function post(form, escalate) {
    var status = document.getElementById("propsStatus");
    var method = form.dataset.method === "owner" || form.dataset.method === "close"
               ? form.dataset.method : "props";
    status.textContent = "Saving...";
    var request = new XMLHttpRequest();
    request.open("POST", location.pathname + "?TicketID=" + encodeURIComponent(param("TicketID")) +
                 "&Method=" + method + "&POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var refused = window.orv.answerError(request.status, request.responseXML);
      if (!refused) {
        status.textContent = "Saved.";
        if (window.opener && window.opener.location) window.opener.location.reload();
        return;
      }
      status.textContent = "Not saved: " + refused;
    };
    request.onerror = function () { status.textContent = "Not saved: the server did not answer."; };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + collect(escalate) +
                 "</Form></root>");
  }

  function prefillReopenDate() {
    var ticket = islandElements("ticket")[0];
    var input = document.getElementById("REOPEN_DATE");
    var text = ticket && ticket.getAttribute("reopentime");
    if (!input || !text || text === "NULL") return;
    var date = new Date(text.replace(/^[A-Za-z]+, /, ""));
    if (isNaN(date)) return;
    var pad = function (n) { return (n < 10 ? "0" : "") + n; };
    input.value = date.getFullYear() + "-" + pad(date.getMonth() + 1) + "-" + pad(date.getDate());
  }

  document.addEventListener("DOMContentLoaded", function () {
    var form = document.getElementById("propsForm");
    if (!form) return;
    showFields(form);
    prefillReopenDate();
    var box = document.getElementById("TICKETBOXID");
    if (box) box.addEventListener("change", function () { showFields(form); });
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      post(form, false);
    });
    var escalate = document.getElementById("escalate");
    if (escalate) escalate.addEventListener("click", function () { post(form, true); });
  });
})();
