// The composer: offers the From addresses and signatures of the page's second document, lays
// out the body (answer, signature, quote), inserts standard responses, opens the spell check,
// shows the custom fields of the chosen ticket box, posts the composition as an XML form for
// send or save, and on close releases the ticket lock and the unsaved rows.
(function () {
  "use strict";
  var T = window.orvTickets;
  var data = null;          // the DATA element of the page's second document
  var spellChecked = false;
  var finished = false;     // sent, saved or closed: nothing left to release

  function composer() { return document.getElementById("composer"); }
  function byId(id) { return document.getElementById(id); }
  function checked(id) { var box = byId(id); return box && box.checked ? "1" : "0"; }

  function children(parent, name) {
    var found = [];
    if (!parent) return found;
    Array.prototype.forEach.call(parent.getElementsByTagName(name), function (e) { found.push(e); });
    return found;
  }

  function editor() {
    var frame = byId("BODYFRAME");
    return frame && frame.contentDocument;
  }

  function escapeHtml(text) {
    return String(text).replace(/[<>&"]/g, function (c) {
      return { "<": "&lt;", ">": "&gt;", "&": "&amp;", '"': "&quot;" }[c];
    });
  }

  // Texts that arrive escaped for script strings ("\n", "\'") read as written.
  function unescapeScript(text) {
    return String(text).replace(/\\(.)/g, function (_, c) {
      return c === "n" ? "\n" : c === "r" ? "\r" : c === "t" ? "\t" : c;
    });
  }

  // -- From ----------------------------------------------------------------------------------

  // The ticket boxes in which the agent may write (the second document lists their addresses).
  function writableBoxes() {
    return children(children(data, "defaultemailaddressnames")[0], "ticketbox").map(function (b) {
      return b.getAttribute("id");
    });
  }

  // A new ticket starts in a box the agent may write in.
  function pickWritableBox() {
    var select = byId("TICKETBOX");
    var writable = writableBoxes();
    if (!writable.length || writable.indexOf(select.value) >= 0) return;
    var usable = Array.prototype.filter.call(select.options, function (o) {
      return writable.indexOf(o.value) >= 0;
    })[0];
    if (usable) select.value = usable.value;
  }

  function fillFrom() {
    var select = byId("FROM");
    var seen = {};
    var preferred = "";
    function add(text, address) {
      text = (text || "").trim();
      if (!text || seen[address.toLowerCase()]) return;
      seen[address.toLowerCase()] = true;
      var option = document.createElement("option");
      option.value = option.textContent = text;
      select.appendChild(option);
      return option;
    }
    var box = byId("TICKETBOX").value || select.dataset.ticketbox;
    var boxes = children(children(data, "defaultemailaddressnames")[0], "ticketbox");
    var addresses = children(data, "ticketboxaddr");
    boxes.forEach(function (b) {
      var name = b.getAttribute("defaultemailaddressname") || "";
      addresses.filter(function (a) { return a.getAttribute("id") === b.getAttribute("id"); })
        .forEach(function (a) {
          var address = a.getAttribute("address");
          var option = add(name ? '"' + name + '" <' + address + ">" : address, address);
          if (option && b.getAttribute("id") === box && !preferred) preferred = option.value;
        });
    });
    children(data, "emailaddress").forEach(function (e) {
      var text = e.textContent.trim();
      var match = /<([^>]+)>/.exec(text);
      var option = add(text, match ? match[1] : text);
      if (option && e.getAttribute("default") === "1" && !preferred) preferred = option.value;
    });
    if (preferred) select.value = preferred;
  }

  // -- Body, signature -----------------------------------------------------------------------

  function signatureHtml(id) {
    var found = children(children(data, "signatures")[0], "signature").filter(function (s) {
      return s.getAttribute("id") === id;
    })[0];
    if (!found) return "";
    var text = found.textContent;
    return /<[a-z][\s\S]*>/i.test(text) ? text : escapeHtml(text).replace(/\r?\n|\r/g, "<br>");
  }

  function placeSignature() {
    var doc = editor();
    if (!doc) return;
    var block = doc.getElementById("lumsignature");
    var html = signatureHtml(byId("SIGNATURE").value);
    if (!block) {
      if (!html) return;
      block = doc.createElement("div");
      block.id = "lumsignature";
      var quoted = doc.getElementById("quoted");
      var atTop = composer().dataset.signatureTop === "1" || !quoted || !quoted.textContent.trim();
      doc.body.insertBefore(block, atTop ? quoted : null);
    }
    block.innerHTML = html;
  }

  function prepareBody() {
    var doc = editor();
    if (!doc || !doc.body || doc.getElementById("answer")) return;
    var action = composer().dataset.action;
    var quoted = doc.getElementById("quoted");
    if (action === "Reply" && composer().dataset.quote === "0" && quoted) quoted.innerHTML = "";
    var answer = doc.createElement("div");
    answer.id = "answer";
    answer.innerHTML = "<br>";
    doc.body.insertBefore(answer, doc.body.firstChild);
    if (action === "New" || action === "Reply" || action === "Forward") placeSignature();
    doc.designMode = "on";
  }

  function bodyHtml() {
    var doc = editor();
    return doc && doc.body ? doc.body.innerHTML : "";
  }

  // Inserts HTML at the cursor of the body, or at the top of the answer.
  function insertHtml(html) {
    var doc = editor();
    if (!doc) return;
    var selection = doc.getSelection();
    if (!selection || !selection.rangeCount || !doc.body.contains(selection.anchorNode)) {
      var answer = doc.getElementById("answer") || doc.body;
      var range = doc.createRange();
      range.setStart(answer, 0);
      range.collapse(true);
      selection.removeAllRanges();
      selection.addRange(range);
    }
    doc.execCommand("insertHTML", false, html);
  }

  // -- Standard responses --------------------------------------------------------------------

  function insertResponse(id) {
    var request = new XMLHttpRequest();
    request.open("GET", "stdresponse.orv?InsertResponse=" + encodeURIComponent(id) + "&MESSAGE=" +
                 encodeURIComponent(composer().dataset.message) + "&OutputXML=1");
    request.onload = function () {
      var answer = request.responseXML;
      var body = answer && answer.getElementsByTagName("Body")[0];
      if (request.status !== 200 || !body) {
        var message = answer && answer.getElementsByTagName("message")[0];
        T.say("The response could not be inserted: " + (message ? message.textContent : request.status), true);
        return;
      }
      insertHtml(body.textContent);
      byId("attachFrame").contentWindow.location.reload();
      T.say("The standard response was inserted.", false);
    };
    request.send();
  }

  // -- Windows beside the composer: spell check, print, colour, response search --------------

  function openWindow(url, name, width, height) {
    var opened = window.open(url, name, "width=" + width + ",height=" + height + ",resizable=yes,scrollbars=yes");
    if (!opened) T.say("The browser blocked the window: allow pop-up windows for this site.", true);
    else opened.focus();
    return opened;
  }

  // The spell-check window reads the body from here and writes the corrected text back.
  function spellCheck() {
    if (openWindow("spelltemp.orv?field=BODYFRAME", "spellcheck", 620, 480)) spellChecked = true;
  }

  // Bold, italic, underline and colour apply to the selection in the body.
  function format(command, value) {
    var frame = byId("BODYFRAME");
    var doc = editor();
    if (!doc) return;
    frame.contentWindow.focus();
    doc.execCommand(command, false, value === undefined ? null : value);
  }

  // -- Custom fields of the chosen ticket box -------------------------------------------------

  function showFields() {
    var holder = byId("ticketFields");
    if (!holder) return;
    holder.innerHTML = "";
    var box = byId("TICKETBOX").value;
    var values = {};
    children(children(data, "ticketfields")[0], "field").forEach(function (f) {
      values[f.getAttribute("tfid")] = f.getAttribute("datavalue");
    });
    children(data, "ticketfieldticketbox").forEach(function (f) {
      if (f.getAttribute("tbid") !== box || f.getAttribute("isviewed") === "0") return;
      var id = f.getAttribute("tfid");
      var label = document.createElement("label");
      label.textContent = f.getAttribute("tfname");
      label.htmlFor = "input" + id;
      var input = document.createElement("input");
      input.type = "text";
      input.id = "input" + id;
      input.className = "ticket-field";
      input.dataset.field = id;
      input.required = f.getAttribute("isrequired") === "1";
      input.value = id in values ? values[id]
        : f.getAttribute("setdefault") === "1" ? f.getAttribute("defaultvalue") || "" : "";
      holder.appendChild(label);
      holder.appendChild(input);
    });
  }

  // -- Send, save, close ---------------------------------------------------------------------

  function post(action) {
    var form = composer();
    var F = T.field;
    var value = function (id) { var e = byId(id); return e ? e.value : ""; };
    var missing = Array.prototype.filter.call(document.querySelectorAll("input.ticket-field"),
      function (i) { return i.required && !i.value.trim(); });
    if (action === "send" && missing.length) {
      T.say("Fill in " + missing.map(function (i) { return i.labels[0].textContent; }).join(", ") + ".", true);
      return;
    }
    if (action === "send" && form.dataset.forceSpell === "1" && !spellChecked) {
      spellCheck();
      T.say("Check the spelling, then send again.", true);
      return;
    }
    var fields = F("ACTION", action) + F("TICKETID", form.dataset.ticket) +
      F("MESSAGEID", form.dataset.message) + F("FOLDERID", form.dataset.folder || "0") +
      F("TICKETBOX", value("TICKETBOX")) + F("TICKETCATEGORY", value("TICKETCATEGORY")) +
      F("TICKETPRIORITY", value("TICKETPRIORITY")) + F("MESSAGEPRIORITY", "3") +
      F("OWNER", value("OWNER")) + F("SIGNATURE", value("SIGNATURE")) + F("USEHTML", "1") +
      F("CLOSETICKET", checked("CLOSETICKET")) + F("ROUTETOINBOX", checked("ROUTETOINBOX")) +
      F("READRECEIPT", checked("READRECEIPT")) +
      F("DELIVERYCONFIRMATION", checked("DELIVERYCONFIRMATION")) +
      F("FROM", value("FROM")) + F("TO", value("TO")) + F("CC", value("CC")) +
      F("BCC", value("BCC")) + F("SUBJECT", value("SUBJECT")) + F("BODY", bodyHtml());
    if (value("TICKETSTATE") !== "0") fields += F("TICKETSTATE", value("TICKETSTATE"));
    if (form.dataset.view) fields += F("TicketBoxView", form.dataset.view) +
      F("ParentTicketBoxView", form.dataset.view);
    document.querySelectorAll("input.ticket-field").forEach(function (input) {
      fields += F("input" + input.dataset.field, input.value);
    });
    setBusy(true);
    T.postXML(location.pathname + location.search, fields, function (error) {
      setBusy(false);
      if (error) {
        T.say("Not " + (action === "save" ? "saved" : "sent") + ": " + error, true);
        return;
      }
      finished = true;
      T.refreshCounts();
      T.say(action === "save" ? "The draft was saved." : "The message was sent.", false);
      setTimeout(backToTicket, 600);
    });
  }

  function setBusy(busy) {
    document.querySelectorAll("#composer .toolbar button").forEach(function (b) { b.disabled = busy; });
  }

  function backToTicket() {
    var form = composer();
    location.href = "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" +
      encodeURIComponent(form.dataset.ticket) + "&TicketBoxView=" + encodeURIComponent(form.dataset.view || "");
  }

  function releaseQuery() {
    var form = composer();
    return "unlockmsg.orv?ReleaseTicketLock=" + encodeURIComponent(form.dataset.ticket) +
      "&Message=" + encodeURIComponent(form.dataset.message);
  }

  function close() {
    var form = composer();
    finished = true;
    var request = new XMLHttpRequest();
    request.open("GET", releaseQuery());
    request.onloadend = function () {
      if (form.dataset.newTicket === "1") history.back();
      else backToTicket();
    };
    request.send();
  }

  // -- Wiring --------------------------------------------------------------------------------

  document.addEventListener("DOMContentLoaded", function () {
    if (!composer()) return;
    var island = window.orv && window.orv.readDocXML();
    data = island ? island.getElementsByTagName("DATA")[0] || island.getElementsByTagName("data")[0] : null;
    if (composer().dataset.newTicket === "1") pickWritableBox();
    fillFrom();
    document.querySelectorAll("button.std-response").forEach(function (b) {
      b.textContent = unescapeScript(b.textContent);
    });
    var fieldsHolder = document.createElement("div");
    fieldsHolder.id = "ticketFields";
    fieldsHolder.className = "options";
    document.querySelector("#composer .side .options").after(fieldsHolder);
    showFields();
    byId("TICKETBOX").addEventListener("change", showFields);
    byId("SIGNATURE").addEventListener("change", placeSignature);
    var frame = byId("BODYFRAME");
    if (frame.contentDocument && frame.contentDocument.readyState === "complete") prepareBody();
    frame.addEventListener("load", prepareBody);
  });

  document.addEventListener("click", function (event) {
    var response = event.target.closest("button.std-response");
    if (response) {
      insertResponse(response.dataset.response);
      return;
    }
    var button = event.target.closest("#composer button[data-action]");
    if (!button) return;
    var action = button.dataset.action;
    if (action === "close") close();
    else if (action === "spell") spellCheck();
    else if (action === "print") openWindow("newmsg_print.orv", "printmessage", 760, 600);
    else if (action === "color") openWindow("colorselect.orv?field=BODYCOLOR", "colorselect", 360, 380);
    else if (action === "searchresponses") openWindow("searchstandardresponse.orv", "searchresponses", 720, 520);
    else post(action);
  });

  // Formatting buttons keep the selection in the body (no focus taken on mouse down).
  document.addEventListener("mousedown", function (event) {
    if (event.target.closest("#composer button[data-format], #colorButton")) event.preventDefault();
  });
  document.addEventListener("click", function (event) {
    var button = event.target.closest("#composer button[data-format]");
    if (button) format(button.dataset.format);
  });

  // The colour window hands over the chosen colour.
  window.addEventListener("message", function (event) {
    if (event.origin !== location.origin || !event.data || event.data.orv !== "color") return;
    if (event.data.field === "BODYCOLOR" && /^#[0-9a-f]{6}$/i.test(event.data.color))
      format("foreColor", event.data.color);
  });

  // Leaving the composer any other way still gives back the ticket lock and the unsaved rows.
  window.addEventListener("pagehide", function () {
    if (finished || !composer()) return;
    if (navigator.sendBeacon) navigator.sendBeacon(orvToken.withToken(releaseQuery()));
  });

  // The response search window inserts a response it found.
  window.orvComposer = { insertResponse: insertResponse };
})();
