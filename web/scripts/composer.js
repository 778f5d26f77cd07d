// The composer window: offers the From addresses of the data island, posts the composition as
// an XML form for send or save, and on close releases the ticket lock and the unsaved rows.
(function () {
  "use strict";

  function escapeXml(text) {
    return String(text).replace(/[<>&'"]/g, function (c) {
      return { "<": "&lt;", ">": "&gt;", "&": "&amp;", "'": "&apos;", '"': "&quot;" }[c];
    });
  }

  function field(name, value) {
    return "<" + name + ">" + escapeXml(value) + "</" + name + ">";
  }

  function fillFrom() {
    var select = document.getElementById("FROM");
    var island = window.orv && window.orv.readDocXML();
    if (!select || !island) return;
    var seen = {};
    function add(address) {
      address = (address || "").trim();
      if (!address || seen[address.toLowerCase()]) return;
      seen[address.toLowerCase()] = true;
      var option = document.createElement("option");
      option.value = option.textContent = address;
      select.appendChild(option);
    }
    Array.prototype.forEach.call(island.getElementsByTagName("emailaddress"), function (e) {
      add(e.textContent);
    });
    Array.prototype.forEach.call(island.getElementsByTagName("ticketboxaddr"), function (e) {
      add(e.getAttribute("address"));
    });
  }

  function bodyHtml() {
    var frame = document.getElementById("BODYFRAME");
    var doc = frame && frame.contentDocument;
    return doc && doc.body ? doc.body.innerHTML : "";
  }

  function post(action) {
    var form = document.getElementById("composer");
    var value = function (id) { return document.getElementById(id).value; };
    var checked = function (id) { return document.getElementById(id).checked ? "1" : "0"; };
    var fields = field("ACTION", action) + field("TICKETID", form.dataset.ticket) +
      field("MESSAGEID", form.dataset.message) + field("FOLDERID", "0") +
      field("TICKETBOX", value("TICKETBOX")) + field("TICKETCATEGORY", value("TICKETCATEGORY")) +
      field("TICKETPRIORITY", value("TICKETPRIORITY")) + field("MESSAGEPRIORITY", "3") +
      field("OWNER", value("OWNER")) + field("SIGNATURE", value("SIGNATURE")) +
      field("USEHTML", "1") + field("CLOSETICKET", checked("CLOSETICKET")) +
      field("ROUTETOINBOX", checked("ROUTETOINBOX")) + field("FROM", value("FROM")) +
      field("TO", value("TO")) + field("CC", value("CC")) + field("BCC", value("BCC")) +
      field("SUBJECT", value("SUBJECT")) + field("BODY", bodyHtml());
    var request = new XMLHttpRequest();
    var url = location.pathname + location.search;
    request.open("POST", url + (url.indexOf("?") < 0 ? "?" : "&") + "POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var result = document.getElementById("composerResult");
      var failed = request.status !== 200 || /<Exception|<error/i.test(request.responseText);
      result.textContent = failed ? "Not saved: " + request.responseText.replace(/<[^>]*>/g, " ").trim()
        : action === "save" ? "The draft was saved." : "The message was sent.";
      if (!failed) form.dataset.done = "1";
    };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + fields + "</Form></root>");
  }

  function close() {
    var form = document.getElementById("composer");
    if (form.dataset.done !== "1") {
      var query = "ReleaseTicketLock=" + encodeURIComponent(form.dataset.ticket) +
        "&Message=" + encodeURIComponent(form.dataset.message);
      navigator.sendBeacon ? navigator.sendBeacon("unlockmsg.orv?" + query)
        : fetch("unlockmsg.orv?" + query, { keepalive: true });
    }
    window.close();
  }

  document.addEventListener("DOMContentLoaded", function () {
    fillFrom();
    var frame = document.getElementById("BODYFRAME");
    if (frame) {
      frame.addEventListener("load", function () {
        if (frame.contentDocument) frame.contentDocument.designMode = "on";
      });
    }
  });

  document.addEventListener("click", function (event) {
    var button = event.target.closest("#composer button[data-action]");
    if (!button) return;
    if (button.dataset.action === "close") close();
    else post(button.dataset.action);
  });
})();
