// Database maintenance pages. Their forms post as XML forms; "run now", "back up now", "restore"
// and "import" hand the work to the engine and the browser moves on to the progress page, which
// polls the engine's status until the operation has ended and then offers the way back.
(function () {
  "use strict";

  function element(xml, name) {
    return xml ? xml.getElementsByTagName(name)[0] : null;
  }

  // Only the maintenance pages themselves are followed, never an address from elsewhere.
  function safeNext(next) {
    return /^(dbmaintenance|dbbackups|dbarchives)\.orv(\?CurrentPage=\d+)?$/.test(next || "")
      ? next : "dbmaintenance.orv";
  }

  function fieldsOf(form) {
    var xml = "";
    var selected = [];
    Array.prototype.forEach.call(form.elements, function (control) {
      if (!control.name || control.disabled) return;
      if (control.type === "submit" || control.type === "button") return;
      if (control.name === "SELECTID") {
        if (control.checked) selected.push(control.value);
        return;
      }
      var value = control.type === "checkbox" ? (control.checked ? "1" : "0") : control.value;
      xml += window.orv.field(control.name, value);
    });
    if (form.querySelector("[name=SELECTID]"))
      xml += window.orv.field("SELECTID", selected.length ? selected.join(",") : "0");
    return { xml: xml, selected: selected.length };
  }

  function post(form, action) {
    var status = form.querySelector("[role=status]");
    var fields = fieldsOf(form);
    // A new backup needs no row; every other action works on the selected ones.
    if (action !== "backup" && form.querySelector("[name=SELECTID]") && !fields.selected) {
      if (status) status.textContent = "Select a row first.";
      return;
    }
    if (status) status.textContent = "Working...";
    var request = new XMLHttpRequest();
    request.open("POST", location.pathname + "?POSTXML=1" + (location.search ? "&" + location.search.slice(1) : ""));
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var running = element(answer, "DBMaintenance");
      var done = element(answer, "complete");
      if (request.status === 200 && running && running.getAttribute("NextURL")) {
        location.href = "dbmaintenanceresults.orv?next=" +
            encodeURIComponent(safeNext(running.getAttribute("NextURL")));
        return;
      }
      if (request.status === 200 && done && done.textContent === "true") {
        if (status) status.textContent = "Saved.";
        if (action !== "update") location.reload();
        return;
      }
      if (status) status.textContent = "Not done: " + window.orv.refusalText(request);
    };
    request.onerror = function () { if (status) status.textContent = "Not done: the server did not answer."; };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' +
        window.orv.field("Action", action) + fields.xml + "</Form></root>");
  }

  // The progress page: the engine's status once a second until the operation has ended.
  function poll(panel) {
    var text = panel.querySelector("#maintStatus");
    var next = panel.querySelector("#maintNext");
    var cancel = panel.querySelector("#maintCancel");
    var target = safeNext(new URLSearchParams(location.search).get("next"));
    next.setAttribute("href", target);
    // An operation of another front end: this one knows only whether it still runs.
    var elsewhere = false;
    function ask() {
      var request = new XMLHttpRequest();
      request.open("GET", "dbmaintenanceresults.orv?OutputXML=1&t=" + Date.now());
      request.onload = function () {
        var results = element(request.responseXML, "Results");
        if (!results) { setTimeout(ask, 1000); return; }
        var code = results.getAttribute("Code");
        if (results.getAttribute("Elsewhere") === "1") {
          elsewhere = true;
          next.hidden = false;
          cancel.hidden = true;
        } else if (elsewhere) {
          text.textContent = "The operation on the other front end has ended. Its outcome is shown there.";
          return;
        }
        text.textContent = results.getAttribute("Description");
        panel.dataset.code = code;
        // What became of a restored backup's secrets is shown by the page itself.
        var secrets = results.getAttribute("SecretsReenciphered") === "1" ||
            results.getElementsByTagName("Reenter").length > 0;
        if (code === "4" && secrets && !panel.querySelector("#maintSecrets > *")) {
          location.reload();
          return;
        }
        if (code === "4" || code === "5") {
          next.hidden = false;
          cancel.hidden = true;
          return;
        }
        setTimeout(ask, 1000);
      };
      request.onerror = function () { setTimeout(ask, 1000); };
      request.send();
    }
    cancel.addEventListener("click", function () {
      var request = new XMLHttpRequest();
      request.open("POST", "dbmaintenanceresults.orv?POSTXML=1");
      request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
      request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form><Action>cancel</Action></Form></root>');
      cancel.disabled = true;
      text.textContent = "Cancelling...";
    });
    ask();
  }

  function init() {
    document.querySelectorAll("form.maint-form").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        post(form, event.submitter ? event.submitter.value : "update");
      });
    });
    var panel = document.getElementById("maintProgress");
    if (panel) poll(panel);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
