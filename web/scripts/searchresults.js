// Ticket search results: sorting and refining keep the criteria of the address, a lone result of
// the quick search opens at once, and the toolbar posts its action with the ticked ids (Merge
// opens the merge dialog for them).
(function () {
  "use strict";
  var T = window.orvTickets;
  var field = window.orv.field;

  function withParams(page, changes, drop) {
    var params = new URLSearchParams(location.search);
    (drop || []).forEach(function (name) { params.delete(name); });
    Object.keys(changes).forEach(function (name) { params.set(name, changes[name]); });
    return page + "?" + params.toString();
  }

  function run(action) {
    var ticked = document.querySelectorAll("#resultRows input.select-row:checked");
    var ids = Array.prototype.map.call(ticked, function (box) { return box.value; });
    if (!ids.length) {
      T.say("Tick the tickets first.", true);
      return;
    }
    if (action === "merge") {
      location.href = "changeticket.orv?ticketID=" + ids.join(",");
      return;
    }
    if (action === "delete" || action === "restore") {
      var refusal = T.deleteRefusal(ticked, action);
      if (refusal) return T.say(refusal, true);
    }
    if (action === "delete" && !orv.ask("Delete " + ids.length + " ticket(s)?", document.getElementById("status"))) return;
    T.postXML("ticketsearch.orv", field("ACTION", action) + field("selectId", ids.join(",")),
              function (error, answer) {
                if (error) {
                  T.say(error, true);
                  return;
                }
                T.refreshCounts();
                if (action === "takeownership")
                  window.orv.flash(T.takenText(T.takenTickets(answer)));
                location.replace(withParams("ticketsearchresults.orv", {}, ["OpenSingle"]));
              });
  }

  document.addEventListener("DOMContentLoaded", function () {
    var results = document.getElementById("searchResults");
    if (!results) return;
    var refine = document.getElementById("refineSearch");
    refine.href = withParams("ticketsearch.orv", {}, ["ACTION", "OpenSingle"]);
    var rows = document.querySelectorAll("#resultRows tbody tr");
    if (new URLSearchParams(location.search).get("OpenSingle") === "1" && rows.length === 1 &&
        rows[0].dataset.deleted !== "1")
      location.replace(rows[0].dataset.open);
  });

  document.addEventListener("click", function (event) {
    var sort = event.target.closest("#searchResults a.sort");
    if (sort) {
      event.preventDefault();
      location.href = withParams("ticketsearchresults.orv",
                                 { SORTBY: sort.dataset.sort, SORTASCENDING: sort.dataset.ascending },
                                 ["OpenSingle"]);
      return;
    }
    var more = event.target.closest("#showMoreResults");
    if (more) {
      event.preventDefault();
      location.href = withParams("ticketsearchresults.orv", { MAXLINES: more.dataset.maxlines },
                                 ["OpenSingle"]);
      return;
    }
    var button = event.target.closest("#searchResults button[data-action]");
    if (button) run(button.dataset.action);
  });

  document.addEventListener("change", function (event) {
    if (event.target.id !== "selectAll") return;
    document.querySelectorAll("#resultRows input.select-row").forEach(function (box) {
      box.checked = event.target.checked;
    });
  });
})();
