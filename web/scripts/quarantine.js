// Quarantine actions: each button posts its action (and the file's id) as an XML form; the answer
// of a repair is shown before the list is reloaded, since it is the only place the count appears.
(function () {
  "use strict";

  function text(answer, name) {
    var node = answer && answer.getElementsByTagName(name)[0];
    return node ? node.textContent : "";
  }

  function post(form, action) {
    var status = form.querySelector("[role=status]");
    var id = form.querySelector("[name=selectId]");
    var body = "<Action>" + action + "</Action>" + (id ? "<selectId>" + Number(id.value) + "</selectId>" : "");
    status.textContent = "Working...";
    var request = new XMLHttpRequest();
    request.open("POST", location.pathname + "?POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var info = text(answer, "moreInfo");
      var failure = text(answer, "message") || text(answer, "error");
      if (request.status === 200 && text(answer, "complete") === "true") {
        if (info) alert(info);
        location.reload();
        return;
      }
      status.textContent = failure || "Failed (" + request.status + ")";
    };
    request.onerror = function () { status.textContent = "The server did not answer."; };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + body + "</Form></root>");
  }

  function init() {
    document.querySelectorAll("form.quarantine-form").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        if (event.submitter && event.submitter.value.indexOf("delete") === 0 &&
            !confirm("Delete the quarantined file" + (event.submitter.value === "deleteall" ? "s" : "") + "?")) return;
        post(form, event.submitter ? event.submitter.value : "list");
      });
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
