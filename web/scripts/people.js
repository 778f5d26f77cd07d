// Forms of the agents, groups, preference and address-range pages: each is posted as an XML
// form to its own page and the answer's postresults say whether it was saved.
(function () {
  "use strict";

  function escapeXml(text) {
    return String(text).replace(/[<>&'"]/g, function (c) {
      return { "<": "&lt;", ">": "&gt;", "&": "&amp;", "'": "&apos;", '"': "&quot;" }[c];
    });
  }

  function field(name, value) {
    return "<" + name + ">" + escapeXml(value == null ? "" : value) + "</" + name + ">";
  }

  function statusOf(form) {
    return form && form.querySelector("[role=status]");
  }

  // Posts the form fields (an XML text) to page with the extra query string; done(answer) runs
  // when the server confirms the save, otherwise the reason goes into the status element.
  function post(page, query, xml, status, done) {
    if (status) status.textContent = "Saving...";
    var request = new XMLHttpRequest();
    request.open("POST", page + "?POSTXML=1" + (query ? "&" + query : ""));
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var complete = answer && answer.getElementsByTagName("complete")[0];
      if (request.status === 200 && complete && complete.textContent === "true") {
        if (status) status.textContent = "Saved.";
        done(answer);
        return;
      }
      var message = answer && answer.getElementsByTagName("message")[0];
      var text = "Not saved: " + (message ? message.textContent : "error " + request.status);
      if (status) status.textContent = text;
      else window.alert(text);
    };
    request.onerror = function () {
      if (status) status.textContent = "Not saved: the server did not answer.";
    };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + xml + "</Form></root>");
  }

  // Buttons with data-action post that action for their data-id and reload the page.
  function bindActionButtons(page, idField, query) {
    document.querySelectorAll("button[data-action]").forEach(function (button) {
      button.addEventListener("click", function () {
        var confirmText = button.dataset.confirm;
        if (confirmText && !window.confirm(confirmText)) return;
        post(page, query || "", field("Action", button.dataset.action) +
            field(idField, button.dataset.id), null, function () { location.reload(); });
      });
    });
  }

  // Rows of an editable table: "add" copies the template row under a new number.
  function rowTable(table, template, next, onAdd) {
    table.addEventListener("click", function (event) {
      if (event.target.classList.contains("remove-row")) event.target.closest("tr").remove();
    });
    return function add() {
      var row = template.content.firstElementChild.cloneNode(true);
      row.dataset.n = next++;
      table.querySelector("tbody").appendChild(row);
      if (onAdd) onAdd(row);
      return row;
    };
  }

  window.people = {
    field: field, post: post, statusOf: statusOf, bindActionButtons: bindActionButtons,
    rowTable: rowTable
  };
})();
