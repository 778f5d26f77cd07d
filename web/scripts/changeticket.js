// The move and merge dialog: each button posts the change and, once the server confirms it,
// opens the ticket that received the messages (in the window that opened the dialog, if any).
(function () {
  "use strict";
  var panel = document.getElementById("changeTicket");
  if (!panel) return;
  var status = panel.querySelector("[role=status]");
  var data = panel.dataset;
  var view = data.view || "0";

  function openTicket(id) {
    var url = "tickethistory.orv?ID=" + encodeURIComponent(id);
    if (window.opener && !window.opener.closed) {
      window.opener.location.href = url;
      window.close();
    } else {
      location.href = url;
    }
  }

  function destination() {
    var value = document.getElementById("destTicket").value.trim();
    if (!/^[1-9][0-9]*$/.test(value)) {
      status.textContent = "Please enter the number of the ticket.";
      return null;
    }
    return value;
  }

  function post(query) {
    status.textContent = "Working...";
    var request = new XMLHttpRequest();
    request.open("POST", "changeticket.orv?" + query + "&POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var complete = answer && answer.getElementsByTagName("complete")[0];
      var dest = answer && answer.getElementsByTagName("DestTicket")[0];
      if (request.status === 200 && complete && complete.textContent === "true" && dest) {
        status.textContent = "Done.";
        openTicket(dest.getAttribute("ID"));
        return;
      }
      var message = answer && answer.getElementsByTagName("message")[0];
      status.textContent = "Not changed: " + (message ? message.textContent : "error " + request.status);
    };
    request.onerror = function () { status.textContent = "Not changed: the server did not answer."; };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form></Form></root>');
  }

  function on(id, handler) {
    var button = document.getElementById(id);
    if (button) button.addEventListener("click", handler);
  }

  if (data.mode === "move") {
    var message = "MessageID=" + encodeURIComponent(data.msg) + "&MessageType=" +
        encodeURIComponent(data.type) + "&TicketBoxView=" + encodeURIComponent(view) +
        "&ShowDest=true";
    on("moveNew", function () { location.href = "newticket.orv?" + message; });
    on("copyNew", function () { location.href = "newticket.orv?" + message + "&copy=1"; });
    on("moveExisting", function () {
      var dest = destination();
      if (!dest) return;
      post("MsgID=" + encodeURIComponent(data.msg) + "&MsgType=" + encodeURIComponent(data.type) +
           "&DestTicketID=" + dest + "&ChangeTicketShowDest=true&ChangeTicketBoxView=" +
           encodeURIComponent(view));
    });
  } else {
    var ids = data.ids;
    on("mergeNewest", function () {
      if (!window.confirm("Merge these tickets into the newest of them?")) return;
      post("MergeID=" + encodeURIComponent(ids) + "&Action=merge&ChangeTicketBoxView=" +
           encodeURIComponent(view));
    });
    on("mergeExisting", function () {
      var dest = destination();
      if (!dest) return;
      var list = ids.split(",").map(function (id) { return id.trim(); });
      if (list.indexOf(dest) < 0) list.push(dest);
      post("MergeID=" + encodeURIComponent(list.join(",")) + "&Action=mergeExist&destTicketId=" +
           dest + "&ChangeTicketBoxView=" + encodeURIComponent(view));
    });
  }
})();
