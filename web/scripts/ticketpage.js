// The ticket's page: adding a note, closing, escalating, deleting and marking the ticket unread,
// marking it read after the agent's chosen delay, and opening the newest message when the list
// asked so.
(function () {
  "use strict";
  var T = window.orvTickets;

  function page() { return document.getElementById("ticketPage"); }

  function reloadAfter(error, message) {
    if (error) {
      T.say(error, true);
      return;
    }
    T.refreshCounts();
    if (message) T.say(message, false);
    location.reload();
  }

  function markRead(read, done) {
    T.postXML("ticketread.orv", T.field("ticketID", page().dataset.ticket) +
              T.field("action", read ? 1 : 0), done);
  }

  function saveNote(event) {
    event.preventDefault();
    var text = document.getElementById("noteText").value;
    if (!text.trim()) {
      T.say("Write the note first.", true);
      return;
    }
    T.postXML("ticketnotes.orv?TICKETID=" + page().dataset.ticket,
              T.field("action", "insert") + T.field("NOTE", text) + T.field("IsVoipNote", 0),
              function (error) { reloadAfter(error, "The note was added."); });
  }

  function newestMessage() {
    var newest = null;
    document.querySelectorAll("article.message").forEach(function (m) {
      if (!newest || Date.parse(m.dataset.date) >= Date.parse(newest.dataset.date)) newest = m;
    });
    return newest;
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
    if (element.dataset.markread === "1") {
      var seconds = parseInt(element.dataset.markreadseconds, 10) || 0;
      setTimeout(function () {
        markRead(true, function (error) { if (!error) T.refreshCounts(); });
      }, seconds * 1000);
    }

    var form = document.getElementById("noteForm");
    var add = document.getElementById("addNote");
    if (add) add.addEventListener("click", function () {
      form.hidden = false;
      document.getElementById("noteText").focus();
    });
    document.getElementById("cancelNote").addEventListener("click", function () { form.hidden = true; });
    form.addEventListener("submit", saveNote);

    document.getElementById("markUnread").addEventListener("click", function () {
      markRead(false, function (error) { reloadAfter(error, ""); });
    });
    var close = document.getElementById("closeTicket");
    if (close) close.addEventListener("click", function () {
      T.postXML("ticketproperties.orv?Method=close&TicketID=" + ticket, "",
                function (error) { reloadAfter(error, "The ticket was closed."); });
    });
    var escalate = document.getElementById("escalateTicket");
    if (escalate) escalate.addEventListener("click", function () {
      T.postXML("ticketsearch.orv", T.field("ACTION", "escalate") + T.field("selectId", ticket),
                function (error) {
                  if (error) return T.say(error, true);
                  // The ticket may now lie outside what the agent sees: back to the list.
                  T.refreshCounts();
                  T.say("The ticket was escalated.", false);
                  if (element.dataset.view) {
                    location.href = "ticketlist.orv?TicketBoxView=" + encodeURIComponent(element.dataset.view);
                  } else {
                    location.reload();
                  }
                });
    });
    var remove = document.getElementById("deleteTicket");
    if (remove) remove.addEventListener("click", function () {
      if (!confirm("Delete ticket " + ticket + "?")) return;
      T.postXML("ticketsearch.orv", T.field("ACTION", "delete") + T.field("selectId", ticket),
                function (error) {
                  if (error) return T.say(error, true);
                  T.refreshCounts();
                  location.href = element.dataset.view ?
                    "ticketlist.orv?TicketBoxView=" + encodeURIComponent(element.dataset.view) :
                    "ticketsearch.orv";
                });
    });
  });
})();
