// The rights form of one object: adds and removes rows and posts the whole list back as an XML
// form; the page is shown again, saying "Saved.", once the save is confirmed.
(function () {
  "use strict";

  function init() {
    var form = document.getElementById("aclForm");
    if (!form) return;
    var field = orv.field;
    var body = document.querySelector("#aclRows tbody");
    var next = Math.max(parseInt(form.dataset.maxId, 10) || 0, 1);
    body.querySelectorAll("tr").forEach(function (row) {
      next = Math.max(next, (parseInt(row.dataset.n, 10) || 0) + 1);
    });

    // Rows do not count while the object follows the default rights of its kind.
    var useDefaultBox = document.getElementById("UseDefaultRights");
    function showUseDefault() {
      var off = !!(useDefaultBox && useDefaultBox.checked);
      document.getElementById("aclRows").classList.toggle("disabled-rows", off);
      form.querySelectorAll(".acl-add select, .acl-add button").forEach(function (c) { c.disabled = off; });
    }
    if (useDefaultBox) useDefaultBox.addEventListener("change", showUseDefault);
    showUseDefault();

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
      if (parts[0] === "Group") {
        var badge = document.createElement("span");
        badge.className = "badge";
        badge.textContent = "Group";
        name.appendChild(badge);
        name.appendChild(document.createTextNode(" "));
      }
      name.appendChild(document.createTextNode(choice.options[choice.selectedIndex].text));
      var level = document.createElement("td");
      var select = document.getElementById("newLevel").cloneNode(true);
      select.id = "level" + n;
      select.value = document.getElementById("newLevel").value;
      level.appendChild(select);
      var remove = document.createElement("td");
      remove.className = "actions";
      remove.innerHTML = '<button type="button" class="remove-row danger">Remove</button>';
      row.appendChild(name);
      row.appendChild(level);
      row.appendChild(remove);
      body.appendChild(row);
    });

    form.addEventListener("submit", function (event) {
      event.preventDefault();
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
      orv.post(location.pathname.replace(/^.*\//, ""), xml, {
        status: document.getElementById("aclStatus"),
        done: function () { orv.reloadWith("Saved."); }
      });
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
