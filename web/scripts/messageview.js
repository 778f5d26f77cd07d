// Actions of the message view: each button posts its action as an XML form to the page it is
// on and shows the page again.
(function () {
  "use strict";

  function post(action) {
    var fields = window.orv.field("Action", action);
    if (action === "update") fields += "<beenread>1</beenread>";
    var note = document.getElementById("decisionNote");
    if (note && note.value) fields += window.orv.field("NOTE", note.value);
    var request = new XMLHttpRequest();
    var url = location.pathname + location.search;
    request.open("POST", url + (url.indexOf("?") < 0 ? "?" : "&") + "POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var refused = window.orv.answerError(request.status, request.responseXML);
      if (!refused) location.reload();
      else alert("The action failed: " + refused);
    };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + fields + "</Form></root>");
  }

  document.addEventListener("click", function (event) {
    var button = event.target.closest("#messageView button[data-action]");
    if (!button) return;
    var action = button.dataset.action;
    if (action === "print") {
      window.print();
      return;
    }
    if (action === "headers" || action === "source") {
      // Headers and source open in a window of their own beside the message.
      var view = document.getElementById("messageView");
      window.open("view" + action + ".orv?MSG=" + encodeURIComponent(view.dataset.id) +
                  "&TYPE=" + encodeURIComponent(view.dataset.type), "message" + action,
                  "width=760,height=560,resizable=yes,scrollbars=yes");
      return;
    }
    if (action === "showimages") {
      // The server hides remote images unless the page is asked for them on this message.
      var params = new URLSearchParams(location.search);
      var shown = (params.get("ShowImages") || "").split(",").filter(Boolean);
      shown.push(document.getElementById("messageView").dataset.id);
      params.set("ShowImages", shown.join(","));
      location.search = params.toString();
      return;
    }
    if (action === "delete" && !orv.ask("Delete this message?", button)) return;
    post(action);
  });
})();
