// Keyboard shortcuts of every page and of the application frame; "?" lists them. A key typed
// into a field belongs to the field, and a key with Ctrl, Alt or Meta to the browser. The ticket
// list moves between its rows itself (ticketlist.js); here a list without a focused row takes
// the focus on its first row.
(function () {
  "use strict";

  var listKey = "orv.ticketList";
  var keys = [
    ["j or \u2193", "Next ticket"],
    ["k or \u2191", "Previous ticket"],
    ["Enter or o", "Open the ticket"],
    ["x or Space", "Tick the ticket in the list"],
    ["r", "Reply"],
    ["a", "Reply all"],
    ["f", "Forward"],
    ["n", "Add a note"],
    ["c", "Close the ticket"],
    ["/", "Search tickets"],
    ["?", "Show these shortcuts"],
  ];

  function typing(target) {
    if (!target || !target.tagName) return false;
    var tag = target.tagName.toLowerCase();
    return tag === "input" || tag === "textarea" || tag === "select" || target.isContentEditable;
  }

  // Clicks the first control of the selector that a person could click.
  function press(selector) {
    var found = Array.prototype.filter.call(document.querySelectorAll(selector), function (el) {
      return !el.disabled && el.getClientRects().length > 0;
    });
    if (!found.length) return false;
    found[0].click();
    return true;
  }

  function focusSearch() {
    try {
      var search = window.top.document.getElementById("quickSearch");
      if (!search) return false;
      window.top.focus();
      search.focus();
      search.select();
      return true;
    } catch (ignored) {
      return false;
    }
  }

  // The ticket page goes on to its neighbour in the list the agent opened it from.
  function nextTicket(step) {
    if (!document.getElementById("addNote")) return false;
    var id = new URLSearchParams(location.search).get("ID");
    var list = [];
    try { list = JSON.parse(sessionStorage.getItem(listKey) || "[]"); } catch (ignored) { }
    for (var i = 0; i < list.length; i++) {
      var other = new URLSearchParams(list[i].replace(/^[^?]*\?/, "")).get("ID");
      if (other !== id) continue;
      var next = list[i + step];
      if (!next) return false;
      location.href = next;
      return true;
    }
    return false;
  }

  // A focused row moves on itself (ticketlist.js); elsewhere the list takes the focus.
  function firstRow() {
    var row = document.querySelector("#ticketRows tbody tr[data-open]");
    if (!row || row.parentNode.contains(document.activeElement)) return false;
    row.focus();
    return true;
  }

  function help() {
    var dialog = document.getElementById("shortcutHelp");
    if (!dialog) {
      dialog = document.createElement("dialog");
      dialog.id = "shortcutHelp";
      dialog.className = "shortcut-help";
      dialog.setAttribute("aria-labelledby", "shortcutHelpTitle");
      var rows = keys.map(function (k) {
        return "<tr><th scope=\"row\"><kbd>" + k[0] + "</kbd></th><td>" + k[1] + "</td></tr>";
      }).join("");
      dialog.innerHTML = "<h2 id=\"shortcutHelpTitle\">Keyboard shortcuts</h2>" +
          "<table><tbody>" + rows + "</tbody></table>" +
          "<form method=\"dialog\"><button type=\"submit\">Close</button></form>";
      document.body.appendChild(dialog);
    }
    if (dialog.open) dialog.close();
    else dialog.showModal();
    return true;
  }

  var actions = {
    "?": help,
    "/": focusSearch,
    "j": function () { return nextTicket(1) || firstRow(); },
    "k": function () { return nextTicket(-1) || firstRow(); },
    "r": function () { return press("button.reply"); },
    "a": function () { return press("button.reply-all"); },
    "f": function () { return press("button.forward"); },
    "n": function () { return press("#addNote"); },
    "c": function () { return press("#closeTicket"); },
  };

  document.addEventListener("keydown", function (event) {
    if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
    if (typing(event.target)) return;
    var action = actions[event.key];
    if (action && action()) event.preventDefault();
  });

  window.orvShortcuts = { keys: keys, help: help };
})();
