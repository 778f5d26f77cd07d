// The ticket list: a click on a row ticks it, its subject opens the ticket, Enter on a focused
// row opens it, and a double-click opens the ticket or its newest message (the agent's
// preference). The toolbar posts its action with the ticked ids and shows the list again.
// From the keyboard the list is one Tab stop: the arrow keys, j and k move between the rows,
// x or Space ticks one, Enter or o opens it. The order of the list is kept for the session so
// that the ticket page can go on to the next or previous ticket.
(function () {
  "use strict";
  var T = window.orvTickets;
  var field = window.orv.field;

  function list() { return document.getElementById("ticketList"); }

  function open(row, newestMessage) {
    location.href = row.dataset.open + (newestMessage ? "&Open=newest" : "");
  }

  function tickedIds() {
    var ids = [];
    list().querySelectorAll("input.select-row:checked").forEach(function (box) { ids.push(box.value); });
    return ids;
  }

  function tick(row, checked) {
    var box = row.querySelector("input.select-row");
    if (!box) return;
    box.checked = checked;
    row.classList.toggle("selected", checked);
  }

  function done(error) {
    if (error) {
      T.say(error, true);
      return;
    }
    T.refreshCounts();
    location.reload();
  }

  // Marks the tickets one after the other; "ticketread" takes one ticket per request.
  function markRead(ids, read) {
    var next = ids.shift();
    if (next === undefined) return done("");
    T.postXML("ticketread.orv", field("ticketID", next) + field("action", read ? 1 : 0),
              function (error) {
                if (error) return done(error);
                markRead(ids, read);
              });
  }

  // The oldest waiting tickets become the agent's; the first of them opens at once.
  function takeOldest() {
    var element = list();
    var count = document.getElementById("oldestCount").value || "1";
    T.postXML(element.dataset.base + "&Action=getoldest", field("SelectID", count),
              function (error, answer) {
                if (error) return T.say(error, true);
                T.refreshCounts();
                var taken = T.takenTickets(answer);
                if (!taken.ids.length) {
                  T.say("No ticket is waiting here: every open ticket of this box has an owner.",
                        false);
                  return;
                }
                var opened = taken.ids.length > 1 ?
                  " Ticket " + taken.ids[0] + " is open here." : "";
                window.orv.reloadWith("You took the oldest waiting: " + T.takenText(taken) + opened,
                                      "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" +
                                      encodeURIComponent(taken.ids[0]) + "&TicketBoxView=" +
                                      encodeURIComponent(element.dataset.view));
              });
  }

  function run(action) {
    var element = list();
    var ids = tickedIds();
    if (action === "getoldest") return takeOldest();
    if (!ids.length) {
      T.say("Tick the tickets first.", true);
      return;
    }
    if (action === "markread" || action === "markunread") {
      markRead(ids, action === "markread");
      return;
    }
    if (action === "delete") {
      var refusal = T.deleteRefusal(list().querySelectorAll("input.select-row:checked"));
      if (refusal) return T.say(refusal, true);
      if (!orv.ask("Delete " + ids.length + " ticket(s)?", document.getElementById("status"))) return;
    }
    T.postXML(element.dataset.base + "&Action=" + action, field("selectId", ids.join(",")),
              action === "takeownership" ? function (error, answer) {
                if (error) return done(error);
                T.refreshCounts();
                window.orv.reloadWith(T.takenText(T.takenTickets(answer)));
              } : done);
  }

  document.addEventListener("click", function (event) {
    if (!list()) return;
    var button = event.target.closest("#ticketList button[data-action]");
    if (button) {
      run(button.dataset.action);
      return;
    }
    if (event.target.closest("a, input")) return;
    var row = event.target.closest("#ticketRows tbody tr");
    if (row) tick(row, !row.querySelector("input.select-row").checked);
  });

  document.addEventListener("dblclick", function (event) {
    var row = event.target.closest("#ticketRows tbody tr");
    if (!row || event.target.closest("input")) return;
    open(row, list().dataset.dblclick === "1");
  });

  function rows() {
    return Array.prototype.slice.call(document.querySelectorAll("#ticketRows tbody tr[data-open]"));
  }

  // Only the focused row is in the Tab order.
  function focusRow(row) {
    rows().forEach(function (r) { r.tabIndex = r === row ? 0 : -1; });
    row.focus();
  }

  document.addEventListener("keydown", function (event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    var row = event.target.closest && event.target.closest("#ticketRows tbody tr");
    if (!row || event.target !== row) return;
    var all = rows();
    var at = all.indexOf(row);
    switch (event.key) {
      case "Enter":
      case "o":
        open(row, false);
        break;
      case "ArrowDown":
      case "j":
        if (at + 1 < all.length) focusRow(all[at + 1]);
        break;
      case "ArrowUp":
      case "k":
        if (at > 0) focusRow(all[at - 1]);
        break;
      case "Home":
        focusRow(all[0]);
        break;
      case "End":
        focusRow(all[all.length - 1]);
        break;
      case "x":
      case " ":
        tick(row, !row.querySelector("input.select-row").checked);
        break;
      default:
        return;
    }
    event.preventDefault();
  });

  // The ticket page finds its neighbours here (orv.nextTicket in shortcuts.js).
  function remember() {
    var open = rows().map(function (row) { return row.dataset.open; });
    try {
      if (open.length) sessionStorage.setItem("orv.ticketList", JSON.stringify(open));
    } catch (ignored) { /* private mode: no neighbours */ }
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", remember);
  else remember();

  document.addEventListener("change", function (event) {
    if (event.target.id === "selectAll") {
      list().querySelectorAll("#ticketRows tbody tr").forEach(function (row) {
        tick(row, event.target.checked);
      });
    } else if (event.target.classList.contains("select-row")) {
      event.target.closest("tr").classList.toggle("selected", event.target.checked);
    }
  });
})();
