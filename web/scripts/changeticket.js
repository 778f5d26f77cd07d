// Moving a message and merging tickets. The dialog's buttons post the change; so do the buttons
// of the ticket search results that a move or merge opened (data-move-to, data-merge-into on a
// button that carries the message or the tickets). Once the server confirms the change the
// ticket that received it opens (in the window that opened the dialog, if any).
(function () {
  "use strict";

  function openTicket(id) {
    var url = "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" + encodeURIComponent(id);
    if (window.opener && !window.opener.closed) {
      window.opener.location.href = url;
      window.close();
    } else {
      location.href = url;
    }
  }

  // What the ticket that received the change says once it opens.
  function carry(text) {
    if (window.orv && text) window.orv.flash(text);
  }

  function post(query, status, done) {
    status.textContent = "Working...";
    var request = new XMLHttpRequest();
    request.open("POST", "changeticket.orv?" + query + "&POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var complete = answer && answer.getElementsByTagName("complete")[0];
      var dest = answer && answer.getElementsByTagName("DestTicket")[0];
      var refused = window.orv.answerError(request.status, answer);
      // A move that empties its ticket sends it to the trash: the server asks first.
      var ask = !refused && answer && answer.getElementsByTagName("ConfirmTrash")[0];
      if (ask) {
        if (window.confirm(ask.textContent)) post(query + "&ConfirmTrash=1", status, done);
        else status.textContent = "Nothing was moved.";
        return;
      }
      if (!refused && complete && complete.textContent === "true" && dest) {
        status.textContent = "Done.";
        carry(done && done(dest.getAttribute("ID"), answer));
        openTicket(dest.getAttribute("ID"));
        return;
      }
      status.textContent = "Not changed: " + (refused || "the server did not confirm it.");
    };
    request.onerror = function () { status.textContent = "Not changed: the server did not answer."; };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form></Form></root>');
  }

  function moveQuery(msg, type, dest, view) {
    return "MsgID=" + encodeURIComponent(msg) + "&MsgType=" + encodeURIComponent(type) +
        "&DestTicketID=" + encodeURIComponent(dest) + "&ChangeTicketShowDest=true" +
        "&ChangeTicketBoxView=" + encodeURIComponent(view || "0");
  }

  // The tickets of ids and dest, dest merging into itself being left out by the server.
  function mergeQuery(ids, dest, view) {
    var list = ids.split(",").map(function (id) { return id.trim(); });
    if (list.indexOf(String(dest)) < 0) list.push(String(dest));
    return "MergeID=" + encodeURIComponent(list.join(",")) + "&Action=mergeExist&destTicketId=" +
        encodeURIComponent(dest) + "&ChangeTicketBoxView=" + encodeURIComponent(view || "0");
  }

  function others(ids, dest) {
    return ids.split(",").map(function (id) { return id.trim(); })
      .filter(function (id) { return id && id !== String(dest); });
  }

  // Merging sends the merged tickets to the trash: the agent confirms it first. subject names
  // the ticket that is kept, when known.
  function confirmMerge(ids, dest, subject) {
    var list = others(ids, dest);
    return window.confirm("Merge " + (list.length === 1 ? "ticket " : "tickets ") +
                          list.join(", ") + " into ticket " + dest +
                          (subject ? " \u201c" + subject + "\u201d" : "") + "? " +
                          (list.length === 1 ? "It goes" : "They go") + " to the trash.");
  }

  function merged(ids) {
    return function (dest) {
      var list = others(ids, dest);
      return (list.length === 1 ? "Ticket " : "Tickets ") + list.join(", ") +
        " merged into this ticket.";
    };
  }

  function moved(dest, answer) {
    var source = answer && answer.getElementsByTagName("SourceTicket")[0];
    var text = "The message was moved to this ticket.";
    if (source && source.getAttribute("Trashed") === "1")
      text += " Ticket " + source.getAttribute("ID") +
        " had nothing else left and went to the trash.";
    return text;
  }

  function statusNear(element) {
    return document.querySelector("[role=status]") || element;
  }

  // Buttons of the search results.
  document.addEventListener("click", function (event) {
    var button = event.target.closest && event.target.closest("button[data-move-to], button[data-merge-into]");
    if (!button) return;
    var d = button.dataset;
    if (d.moveTo)
      post(moveQuery(d.msg, d.type, d.moveTo, d.view), statusNear(button), moved);
    else if (confirmMerge(d.ids, d.mergeInto))
      post(mergeQuery(d.ids, d.mergeInto, d.view), statusNear(button), merged(d.ids));
  });

  var panel = document.getElementById("changeTicket");
  if (!panel) return;
  var status = panel.querySelector("[role=status]");
  var data = panel.dataset;
  var view = data.view || "0";

  function destination() {
    var value = document.getElementById("destTicket").value.trim();
    if (!/^[1-9][0-9]*$/.test(value)) {
      status.textContent = "Please enter the number of the ticket.";
      return null;
    }
    return value;
  }

  // The ticket the agent typed is looked up (by this dialog for that ticket, which names the
  // tickets he may read, his level on each and why one cannot receive anything) before anything
  // is asked or changed: then(subject) runs once it is a ticket he may change and that may
  // receive the change.
  function checkDestination(dest, then) {
    status.textContent = "Looking up ticket " + dest + "...";
    fetch("changeticket.orv?ticketID=" + encodeURIComponent(dest), { credentials: "same-origin" })
      .then(function (response) { return response.text(); })
      .then(function (page) {
        var found = new DOMParser().parseFromString(page, "text/html")
          .querySelector("#changeTicket li[data-ticket='" + dest + "']");
        if (!found) {
          status.textContent = "There is no ticket " + dest +
            " that you may open: check the number.";
        } else if (!(Number(found.dataset.level) >= 3)) {
          status.textContent = "You may not change ticket " + dest + ", so nothing can go into it.";
        } else if (found.dataset.refusal) {
          status.textContent = found.dataset.refusal;
        } else {
          status.textContent = "";
          then(found.dataset.subject);
        }
      })
      .catch(function () {
        status.textContent = "Ticket " + dest +
          " could not be looked up: the server did not answer.";
      });
  }

  function on(id, handler) {
    var button = document.getElementById(id);
    if (button) button.addEventListener("click", handler);
  }

  if (data.mode === "move") {
    var message = "MessageID=" + encodeURIComponent(data.msg) + "&MessageType=" +
        encodeURIComponent(data.type) + "&TicketBoxView=" + encodeURIComponent(view) +
        "&ShowDest=true";
    // The new-ticket form keeps an unsaved ticket: it is opened with the token.
    on("moveNew", function () { location.href = window.orvToken.withToken("newticket.orv?" + message); });
    on("copyNew", function () {
      location.href = window.orvToken.withToken("newticket.orv?" + message + "&copy=1");
    });
    on("moveExisting", function () {
      var dest = destination();
      if (!dest) return;
      if (dest === data.source) {
        status.textContent = "The message is in ticket " + dest +
          " already: enter the number of another ticket.";
        return;
      }
      checkDestination(dest, function () {
        post(moveQuery(data.msg, data.type, dest, view), status, moved);
      });
    });
  } else {
    on("mergeNewest", function () {
      if (!window.confirm("Merge these tickets into the newest of them?")) return;
      post("MergeID=" + encodeURIComponent(data.ids) + "&Action=merge&ChangeTicketBoxView=" +
           encodeURIComponent(view), status, merged(data.ids));
    });
    on("mergeExisting", function () {
      var dest = destination();
      if (!dest) return;
      if (!others(data.ids, dest).length) {
        status.textContent =
          "A ticket cannot be merged into itself: enter the number of another ticket.";
        return;
      }
      checkDestination(dest, function (subject) {
        if (confirmMerge(data.ids, dest, subject))
          post(mergeQuery(data.ids, dest, view), status, merged(data.ids));
      });
    });
  }
})();
