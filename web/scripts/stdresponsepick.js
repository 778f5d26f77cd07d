// A list of standard responses opened from the composer (its response search window, or the
// browsing page it links): each response gets an Insert button that puts it into the message
// being written.
(function () {
  "use strict";

  // The list shows in a window of its own, or in a frame of the browsing page opened in one.
  function composer() {
    try {
      var opener = window.opener || window.top.opener;
      return opener && !opener.closed ? opener.orvComposer : null;
    } catch (e) {
      return null;  // an opener of another origin
    }
  }

  document.addEventListener("DOMContentLoaded", function () {
    var target = composer();
    var rows = document.querySelectorAll("tr[data-response]");
    if (!target || !rows.length) return;
    var head = document.querySelector("table.grid thead tr");
    if (head) head.appendChild(document.createElement("th"));
    rows.forEach(function (row) {
      var cell = document.createElement("td");
      var button = document.createElement("button");
      button.type = "button";
      button.className = "insert-response";
      button.textContent = "Insert";
      button.addEventListener("click", function () {
        var current = composer();
        if (!current) {
          document.getElementById("pickStatus").textContent = "The message window is gone.";
          return;
        }
        current.insertResponse(row.dataset.response);
        document.getElementById("pickStatus").textContent = "Inserted into the message.";
      });
      cell.appendChild(button);
      row.appendChild(cell);
    });
  });
})();
