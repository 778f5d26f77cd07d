// Shared by the agent's ticket pages: posting a form as XML (its answer read by orv.js), asking
// the application frame to refresh the left pane's counts, the status line of a page, buttons
// that open a page (data-go), message-body frames sized to their content, what stops deleting
// tickets the agent may not delete, and what to say after tickets were taken over.
(function () {
  "use strict";

  // Posts the fields (text of orv.js field() calls) as an XML form; done(error, document) runs
  // exactly once whatever the outcome: an answer, a refusal, no connection, no answer in time or
  // a request broken off.
  function postXML(url, fields, done) {
    var request = new XMLHttpRequest();
    request.open("POST", url + (url.indexOf("?") < 0 ? "?" : "&") + "POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.timeout = 120000;
    request.onload = function () {
      var error = window.orv.answerError(request.status, request.responseXML);
      done(error, request.responseXML);
    };
    request.onerror = function () { done("The server could not be reached.", null); };
    request.ontimeout = function () {
      done("The server gave no answer within two minutes; what it did may show on the ticket.", null);
    };
    request.onabort = function () { done("The request was broken off.", null); };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + fields + "</Form></root>");
  }

  function refreshCounts() {
    try {
      if (window.top.orvFrame) window.top.orvFrame.refreshCounts();
    } catch (ignored) { /* a page shown outside the application frame */ }
  }

  // Writes a message into the page's status line (an element with id "status").
  function say(text, isError) {
    var status = document.getElementById("status");
    if (!status) return;
    status.textContent = text;
    status.className = isError ? "status error" : "status";
  }

  // A message body frame runs no script; its height follows its content from here.
  function fitFrame(frame) {
    try {
      var doc = frame.contentDocument;
      if (!doc || !doc.documentElement) return;
      frame.style.height = Math.min(Math.max(doc.documentElement.scrollHeight + 4, 48), 2400) + "px";
    } catch (ignored) { /* not readable: keep the height of the stylesheet */ }
  }

  function fitFrames() {
    document.querySelectorAll("iframe.message-body").forEach(function (frame) {
      fitFrame(frame);
      frame.addEventListener("load", function () { fitFrame(frame); });
    });
  }

  document.addEventListener("click", function (event) {
    var button = event.target.closest && event.target.closest("button[data-go]");
    // The page a button opens may be one that changes something (a composer): it gets the token.
    if (button) location.href = window.orvToken.withToken(button.dataset.go);
    // Remote images of one message in a page of several: the page is asked again with that
    // message added to "ShowImages" (the message view has its own button handler).
    var images = event.target.closest && event.target.closest("button[data-action=showimages]");
    if (images && !images.closest("#messageView")) {
      var params = new URLSearchParams(location.search);
      var shown = (params.get("ShowImages") || "").split(",").filter(Boolean);
      shown.push(images.dataset.message);
      params.set("ShowImages", shown.join(","));
      location.search = params.toString();
    }
  });
  document.addEventListener("DOMContentLoaded", fitFrames);

  // The tickets an action made the agent's own, and the name of his box where they now are, from
  // the "TakenTickets" of the action's answer.
  function takenTickets(answer) {
    var element = answer && answer.getElementsByTagName("TakenTickets")[0];
    var tickets = element ? element.getElementsByTagName("Ticket") : [];
    var ids = Array.prototype.map.call(tickets, function (t) { return t.getAttribute("ID"); });
    return { ids: ids, box: element ? element.getAttribute("Box") : "" };
  }

  // What stops deleting (or restoring: verb) the ticked tickets before the agent is asked to
  // confirm: the ticked boxes (input.select-row) whose row's ticket box does not give him the
  // Delete right (data-level); "" when he may.
  function deleteRefusal(ticked, verb) {
    var refused = Array.prototype.filter.call(ticked, function (box) {
      return !(Number(box.dataset.level) >= 4);
    }).map(function (box) { return box.value; });
    if (!refused.length) return "";
    return "You may not " + (verb || "delete") + (refused.length === 1 ? " ticket " : " tickets ") +
      refused.join(", ") + ": that takes the Delete right on the ticket box.";
  }

  // "Ticket 12 is now yours: it is in My Tickets."
  function takenText(taken) {
    var one = taken.ids.length === 1;
    return (one ? "Ticket " : "Tickets ") + taken.ids.join(", ") +
      (one ? " is now yours: it is in " : " are now yours: they are in ") + taken.box + ".";
  }

  window.orvTickets = {
    postXML: postXML,
    refreshCounts: refreshCounts,
    say: say,
    deleteRefusal: deleteRefusal,
    takenTickets: takenTickets,
    takenText: takenText
  };
})();
