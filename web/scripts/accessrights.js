// The rights form of one object: adds and removes rows and posts the whole list back as an XML
// form; the page is shown again once the save is confirmed.
(function () {
  "use strict";

  function escapeXml(text) {
    return String(text).replace(/[<>&'"]/g, function (c) {
      return { "<": "&lt;", ">": "&gt;", "&": "&amp;", "'": "&apos;", '"': "&quot;" }[c];
    });
  }

  function field(name, value) {
    return "<" + name + ">" + escapeXml(value) + "</" + name + ">";
  }

  function init() {
    var form = document.getElementById("aclForm");
    if (!form) return;
    var body = document.querySelector("#aclRows tbody");
    var next = Math.max(parseInt(form.dataset.maxId, 10) || 0, 1);
    body.querySelectorAll("tr").forEach(function (row) {
      next = Math.max(next, (parseInt(row.dataset.n, 10) || 0) + 1);
    });

    body.addEventListener("click", function (event) {
      if (event.target.classList.contains("remove-row")) event.target.closest("tr").remove();
    });

    document.getElementById("addRow").addEventListener("click", function () {
      var choice = document.getElementById("newPrincipal");
      if (!choice.value) return;
      var parts = choice.value.split(":");
      var n = next++;
      var row = document.createElement("tr");
      row.dataset.n = n;
      row.dataset.kind = parts[0];
      row.dataset.who = parts[1];
      var name = document.createElement("td");
      name.textContent = (parts[0] === "Group" ? "Group: " : "") +
          choice.options[choice.selectedIndex].text;
      var level = document.createElement("td");
      var select = document.getElementById("newLevel").cloneNode(true);
      select.id = "level" + n;
      select.value = document.getElementById("newLevel").value;
      level.appendChild(select);
      var remove = document.createElement("td");
      remove.innerHTML = '<button type="button" class="remove-row">Remove</button>';
      row.appendChild(name);
      row.appendChild(level);
      row.appendChild(remove);
      body.appendChild(row);
    });

    form.addEventListener("submit", function (event) {
      event.preventDefault();
      var status = document.getElementById("aclStatus");
      var useDefault = document.getElementById("UseDefaultRights");
      var numbers = [];
      var xml = field("Action", "update") + field("ObjectID", form.dataset.objectId) +
          field("ObjectTypeID", form.dataset.objectType || "0") + field("ID", form.dataset.id) +
          field("UseDefaultRights", useDefault && useDefault.checked ? "1" : "0") +
          field("AccessControlMaxID", form.dataset.maxId || "0");
      body.querySelectorAll("tr").forEach(function (row) {
        var n = row.dataset.n;
        numbers.push(n);
        xml += field("AccessLevel" + n, row.querySelector("select.level").value) +
            field("AgentOrGroup" + n, row.dataset.kind) + field(row.dataset.kind + n, row.dataset.who);
      });
      xml += field("ACLCollection", numbers.join(","));
      status.textContent = "Saving...";
      var request = new XMLHttpRequest();
      request.open("POST", location.pathname + "?POSTXML=1");
      request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
      request.onload = function () {
        var answer = request.responseXML;
        var done = answer && answer.getElementsByTagName("complete")[0];
        if (request.status === 200 && done && done.textContent === "true") {
          location.reload();
          return;
        }
        var message = answer && answer.getElementsByTagName("message")[0];
        status.textContent = "Not saved: " + (message ? message.textContent : request.status);
      };
      request.onerror = function () { status.textContent = "Not saved: the server did not answer."; };
      request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + xml + "</Form></root>");
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
