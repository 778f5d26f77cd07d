// The ticket's page: changing state, priority, owner and category in the header, adding a note,
// closing and reopening, escalating, deleting and restoring, marking the ticket unread, marking it
// read after the agent's chosen delay, and opening the newest message when the list asked so.
// Every action says what it did in the message line of the page it leads to.
(function () {
  "use strict";
  var T = window.orvTickets;
  var field = window.orv.field;
  var focusKey = "orv.ticketFocus";

  function page() { return document.getElementById("ticketPage"); }

  // focusId: an element of the reloaded page to bring into view (the note just added).
  function reloadAfter(error, message, focusId) {
    if (error) {
      T.say(error, true);
      return;
    }
    T.refreshCounts();
    if (focusId) {
      try { sessionStorage.setItem(focusKey, focusId); } catch (ignored) { /* stays where it is */ }
      // The browser would put the old scroll position back over ours.
      history.scrollRestoration = "manual";
    }
    window.orv.reloadWith(message);
  }

  function bringAsked() {
    var id = null;
    try {
      id = sessionStorage.getItem(focusKey);
      sessionStorage.removeItem(focusKey);
    } catch (ignored) { return; }
    var shown = id && document.getElementById(id);
    if (!shown) return;
    shown.tabIndex = -1;
    shown.focus({ preventScroll: true });
    // Message frames above it take their height as they load: it is brought into view again
    // once they have.
    var bring = function () { shown.scrollIntoView({ block: "center" }); };
    bring();
    window.addEventListener("load", bring);
  }

  function markRead(read, done) {
    T.postXML("ticketread.orv", field("ticketID", page().dataset.ticket) +
              field("action", read ? 1 : 0), done);
  }

  // The header's lists go through the properties page's save; only changed lists are sent, so
  // the save leaves everything else as it is.
  function saveProperties(fields, message) {
    T.postXML("ticketproperties.orv?Method=props&TicketID=" + encodeURIComponent(page().dataset.ticket),
              fields, function (error) { reloadAfter(error && "Not saved: " + error, message); });
  }

  function changedLists() {
    return Array.prototype.filter.call(document.querySelectorAll("#headerForm select"),
      function (select) { return select.value !== select.dataset.initial; });
  }

  // The list's own name in running text ("state", "priority"): its label's caption alone, as the
  // label also holds every option of the list.
  function fieldName(select) {
    return select.closest("label").querySelector("span").textContent.trim().toLowerCase();
  }

  function saveHeader(event) {
    event.preventDefault();
    var changed = changedLists();
    if (!changed.length) return;
    var fields = "";
    var said = [];
    changed.forEach(function (select) {
      fields += field(select.name, select.value);
      said.push(fieldName(select) + " " + select.options[select.selectedIndex].textContent.trim());
    });
    document.getElementById("saveHeader").disabled = true;
    saveProperties(fields, "Saved: " + said.join(", ") + ".");
  }

  function saveNote(event) {
    event.preventDefault();
    var text = document.getElementById("noteText").value;
    if (!text.trim()) {
      T.say("Write the note first.", true);
      return;
    }
    T.postXML("ticketnotes.orv?TICKETID=" + page().dataset.ticket,
              field("action", "insert") + field("NOTE", text) + field("IsVoipNote", 0),
              function (error) { reloadAfter(error, "The note was added.", "newestNote"); });
  }

  function newestMessage() {
    var newest = null;
    document.querySelectorAll("article.message").forEach(function (m) {
      if (!newest || Date.parse(m.dataset.date) >= Date.parse(newest.dataset.date)) newest = m;
    });
    return newest;
  }

  function listOrSearch(element) {
    return element.dataset.view ?
      "ticketlist.orv?TicketBoxView=" + encodeURIComponent(element.dataset.view) :
      "ticketsearch.orv";
  }

  function on(id, handler) {
    var element = document.getElementById(id);
    if (element) element.addEventListener("click", handler);
  }

  document.addEventListener("DOMContentLoaded", function () {
    var element = page();
    if (!element) return;
    var ticket = element.dataset.ticket;
    if (element.dataset.open === "newest") {
      var newest = newestMessage();
      if (newest) {
        location.replace("viewmsg.orv?MSG=" + newest.dataset.id + "&TYPE=" + newest.dataset.type +
                         "&TicketBoxView=" + encodeURIComponent(element.dataset.view));
        return;
      }
    }
    bringAsked();
    if (element.dataset.markread === "1") {
      var seconds = parseInt(element.dataset.markreadseconds, 10) || 0;
      setTimeout(function () {
        markRead(true, function (error) { if (!error) T.refreshCounts(); });
      }, seconds * 1000);
    }

    var header = document.getElementById("headerForm");
    if (header) {
      header.addEventListener("change", function () {
        document.getElementById("saveHeader").disabled = changedLists().length === 0;
      });
      header.addEventListener("submit", saveHeader);
    }

    var form = document.getElementById("noteForm");
    on("addNote", function () {
      form.hidden = false;
      document.getElementById("noteText").focus();
    });
    on("cancelNote", function () { form.hidden = true; });
    form.addEventListener("submit", saveNote);

    on("markUnread", function () {
      markRead(false, function (error) { reloadAfter(error, "The ticket is marked unread."); });
    });
    on("closeTicket", function () {
      T.postXML("ticketproperties.orv?Method=close&TicketID=" + ticket, "",
                function (error) { reloadAfter(error, "The ticket was closed."); });
    });
    on("reopenTicket", function () {
      saveProperties(field("STATEID", element.dataset.openState), "The ticket was reopened.");
    });
    on("escalateTicket", function () {
      T.postXML("ticketsearch.orv", field("ACTION", "escalate") + field("selectId", ticket),
                function (error) {
                  if (error) return T.say(error, true);
                  // The ticket may now lie outside what the agent sees: back to the list.
                  T.refreshCounts();
                  window.orv.reloadWith("Ticket " + ticket + " was escalated.",
                                        element.dataset.view ? listOrSearch(element) : "");
                });
    });
    on("restoreTicket", function () {
      T.postXML("ticketsearch.orv", field("ACTION", "restore") + field("selectId", ticket),
                function (error) { reloadAfter(error, "Ticket " + ticket + " was restored."); });
    });
    on("deleteTicket", function () {
      if (!confirm("Move ticket " + ticket + " to the trash?")) return;
      T.postXML("ticketsearch.orv", field("ACTION", "delete") + field("selectId", ticket),
                function (error) {
                  if (error) return T.say(error, true);
                  T.refreshCounts();
                  window.orv.reloadWith("Ticket " + ticket + " was moved to the trash.",
                                        listOrSearch(element));
                });
    });
  });
})();
