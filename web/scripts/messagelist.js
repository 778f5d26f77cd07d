// Message lists: column headers sort the view, buttons post their action with the ticked
// message ids as an XML form to the list's own page and show the list again.
(function () {
  "use strict";

  function post(list, fields) {
    var status = document.getElementById("listStatus");
    var request = new XMLHttpRequest();
    request.open("POST", list.dataset.url + "&POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      if (!window.orv.answerError(request.status, request.responseXML)) {
        location.reload();
        return;
      }
      if (status) status.textContent = "Failed: " + window.orv.refusalText(request);
    };
    var body = "";
    Object.keys(fields).forEach(function (name) {
      body += window.orv.field(name, fields[name]);
    });
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + body + "</Form></root>");
  }

  document.addEventListener("click", function (event) {
    var list = document.getElementById("messageList");
    if (!list) return;
    var sort = event.target.closest("#messageList a.sort");
    if (sort) {
      event.preventDefault();
      post(list, { Action: "sort", SortBy: sort.dataset.sort, SortAscending: sort.dataset.ascending });
      return;
    }
    var button = event.target.closest("#messageList button[data-action]");
    if (!button) return;
    var action = button.dataset.action;
    var ids = [];
    list.querySelectorAll("input.select-row:checked").forEach(function (box) { ids.push(box.value); });
    if (action !== "deleteAll" && !ids.length) return;
    if ((action === "delete" || action === "deleteAll") && !orv.ask("Delete the messages?", button)) return;
    post(list, { Action: action, selectId: ids.join(",") });
  });

  document.addEventListener("change", function (event) {
    if (event.target.id !== "selectAll") return;
    document.querySelectorAll("#messageList input.select-row").forEach(function (box) {
      box.checked = event.target.checked;
    });
  });
})();
