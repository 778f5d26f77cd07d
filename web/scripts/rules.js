// The routing- and processing-rule pages: posts their editors as XML forms, moves list rows and
// posts the new order, deletes rules and adds or removes match-text rows.
(function () {
  "use strict";

  // Posts fields ([name, value] pairs) as an XML form to url; done() once the server says the
  // change is complete, else the status element shows why not.
  function postForm(url, fields, status, done) {
    var xml = fields.map(function (f) { return orv.field(f[0], f[1]); }).join("");
    return orv.post(url, xml, { status: status, done: done, quiet: true });
  }

  function value(form, name) {
    var field = form.elements[name];
    if (!field) return "";
    if (field.type === "checkbox") return field.checked ? "1" : "0";
    return field.value;
  }

  // The match-text rows of an editor: "MatchTextCollection" and the three fields of each row.
  function matchTextFields(form) {
    var fields = [];
    var ids = [];
    form.querySelectorAll("#matchTexts tbody tr").forEach(function (row) {
      var n = row.dataset.n;
      ids.push(n);
      fields.push(["MatchText" + n, row.querySelector(".mt-text").value]);
      fields.push(["MatchLocation" + n, row.querySelector(".mt-location").value]);
      fields.push(["IsRegEX" + n, row.querySelector(".mt-regex").checked ? "1" : "0"]);
    });
    fields.unshift(["MatchTextCollection", ids.join(",")]);
    return fields;
  }

  function initMatchTexts(form) {
    var table = form.querySelector("#matchTexts");
    if (!table) return;
    var body = table.querySelector("tbody");
    var next = parseInt(form.dataset.maxId, 10) || 0;
    body.addEventListener("click", function (event) {
      if (event.target.classList.contains("remove-row")) event.target.closest("tr").remove();
    });
    form.querySelector("#addMatchText").addEventListener("click", function () {
      var row = table.querySelector("template").content.firstElementChild.cloneNode(true);
      row.dataset.n = next++;
      body.appendChild(row);
      row.querySelector(".mt-text").focus();
    });
  }

  // Editors: every named control is posted, checkboxes as 0/1, plus the match texts and any
  // collections the page computes.
  function initEditor(form) {
    initMatchTexts(form);
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      var fields = [["Action", form.dataset.id === "0" ? "insert" : "update"]];
      Array.prototype.forEach.call(form.elements, function (field) {
        if (!field.name || field.dataset.skip !== undefined) return;
        if (field.type === "radio" && !field.checked) return;
        fields.push([field.name, value(form, field.name)]);
      });
      fields = fields.concat(matchTextFields(form));
      if (window.orvRuleCollections) fields = fields.concat(window.orvRuleCollections(form));
      var url = form.dataset.page + (form.dataset.id !== "0" ? "?ID=" + form.dataset.id : "");
      postForm(url, fields, form.querySelector(".status"), function () {
        orv.reloadWith("Saved.", form.dataset.back);
      });
    });
  }

  // Lists: delete a rule, move rows and post the order.
  function initList(table) {
    var status = document.getElementById("listStatus");
    table.addEventListener("click", function (event) {
      var row = event.target.closest("tr");
      if (event.target.classList.contains("move-up") && row.previousElementSibling)
        row.parentNode.insertBefore(row, row.previousElementSibling);
      else if (event.target.classList.contains("move-down") && row.nextElementSibling)
        row.parentNode.insertBefore(row.nextElementSibling, row);
      else if (event.target.classList.contains("delete-rule")) {
        if (!orv.ask("Delete the rule \"" + row.dataset.name + "\"?", event.target)) return;
        postForm(table.dataset.page, [["Action", "delete"], ["ID", row.dataset.id]], status,
                 function () { orv.reloadWith("Deleted.", table.dataset.page); });
      }
    });
    var save = document.getElementById("saveOrder");
    if (save) save.addEventListener("click", function () {
      var fields = [["Action", "reorder"]];
      table.querySelectorAll("tbody tr[data-id]").forEach(function (row, i) {
        fields.push(["ruleorder" + i, row.dataset.id]);
      });
      postForm(table.dataset.page, fields, status, function () {
        orv.reloadWith("Order saved.", table.dataset.page);
      });
    });
  }

  function init() {
    document.querySelectorAll("form.rule-editor").forEach(initEditor);
    document.querySelectorAll("table.rule-list").forEach(initList);
  }

  window.orvRules = { postForm: postForm };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
